/*
 * Reads the frame into packed RGBA bytes, turns the rows over in place and hands them to
 * stb_image_write.
 */
#include "platform/Screenshot.h"

#include <algorithm>
#include <cstring>

#include <glad/gl.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace platform {

Picture Picture::ReadBackBuffer(int width, int height) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    const std::size_t row = static_cast<std::size_t>(width) * 4u;
    picture.rgba.resize(row * static_cast<std::size_t>(height));
    // Rows must follow each other without padding to fit the buffer; an alignment of 8 would add 4
    // bytes to each row of an odd width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    // OpenGL's rows start at the bottom.
    std::vector<std::uint8_t> swap(row);
    // With a height of 5, rows 0 and 4 and then 1 and 3 change places; row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* top = picture.rgba.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* bottom = picture.rgba.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    return picture;
}

bool Picture::WritePng(const std::filesystem::path& file, std::string& error) const {
    if (width <= 0 || height <= 0) {
        error = "there is no picture to write";
        return false;
    }
    // Zero means failure; the last argument is the stride in bytes, 400 for 100 pixels.
    if (stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace platform
