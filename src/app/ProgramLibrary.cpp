/*
 * Resolves a file name to an existing file first and only then loads it and looks up the symbol,
 * so a missing library and a broken one give different errors.
 */
#include "app/ProgramLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/ContentLocation.h"

namespace {

std::filesystem::path FindLibrary(const char* fileName) {
    const std::filesystem::path programFolder = ContentLocation::ProgramFolder();
    if (programFolder.empty()) return {};
    for (const std::filesystem::path& folder : {programFolder, programFolder / ProgramLibrary::kInstalled}) {
        std::error_code error;
        // For a program in /opt/bin the second candidate becomes /opt/lib/outpost/ plus the name;
        // the ".." is removed as text, without following symbolic links.
        const std::filesystem::path file = (folder / fileName).lexically_normal();
        // With the error code, a folder that cannot be read counts as a miss instead of throwing.
        if (std::filesystem::is_regular_file(file, error)) return file;
    }
    return {};
}

}  // namespace

void* ProgramLibrary::Entry(const char* fileName, const char* entryPoint) {
    const std::filesystem::path file = FindLibrary(fileName);
    if (file.empty()) {
        throw std::runtime_error(std::string("the library ") + fileName + " is neither beside the program nor in " +
                                 kInstalled + " from it");
    }
    // A library loaded before is found again, not loaded twice.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW makes unresolved functions fail here, not at their first call.
    if (library == nullptr) throw std::runtime_error("the library cannot be loaded: " + std::string(dlerror()));
    void* entry = dlsym(library, entryPoint);
    if (entry == nullptr) throw std::runtime_error("the library " + file.string() + " has no " + entryPoint);
    return entry;
}
