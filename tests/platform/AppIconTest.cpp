// The game's icon as the window and the desktop entry show it.

#include "platform/AppIcon.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

struct Pixel {
    int r, g, b, a;
};

Pixel At(const platform::Picture& picture, int x, int y) {
    // Rows follow one another with four values per pixel: in a picture 64 wide, (32, 1) starts at
    // (1 × 64 + 32) × 4 = 384. Nothing checks the range, so x and y must lie inside the picture.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x)) * 4u;
    return {picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2], picture.rgba[i + 3]};
}

TEST(AppIconTest, ARoundBadgeWithAGoldRimOnAClearGround) {
    for (const int size : {64, 256}) {
        SCOPED_TRACE(size);
        const platform::Picture icon = platform::AppIcon::Draw(size);
        // These assert rather than expect, because At() would read outside the pixels if the size
        // were wrong.
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        ASSERT_EQ(icon.rgba.size(), static_cast<std::size_t>(size * size * 4));
        EXPECT_EQ(At(icon, 0, 0).a, 0) << "the corners are clear";
        EXPECT_EQ(At(icon, size - 1, size - 1).a, 0);
        EXPECT_EQ(At(icon, size / 2, size / 2).a, 255) << "the badge is solid";
        // Scales with the size to stay on the rim: row 1 of 64, row 4 of 256.
        const Pixel rim = At(icon, size / 2, size / 64);
        EXPECT_EQ(rim.a, 255);
        EXPECT_GT(rim.r, 200) << "the rim is gold";
        EXPECT_GT(rim.r, rim.b + 60);
        // Row 10 of 64, row 42 of 256: inside the rim.
        const Pixel sky = At(icon, size / 2, size / 6);
        EXPECT_LT(sky.r, 80) << "the evening sky above is dark";
    }
    EXPECT_EQ(platform::AppIcon::Draw(3).width, 16) << "never smaller than 16 pixels";
}

}  // namespace
