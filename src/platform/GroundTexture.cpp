/*
 * Builds the ground's texels from seeded value noise and uploads them with mipmaps. Each texel
 * blends two colours by one noise, darkens by a second, takes fine grain from a third and may
 * become a pebble. The noise repeats after a whole number of cells, which is what lets the texture
 * tile. The constructor counts the levels before it first calls SetTextureLimit, which clamps
 * against that count.
 */
#include "platform/GroundTexture.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

namespace platform {

namespace {

constexpr std::uint32_t kSeed = 0x5EED1234u;
constexpr glm::vec3 kDirt{0.42f, 0.34f, 0.25f};
constexpr glm::vec3 kDarkDirt{0.30f, 0.24f, 0.18f};
constexpr glm::vec3 kDryGrass{0.40f, 0.40f, 0.24f};
constexpr glm::vec3 kPebble{0.55f, 0.52f, 0.47f};

// Unsigned arithmetic wraps by definition, so the same cell and seed give the same value
// everywhere.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}

float Lattice(int x, int y, int period, std::uint32_t seed) {
    // The second modulo handles negative cells: with period 4, -1 gives 3 and 4 gives 0.
    const auto wrap = [period](int v) { return static_cast<std::uint32_t>(((v % period) + period) % period); };
    return static_cast<float>(Hash(wrap(x), wrap(y), seed) & 0xFFFFu) / 65535.0f;
}

// Value noise with `period` cells across the texture, so it wraps at the edges.
float Noise(float u, float v, int period, std::uint32_t seed) {
    const float x = u * static_cast<float>(period);
    const float y = v * static_cast<float>(period);
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    // This easing has zero slope at both ends, so neighbouring cells meet without a visible
    // crease; 0.25 becomes about 0.156.
    const float sx = fx * fx * (3.0f - 2.0f * fx);
    const float sy = fy * fy * (3.0f - 2.0f * fy);
    const float a = Lattice(x0, y0, period, seed);
    const float b = Lattice(x0 + 1, y0, period, seed);
    const float c = Lattice(x0, y0 + 1, period, seed);
    const float d = Lattice(x0 + 1, y0 + 1, period, seed);
    return glm::mix(glm::mix(a, b, sx), glm::mix(c, d, sx), sy);
}

float Octaves(float u, float v, int period, std::uint32_t seed) {
    // The weights add up to 1, keeping the sum within 0 to 1, and the doubled periods stay whole,
    // so each octave still wraps.
    return 0.55f * Noise(u, v, period, seed) + 0.3f * Noise(u, v, period * 2, seed + 1) +
           0.15f * Noise(u, v, period * 4, seed + 2);
}

}  // namespace

std::vector<std::uint8_t> GroundTexture::Generate(int size) {
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4u);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(size);
            const float v = static_cast<float>(y) / static_cast<float>(size);
            // Noise up to 0.48 leaves pure dirt, 0.58 gives half grass, and 0.68 or more gives
            // full grass.
            const float grass = glm::smoothstep(0.48f, 0.68f, Octaves(u, v, 4, kSeed));
            const float hollow = glm::smoothstep(0.55f, 0.8f, Octaves(u, v, 3, kSeed + 10));
            // Centred on zero, so the grain changes brightness by at most 9% either way.
            const float grain = Noise(u, v, 64, kSeed + 20) - 0.5f;
            glm::vec3 color = glm::mix(kDirt, kDryGrass, grass);
            color = glm::mix(color, kDarkDirt, hollow * 0.7f);
            color *= 1.0f + 0.18f * grain;
            // Nine zero bits come up about once in 512 texels. The pebble replaces the finished
            // colour, so it takes no shading.
            if ((Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), kSeed + 30) & 0x1FFu) == 0u) {
                color = kPebble;
            }
            std::uint8_t* out = &texels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4u];
            for (int c = 0; c < 3; ++c) {
                out[c] = static_cast<std::uint8_t>(std::lround(std::clamp(color[c], 0.0f, 1.0f) * 255.0f));
            }
            out[3] = 255;
        }
    }
    return texels;
}

GroundTexture::GroundTexture() {
    const std::vector<std::uint8_t> texels = Generate(kSize);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Nearest texels from the nearest level: the ground fills the whole picture, and on a
    // software renderer filtering it costs a quarter of the frame. The texels are fine enough
    // (about 37 to a world unit) that the grain reads as gravel, not as blocks.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Halving 512 down to 1 counts ten levels.
    for (int side = kSize; side > 0; side /= 2) ++levels_;
    glBindTexture(GL_TEXTURE_2D, 0);
    SetTextureLimit(0);
}

GroundTexture::~GroundTexture() { glDeleteTextures(1, &texture_); }

void GroundTexture::SetTextureLimit(int limit) {
    // With ten levels, a limit of 12 becomes 9, the single-texel level. The starting baseLevel_ of
    // -1 matches no level, so the first call reaches OpenGL.
    const int level = std::clamp(limit, 0, levels_ - 1);
    if (level == baseLevel_) return;
    baseLevel_ = level;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, level);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace platform
