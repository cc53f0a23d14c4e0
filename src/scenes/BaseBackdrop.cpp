#include "scenes/BaseBackdrop.h"

#include <cmath>
#include <string>

#include <glm/glm.hpp>

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Transform.h"
#include "scenes/UiBuilder.h"

namespace {

// Logical pixels of the 1280×720 screen, origin bottom left.
constexpr float kWidth = 1280.0f;
constexpr float kHeight = 720.0f;
constexpr float kHorizon = 300.0f;  // where the sky meets the land
constexpr int kSkyBands = 36;
constexpr int kGroundBands = 12;
constexpr glm::vec4 kSkyTop{0.07f, 0.08f, 0.19f, 1.0f};
constexpr glm::vec4 kSkyHorizon{0.78f, 0.42f, 0.26f, 1.0f};
constexpr glm::vec4 kSun{0.98f, 0.74f, 0.42f, 1.0f};
constexpr float kSunRadius = 46.0f;
constexpr float kSunX = 930.0f;
constexpr int kSunRows = 16;
constexpr glm::vec4 kHills{0.20f, 0.13f, 0.19f, 1.0f};
constexpr glm::vec4 kGroundNear{0.06f, 0.05f, 0.06f, 1.0f};
constexpr glm::vec4 kGroundFar{0.17f, 0.11f, 0.11f, 1.0f};
constexpr glm::vec4 kWall{0.24f, 0.17f, 0.17f, 1.0f};  // concrete in the last light
constexpr glm::vec4 kWallEdge{0.42f, 0.27f, 0.22f, 1.0f};
constexpr glm::vec4 kSilhouette{0.03f, 0.03f, 0.05f, 1.0f};
constexpr glm::vec4 kLamp{1.0f, 0.80f, 0.45f, 1.0f};
constexpr glm::vec4 kSandbag{0.17f, 0.13f, 0.11f, 1.0f};

glm::vec4 Mix(glm::vec4 a, glm::vec4 b, float t) { return a + (b - a) * t; }

// A panel by its bottom-left corner and size, anchored at the screen's bottom left and cut to
// the screen. It is scenery: presses pass through it.
void Block(UiBuilder& ui, engine::GameObject& parent, const std::string& name, glm::vec2 min, glm::vec2 size,
           glm::vec4 color) {
    const glm::vec2 low = glm::max(min, glm::vec2(0.0f));
    const glm::vec2 high = glm::min(min + size, glm::vec2(kWidth, kHeight));
    engine::GameObject& block = ui.Panel(name, parent, glm::vec2(0.0f), (low + high) * 0.5f, high - low, color);
    block.GetComponent<engine::Image>()->SetBlocksPresses(false);
}

void Sky(UiBuilder& ui, engine::GameObject& root) {
    const float band = (kHeight - kHorizon) / kSkyBands;
    for (int i = 0; i < kSkyBands; ++i) {
        // Darkest at the top; the glow gathers near the horizon.
        const float t = std::pow(static_cast<float>(i) / (kSkyBands - 1), 2.2f);
        Block(ui, root, "BackdropSky" + std::to_string(i), {0.0f, kHeight - band * static_cast<float>(i + 1)},
              {kWidth, band + 1.0f}, Mix(kSkyTop, kSkyHorizon, t));
    }
    // The low sun, half behind the hills: rows of a disc.
    for (int row = 0; row < kSunRows; ++row) {
        const float y = kSunRadius * (static_cast<float>(row) + 0.5f) / kSunRows;
        const float half = std::sqrt(kSunRadius * kSunRadius - y * y);
        const float rowHeight = kSunRadius / kSunRows + 1.0f;
        Block(ui, root, "BackdropSun" + std::to_string(row), {kSunX - half, kHorizon + y - rowHeight * 0.5f},
              {half * 2.0f, rowHeight}, kSun);
    }
}

void Land(UiBuilder& ui, engine::GameObject& root) {
    // Far hills: a ragged line of dark humps along the horizon.
    constexpr float kHillWidth = 32.0f;
    for (int i = 0; i * kHillWidth < kWidth; ++i) {
        const float x = static_cast<float>(i) * kHillWidth;
        const float height = 18.0f + 22.0f * (0.5f + 0.5f * std::sin(x * 0.011f + 1.3f)) + 10.0f * std::sin(x * 0.037f);
        Block(ui, root, "BackdropHill" + std::to_string(i), {x, kHorizon - 2.0f}, {kHillWidth + 1.0f, height}, kHills);
    }
    const float band = kHorizon / kGroundBands;
    for (int i = 0; i < kGroundBands; ++i) {
        const float t = static_cast<float>(i) / (kGroundBands - 1);
        Block(ui, root, "BackdropGround" + std::to_string(i), {0.0f, kHorizon - band * static_cast<float>(i + 1)},
              {kWidth, band + 1.0f}, Mix(kGroundFar, kGroundNear, t));
    }
}

void Outpost(UiBuilder& ui, engine::GameObject& root) {
    // The wall runs across the picture with its battlements.
    constexpr float kWallTop = 262.0f;
    constexpr float kWallBottom = 200.0f;
    Block(ui, root, "BackdropWall", {0.0f, kWallBottom}, {kWidth, kWallTop - kWallBottom}, kWall);
    Block(ui, root, "BackdropWallEdge", {0.0f, kWallTop - 4.0f}, {kWidth, 4.0f}, kWallEdge);
    constexpr float kMerlon = 26.0f;
    for (int i = 0; i * kMerlon * 2.0f < kWidth; ++i) {
        Block(ui, root, "BackdropMerlon" + std::to_string(i), {static_cast<float>(i) * kMerlon * 2.0f, kWallTop},
              {kMerlon, 14.0f}, kWall);
    }
    // The watchtower on the left, its lamp lit.
    Block(ui, root, "BackdropTower", {150.0f, kWallBottom}, {70.0f, 190.0f}, kWall);
    Block(ui, root, "BackdropTowerRoof", {138.0f, kWallBottom + 190.0f}, {94.0f, 16.0f}, kWallEdge);
    Block(ui, root, "BackdropTowerLamp", {176.0f, kWallBottom + 150.0f}, {18.0f, 14.0f}, kLamp);
    // Sandbags piled in front of the wall.
    constexpr float kBag = 34.0f;
    for (int i = 0; i < 9; ++i) {
        const float x = 700.0f + static_cast<float>(i) * (kBag - 4.0f);
        Block(ui, root, "BackdropSandbag" + std::to_string(i), {x, kWallBottom - 18.0f}, {kBag, 20.0f}, kSandbag);
        if (i % 2 == 0 && i < 8) {
            Block(ui, root, "BackdropSandbagTop" + std::to_string(i), {x + 14.0f, kWallBottom + 2.0f}, {kBag, 18.0f},
                  kSandbag);
        }
    }
    // A sentry on the wall, rifle at his shoulder, looking out at the sunset.
    const glm::vec2 feet{1010.0f, kWallTop};
    Block(ui, root, "BackdropSentryLegs", {feet.x - 9.0f, feet.y}, {18.0f, 34.0f}, kSilhouette);
    Block(ui, root, "BackdropSentryBody", {feet.x - 12.0f, feet.y + 32.0f}, {24.0f, 38.0f}, kSilhouette);
    Block(ui, root, "BackdropSentryHead", {feet.x - 8.0f, feet.y + 72.0f}, {16.0f, 16.0f}, kSilhouette);
    Block(ui, root, "BackdropSentryHelmet", {feet.x - 11.0f, feet.y + 84.0f}, {22.0f, 7.0f}, kSilhouette);
    Block(ui, root, "BackdropSentryRifle", {feet.x + 11.0f, feet.y + 46.0f}, {6.0f, 52.0f}, kSilhouette);
}

}  // namespace

engine::GameObject& BaseBackdrop::Build(UiBuilder& ui, engine::GameObject& canvas) {
    engine::GameObject& root = ui.Node("BaseBackdrop", canvas, glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(kWidth, kHeight));
    root.transform().SetAsFirstSibling();
    Sky(ui, root);
    Land(ui, root);
    Outpost(ui, root);
    return root;
}
