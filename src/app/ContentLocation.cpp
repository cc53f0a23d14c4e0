/*
 * Derives the content folder from the running executable's own path, so the working directory
 * plays no part.
 */
#include "app/ContentLocation.h"

#include <system_error>

std::filesystem::path ContentLocation::ProgramFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

std::filesystem::path ContentLocation::Find(const std::filesystem::path& programFolder) {
    // Joined to an empty path, "content" would be looked up in the working directory.
    if (programFolder.empty()) return {};
    for (const char* candidate : {kBeside, kInstalled}) {
        std::error_code error;
        const std::filesystem::path folder = (programFolder / candidate).lexically_normal();
        // With the error code, a failed check moves on to the next candidate instead of throwing.
        if (std::filesystem::is_directory(folder, error)) return folder;
    }
    return {};
}
