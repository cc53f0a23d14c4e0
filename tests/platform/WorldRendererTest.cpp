/*
 * Draws small hand-placed scenes, and at the end a real battle, into a test window and judges the
 * renderer by the pixels read back, by its draw statistics and by the GL state it leaves behind. A
 * draw first captures the scene into a snapshot and then renders that snapshot, so a change to an
 * object, the light or the camera shows only in the next draw. Several tests draw the bare ground
 * first and measure what an added model changes, either as a box of differing pixels or as
 * brightness around a projected world point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Log.h"
#include "engine/MathUtil.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Visual.h"
#include "platform/Viewport.h"
#include "platform/WorldRenderer.h"
#include "platform/WorldSnapshot.h"
#include "battle/EnemyController.h"
#include "support/BattleHarness.h"
#include "support/GlTestWindow.h"

namespace {

using testing_support::GlTestWindow;
using Pixels = std::vector<std::uint8_t>;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
const glm::vec3 kCameraOffset(9.0f, 10.0f, 0.0f);

// A field drawn by hand: a window and its renderer, the battle camera at (9, 10, 0) looking at
// the origin, the sun turned 50° about x as in the game (shadows fall toward +z), and models
// placed by the test.
class Field {
public:
    // A height other than 720 keeps the logical screen at 1280×720, so the viewport is letterboxed
    // inside the window.
    explicit Field(platform::GlProfile profile = platform::GlProfile::Core33, int height = kHeight)
        : gl_(profile, kWidth, height), scene_(runtime_.CreateScene("t")), renderer_(gl_.window()) {
        engine::GameObject& eye = scene_.CreateObject("Camera");
        eye.transform().SetPosition(kCameraOffset);
        // The camera looks at the origin, so its view direction is its own position negated.
        eye.transform().SetRotation(engine::LookRotation(-kCameraOffset));
        camera_ = &eye.AddComponent<engine::Camera>();
        engine::GameObject& sun = scene_.CreateObject("Sun");
        sun.transform().SetRotation(glm::angleAxis(glm::radians(50.0f), engine::kRight));
        light_ = &sun.AddComponent<engine::Light>();
        // The ground is in each field from the start, so it counts as one instance and one draw
        // call in the statistics checked below.
        Add("ground", glm::vec3(0.0f));
    }

    // The key serves both as the object's name and as the model key of its visual. The scale is
    // the same on all three axes.
    engine::GameObject& Add(const std::string& key, glm::vec3 position, float scale = 1.0f,
                            glm::vec4 tint = glm::vec4(1.0f)) {
        engine::GameObject& object = scene_.CreateObject(key);
        object.transform().SetPosition(position);
        object.transform().SetLocalScale(glm::vec3(scale));
        object.AddComponent<engine::Visual>(key, tint);
        return object;
    }

    // The capture has to come before the draw, which sees nothing but the snapshot. The pixels are
    // read last, so they belong to this frame.
    Pixels Draw() {
        snapshot_.Capture(scene_, runtime_);
        renderer_.Draw(snapshot_, platform::Viewport::Fit(gl_.window().drawableWidth(), gl_.window().drawableHeight(),
                                                           kWidth, kHeight));
        return gl_.ReadPixels();
    }

    // Where a world point shows on a 1280×720 picture (pixels from the bottom left).
    glm::ivec2 PixelOf(glm::vec3 world) const {
        // The result indexes a picture directly only when the window is 720 high; in a 900-high
        // one the lower bar would shift it up by 90 rows.
        const glm::vec3 screen = camera_->WorldToScreenPoint(world);
        return glm::ivec2(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }

    engine::Runtime& runtime() { return runtime_; }
    engine::Scene& scene() { return scene_; }
    engine::Camera& camera() { return *camera_; }
    engine::Light& light() { return *light_; }
    platform::WorldRenderer& renderer() { return renderer_; }
    const platform::WorldDrawStats& stats() const { return renderer_.stats(); }

private:
    // The order of the members matters: the scene is made by the runtime, and the renderer needs
    // the window. Since destruction runs backwards, the renderer also goes before the window it
    // draws in.
    GlTestWindow gl_;
    engine::Runtime runtime_;
    engine::Scene& scene_;
    engine::Camera* camera_ = nullptr;
    engine::Light* light_ = nullptr;
    platform::WorldRenderer renderer_;
    platform::WorldSnapshot snapshot_;
};

const std::uint8_t* At(const Pixels& pixels, int x, int y, int width = kWidth) {
    // Four bytes per pixel, rows from the bottom: (2, 1) in a 1280-wide picture starts at byte
    // (1280 + 2) × 4 = 5128. Nothing is range-checked, so the point must lie inside the picture
    // and the width must be the picture's own.
    return &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4u];
}

// Mean brightness of the 7×7 pixels around a point.
float Brightness(const Pixels& pixels, glm::ivec2 centre) {
    // The block is not clamped at the edges, so the centre must be at least 3 pixels inside the
    // picture.
    float sum = 0.0f;
    int count = 0;
    for (int y = centre.y - 3; y <= centre.y + 3; ++y) {
        for (int x = centre.x - 3; x <= centre.x + 3; ++x) {
            const std::uint8_t* p = At(pixels, x, y);
            sum += (static_cast<float>(p[0]) + static_cast<float>(p[1]) + static_cast<float>(p[2])) / 3.0f;
            ++count;
        }
    }
    return sum / static_cast<float>(count);
}

// Width and height in pixels of what differs from the empty field's picture.
glm::ivec2 SizeOfDifference(const Pixels& picture, const Pixels& empty) {
    // The bounds start inside out, so the first differing pixel sets both corners; if none
    // differs, high.x stays at -1 and the size comes out as zero.
    glm::ivec2 low(kWidth, kHeight);
    glm::ivec2 high(-1);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* a = At(picture, x, y);
            const std::uint8_t* b = At(empty, x, y);
            // The three channel differences are summed, so faint changes up to 24 in all are
            // ignored. A shadow would count as part of the size, which is why the callers leave
            // the light's shadows off.
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24) {
                low = glm::min(low, glm::ivec2(x, y));
                high = glm::max(high, glm::ivec2(x, y));
            }
        }
    }
    // Both corners are inside the box, hence the + 1: columns 10 to 19 are 10 wide.
    return high.x >= low.x ? high - low + 1 : glm::ivec2(0);
}

glm::ivec3 FogBytes() {
    // Rounded to the nearest byte; IsColor then allows one step either way for the conversion in
    // the frame buffer.
    const glm::vec3 fog = platform::WorldRenderer::kFogColor * 255.0f;
    return glm::ivec3(static_cast<int>(std::lround(fog.r)), static_cast<int>(std::lround(fog.g)),
                      static_cast<int>(std::lround(fog.b)));
}

bool IsColor(const std::uint8_t* p, glm::ivec3 color) {
    return std::abs(p[0] - color.r) <= 1 && std::abs(p[1] - color.g) <= 1 && std::abs(p[2] - color.b) <= 1;
}

TEST(WorldRendererTest, WithTheCameraOffNothingIsDrawnButTheClear) {
    // A drawable taller than the logical screen: black bars above and below the viewport.
    Field field(platform::GlProfile::Core33, 900);
    // A model and a shadow-casting light are there on purpose: the zeros below then come from the
    // camera being off, not from an empty scene.
    field.Add("zombie_worker", glm::vec3(0.0f));
    field.light().SetShadows(engine::LightShadows::Soft);
    field.camera().SetEnabled(false);
    const Pixels pixels = field.Draw();

    EXPECT_EQ(field.stats().drawCalls, 0);
    EXPECT_EQ(field.stats().instances, 0);
    EXPECT_FALSE(field.stats().shadowPass);
    const glm::ivec3 fog = FogBytes();
    int wrong = 0;
    for (int y = 0; y < 900; ++y) {
        // The bars are (900 - 720) / 2 = 90 rows each, so the picture fills rows 90 to 809.
        const bool bar = y < 90 || y >= 810;
        // Every seventh column is sampled, which is enough for flat colours.
        for (int x = 0; x < kWidth; x += 7) {
            if (!IsColor(At(pixels, x, y), bar ? glm::ivec3(0) : fog)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(WorldRendererTest, OneInstancedDrawPerModelAndPass) {
    Field field;
    for (int i = 0; i < 5; ++i) field.Add("zombie_worker", glm::vec3(-4.0f, 0.0f, static_cast<float>(i) - 2.0f));
    for (int i = 0; i < 3; ++i) field.Add("zombie_patient", glm::vec3(-6.0f, 0.0f, static_cast<float>(i)));
    field.Add("player", glm::vec3(0.0f));
    for (int i = 0; i < 4; ++i) field.Add("bullet_rifle", glm::vec3(-1.0f, 1.2f, static_cast<float>(i)));
    field.Add("flash_rifle", glm::vec3(0.0f, 1.3f, 0.7f));

    field.Draw();
    // This is a reference to the renderer's statistics, not a copy, so it has to be checked before
    // the next draw.
    const platform::WorldDrawStats& off = field.stats();
    EXPECT_FALSE(off.shadowPass);
    // One call each for ground, worker, patient, player, tracer and flash. The instances are 1 + 5
    // + 3 + 1 + 4 + 1 = 15.
    EXPECT_EQ(off.drawCalls, 6);
    EXPECT_EQ(off.instances, 15);
    EXPECT_EQ(off.InstancesOf("zombie_worker"), 5);
    EXPECT_EQ(off.InstancesOf("zombie_patient"), 3);
    EXPECT_EQ(off.InstancesOf("bullet_rifle"), 4);
    EXPECT_EQ(off.DrawCallsOf("zombie_worker"), 1);

    field.light().SetShadows(engine::LightShadows::Hard);
    field.light().SetShadowResolution(engine::ShadowResolution::Low);
    field.Draw();
    const platform::WorldDrawStats& on = field.stats();
    EXPECT_TRUE(on.shadowPass);
    EXPECT_EQ(on.shadowMapSize, 512);
    // The three characters' models cast; the ground, the tracer and the flash do not.
    EXPECT_EQ(on.shadowDrawCalls, 3);
    // The 6 calls of the main pass plus 3 in the shadow pass. The instances below stay at 15,
    // since a caster drawn in both passes counts once.
    EXPECT_EQ(on.drawCalls, 9);
    EXPECT_EQ(on.DrawCallsOf("zombie_worker"), 2);
    EXPECT_EQ(on.DrawCallsOf("bullet_rifle"), 1);
    EXPECT_EQ(on.instances, 15);
}

// The ground on the far side of a soldier from the sun, with and without him there.
TEST(WorldRendererTest, ASoldierShadowsTheGroundOnlyWithShadowsOn) {
    struct Case {
        engine::LightShadows shadows;
        bool darker;
    };
    for (const Case c : {Case{engine::LightShadows::None, false}, Case{engine::LightShadows::Hard, true},
                         Case{engine::LightShadows::Soft, true}}) {
        Field field;
        field.light().SetShadows(c.shadows);
        // The sun stands 50° high, so the ground at z = 1 is shaded by what is about tan 50° ≈
        // 1.19 above the origin, on the soldier's body. The open point lies on his sunward side.
        const glm::ivec2 shaded = field.PixelOf(glm::vec3(0.0f, 0.0f, 1.0f));
        const glm::ivec2 open = field.PixelOf(glm::vec3(0.0f, 0.0f, -1.5f));
        const Pixels empty = field.Draw();
        field.Add("player", glm::vec3(0.0f));
        const Pixels withSoldier = field.Draw();
        const float bare = Brightness(empty, shaded);
        const float behind = Brightness(withSoldier, shaded);
        SCOPED_TRACE(static_cast<int>(c.shadows));
        if (c.darker) {
            // The first check compares the same spot, so the ground's own pattern cannot mislead
            // it; the second, within one picture, rules out that everything simply went darker.
            EXPECT_LT(behind, 0.7f * bare);
            EXPECT_LT(behind, 0.7f * Brightness(withSoldier, open));
        } else {
            // This also shows that the soldier himself does not cover the measured spot.
            EXPECT_NEAR(behind, bare, 0.02f * bare);
        }
        // The lit side stays as bright as bare ground.
        EXPECT_NEAR(Brightness(withSoldier, open), Brightness(empty, open), 0.03f * Brightness(empty, open));
    }
}

TEST(WorldRendererTest, ABossIsDrawnTwiceAsTallAsAZombie) {
    Field field;
    const Pixels empty = field.Draw();
    engine::GameObject& zombie = field.Add("zombie_soldier", glm::vec3(-2.0f, 0.0f, 0.0f));
    const int zombieHeight = SizeOfDifference(field.Draw(), empty).y;
    // The zombie is hidden so that only the boss differs from the empty field. The boss takes the
    // same place, so both are seen from the same distance.
    zombie.SetActive(false);
    field.Add("zombie_soldier", glm::vec3(-2.0f, 0.0f, 0.0f), 2.0f, glm::vec4(1.0f, 0.55f, 0.6f, 1.0f));
    const int bossHeight = SizeOfDifference(field.Draw(), empty).y;
    // A zombie that was not drawn would give height 0 and a meaningless ratio, so the test stops
    // here.
    ASSERT_GT(zombieHeight, 40);
    const float ratio = static_cast<float>(bossHeight) / static_cast<float>(zombieHeight);
    // The ratio is not exactly 2, because the taller model's head is nearer to the camera and
    // perspective enlarges it.
    EXPECT_GT(ratio, 1.85f);
    EXPECT_LT(ratio, 2.25f);
}

TEST(WorldRendererTest, ADeadZombieLiesOnTheGround) {
    engine::AnimatorControllerDefinition definition("zombie");
    definition.AddState("Idle", engine::AnimationClip{"idle", 2.0f, true, 0.0f, {}});
    definition.AddState("Death", engine::AnimationClip{"death", 1.1f, false, 0.0f, {}});
    const auto controller = std::make_shared<const engine::AnimatorController>(std::move(definition));

    Field field;
    const Pixels empty = field.Draw();
    engine::GameObject& zombie = field.Add("zombie_worker", glm::vec3(-2.0f, 0.0f, 0.0f));
    auto& animator = zombie.AddComponent<engine::Animator>(controller);
    zombie.GetComponent<engine::Visual>()->SetAnimator(&animator);
    const glm::ivec2 standing = SizeOfDifference(field.Draw(), empty);
    animator.Play("Death");
    // One long step, so that the end of the fall is measured and not a moment within it.
    animator.Step(3.0f);
    const glm::ivec2 fallen = SizeOfDifference(field.Draw(), empty);
    // It faces +z (screen right) and falls on its back: lower, and stretched out sideways.
    ASSERT_GT(standing.y, 40);
    // Multiplying first matters in whole numbers, as 7 / 10 alone would be 0. A figure standing
    // 100 pixels tall must end up below 70.
    EXPECT_LT(fallen.y, standing.y * 7 / 10);
    EXPECT_GT(fallen.x, standing.x * 3 / 2);
}

TEST(WorldRendererTest, TheEs30ContextDrawsTheSamePicture) {
    Pixels pictures[2];
    const platform::GlProfile profiles[] = {platform::GlProfile::Core33, platform::GlProfile::Es30};
    for (int i = 0; i < 2; ++i) {
        // The field lives for one round only, so the first window and its context are gone before
        // the second opens; the pictures outlive both.
        Field field(profiles[i]);
        field.light().SetShadows(engine::LightShadows::Soft);
        field.Add("player", glm::vec3(0.0f));
        field.Add("zombie_patient", glm::vec3(-3.0f, 0.0f, -1.0f));
        field.Add("bullet_heavy", glm::vec3(-1.0f, 1.2f, 0.0f));
        field.Add("flash_heavy", glm::vec3(0.0f, 1.3f, 0.8f));
        field.Add("target_marker", glm::vec3(-3.0f, 2.1f, -1.0f));
        pictures[i] = field.Draw();
        // Two casters in two passes, the ground, the tracer, the flash and the marker.
        EXPECT_EQ(field.stats().drawCalls, 8);
    }
    long difference = 0;
    int differentPixels = 0;
    for (std::size_t i = 0; i < pictures[0].size(); i += 4) {
        int d = 0;
        // Alpha, the fourth byte, is left out of the comparison.
        for (std::size_t c = 0; c < 3; ++c) d += std::abs(pictures[0][i + c] - pictures[1][i + c]);
        difference += d;
        differentPixels += d > 6 ? 1 : 0;
    }
    // Two limits, because the mean allows tiny rounding differences everywhere but would hide a
    // small patch that is badly off. The count catches that patch: at most 920 of the 921600
    // pixels may differ by more than 6.
    EXPECT_LT(static_cast<double>(difference) / static_cast<double>(kWidth * kHeight), 0.5);
    EXPECT_LT(differentPixels, kWidth * kHeight / 1000);
}

TEST(WorldRendererTest, LeavesTheStateA2dRendererExpects) {
    Field field;
    field.light().SetShadows(engine::LightShadows::Soft);
    field.Add("player", glm::vec3(0.0f));
    field.Add("flash_small", glm::vec3(0.0f, 1.3f, 0.7f));
    // Blending is tried both on and off, since the renderer must give back whatever the caller had
    // set; a fixed state at the end would fail one of the rounds. The other states checked must
    // end at the same values both times.
    for (const bool blend : {true, false}) {
        if (blend) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ZERO);
        }
        field.Draw();
        EXPECT_EQ(glIsEnabled(GL_BLEND), blend ? GL_TRUE : GL_FALSE);
        GLint value = -1;
        glGetIntegerv(GL_BLEND_SRC_RGB, &value);
        EXPECT_EQ(value, blend ? GL_SRC_ALPHA : GL_ONE);
        glGetIntegerv(GL_BLEND_DST_RGB, &value);
        EXPECT_EQ(value, blend ? GL_ONE_MINUS_SRC_ALPHA : GL_ZERO);
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_FALSE);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE);
        glGetIntegerv(GL_CURRENT_PROGRAM, &value);
        EXPECT_EQ(value, 0);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &value);
        EXPECT_EQ(value, 0);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
        EXPECT_EQ(value, 0);
        // Clearing the depth buffer obeys this mask, so leaving it off would keep old depths in
        // the next frame.
        glGetIntegerv(GL_DEPTH_WRITEMASK, &value);
        EXPECT_EQ(value, GL_TRUE);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// The same field and texture are used for all limits, so a changed setting must take effect at the
// next draw without anything being rebuilt.
TEST(WorldRendererTest, TheTextureLimitDropsGroundMipLevels) {
    Field field;
    const platform::GroundTexture& ground = field.renderer().groundTexture();
    for (const int limit : {0, 1, 2}) {
        field.runtime().quality().masterTextureLimit = limit;
        field.Draw();
        EXPECT_EQ(ground.baseLevel(), limit);
        // The level is also asked of GL itself, since the texture object's own record could
        // disagree. The -1 is no valid level, so a query that writes nothing fails the check.
        glBindTexture(GL_TEXTURE_2D, ground.id());
        GLint base = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, &base);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(base, limit);
    }
}

TEST(WorldRendererTest, AnUnknownKeyIsAMagentaBoxLoggedOnce) {
    engine::LogCapture log;
    Field field;
    field.Add("mystery_crate", glm::vec3(-2.0f, 0.0f, 0.0f));
    // Drawn twice, so that a warning repeated in each frame would make the count 2.
    field.Draw();
    const Pixels pixels = field.Draw();
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "mystery_crate"));
    const std::uint8_t* box = At(pixels, field.PixelOf(glm::vec3(-2.0f, 0.25f, 0.0f)).x,
                                 field.PixelOf(glm::vec3(-2.0f, 0.25f, 0.0f)).y);
    // Lighting changes how bright the box is, so red and blue are compared with green instead of
    // with fixed values.
    EXPECT_GT(box[0], 2 * box[1]);
    EXPECT_GT(box[2], 2 * box[1]);
    EXPECT_EQ(field.stats().InstancesOf("mystery_crate"), 1);
}

// The real battle field, built by the game's scene builders: every zombie on the field (the
// living and those still falling) is drawn once, and the boss at twice a zombie's size.
TEST(WorldRendererTest, TheBattleDrawsEveryZombieOnTheField) {
    GlTestWindow gl;
    testing_support::BattleHarness battle;
    platform::WorldRenderer renderer(gl.window());
    platform::WorldSnapshot snapshot;
    battle.EnterNormalBattle();
    battle.spawner().RegenStageNext();
    battle.spawner().RegenStageNext();
    // Reads the statistics of the latest draw, so draw() must be called first in each round.
    const auto zombiesDrawn = [&renderer] {
        const platform::WorldDrawStats& stats = renderer.stats();
        return stats.InstancesOf("zombie_worker") + stats.InstancesOf("zombie_soldier") +
               stats.InstancesOf("zombie_patient");
    };
    const auto draw = [&] {
        snapshot.Capture(battle.scene(), battle.runtime());
        renderer.Draw(snapshot, platform::Viewport::Fit(kWidth, kHeight, kWidth, kHeight));
    };

    int living = 0;
    for (int second = 0; second < 8; ++second) {
        battle.Seconds(1.0f);
        draw();
        int onField = 0;
        // Inactive entries of the list are skipped, as they are not on the field. The living ones
        // are a lower bound in the check after next, because falling zombies are still drawn.
        for (const EnemyController* enemy : battle.spawner().EnemyList) onField += enemy->gameObject().activeInHierarchy() ? 1 : 0;
        EXPECT_EQ(zombiesDrawn(), onField) << "second " << second;
        EXPECT_GE(zombiesDrawn(), static_cast<int>(battle.spawner().UsingEnemyList.size()));
        EXPECT_EQ(renderer.stats().InstancesOf("player"), 1);
        EXPECT_EQ(renderer.stats().InstancesOf("ground"), 1);
        // Summed over all eight seconds to make sure zombies did appear; on an empty field the
        // checks above would pass with 0 equal to 0.
        living += static_cast<int>(battle.spawner().UsingEnemyList.size());
    }
    EXPECT_GT(living, 0);

    battle.spawner().BaseDefBossSpawn();
    battle.Frames(1);
    draw();
    int bosses = 0;
    for (const platform::WorldBatch& batch : snapshot.batches()) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (batch.key.rfind("zombie_", 0) != 0) continue;
        for (const platform::WorldInstance& instance : batch.instances) {
            // The second column of the world matrix is the model's up axis, and its length is the
            // vertical scale whatever way the model is turned: 2 for the boss, found this way
            // because it shares its key prefix with the ordinary zombies.
            bosses += std::abs(glm::length(glm::vec3(instance.world[1])) - 2.0f) < 1e-4f ? 1 : 0;
        }
    }
    EXPECT_EQ(bosses, 1);
}

}  // namespace
