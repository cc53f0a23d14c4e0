#pragma once
// Writes what the window drew to a PNG file: the back buffer read as RGBA and flipped so the
// picture's first row is its top. Used by --screenshot and by the tests that look at a frame.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows from the top

    // Reads the current back buffer of the current OpenGL context.
    static Picture ReadBackBuffer(int width, int height);
    // False, with the reason, when the file cannot be written.
    bool WritePng(const std::filesystem::path& file, std::string& error) const;
};

}  // namespace platform
