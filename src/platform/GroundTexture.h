#pragma once
// The battle field's ground texture, made in code: dry dirt with patches of dead grass, darker
// hollows and pebbles, tiling seamlessly, uploaded with its full chain of mipmaps. The quality
// setting drops levels from the top through the texture's base level. It does not draw; the
// world renderer samples it in world space.

#include <cstdint>
#include <vector>

#include <glad/gl.h>

namespace platform {

class GroundTexture {
public:
    static constexpr int kSize = 512;            // texels on a side of the top level
    static constexpr float kWorldTile = 14.0f;   // world units one repeat of the texture covers

    // RGBA texels, rows of `size` (a power of two); the right edge continues into the left and
    // the top into the bottom.
    static std::vector<std::uint8_t> Generate(int size);

    GroundTexture();
    ~GroundTexture();
    GroundTexture(const GroundTexture&) = delete;
    GroundTexture& operator=(const GroundTexture&) = delete;

    GLuint id() const { return texture_; }
    int levelCount() const { return levels_; }
    // Drops `limit` levels from the top (0 full size, 1 half, 2 quarter), never past the last.
    void SetTextureLimit(int limit);
    int baseLevel() const { return baseLevel_; }

private:
    GLuint texture_ = 0;
    int levels_ = 0;
    int baseLevel_ = -1;
};

}  // namespace platform
