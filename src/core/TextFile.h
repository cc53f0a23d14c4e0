#pragma once
// Reads a whole file of the game's own (content, configuration, the installation's account) as
// text, telling a missing file, a folder in its place and a failed read apart in a message that
// names the path. It never throws; what the text means is for the caller.

#include <filesystem>
#include <optional>
#include <string>

class TextFile {
public:
    // The file's bytes, or nothing with `error` naming the path and saying why.
    static std::optional<std::string> Read(const std::filesystem::path& file, std::string& error);
};
