#include "core/TextFile.h"

#include <fstream>
#include <iterator>
#include <system_error>

std::optional<std::string> TextFile::Read(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (std::filesystem::is_directory(status)) {
        error = file.string() + ": is a folder, not a file";
        return std::nullopt;
    }
    if (!std::filesystem::exists(status)) {
        error = file.string() + ": cannot be read (" + (ec ? ec.message() : std::string("no such file")) + ")";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    // The standard library reports a failed read of an open file (an I/O error, or a special
    // file that refuses reading) by throwing from the stream buffer.
    try {
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad()) {
            error = file.string() + ": cannot be read";
            return std::nullopt;
        }
        return text;
    } catch (const std::ios_base::failure& failure) {
        error = file.string() + ": cannot be read (" + failure.what() + ")";
        return std::nullopt;
    }
}
