#pragma once
// A game test's world: the two stores on a fresh temporary folder, a runtime with a fixed
// clock and a seeded random, and an empty scene that the test fills before Begin(). Frames are
// stepped at a fixed 1/60 s. Everything ends with the fixture.

#include <chrono>
#include <string>

#include "core/GameContent.h"
#include "core/GameStores.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "support/TempDir.h"

namespace testing_support {

class GameHarness {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    GameHarness() {
        GameContent::SetDirectory(OUTPOST_CONTENT_DIR);
        GameStores::Open(dir_.path());
        runtime_.random().Seed(1);
        // 2026-12-22 12:00:00 UTC, Korea time.
        runtime_.device().SetFixedTime(engine::Device::UtcTime(std::chrono::milliseconds(1797940800000LL)),
                                       std::chrono::minutes(9 * 60));
        scene_ = &runtime_.CreateScene("test");
    }
    ~GameHarness() { GameStores::Close(); }
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    engine::Runtime& runtime() { return runtime_; }
    engine::Scene& scene() { return *scene_; }
    KeyValueStore& progress() { return GameStores::progress(); }
    KeyValueStore& settings() { return GameStores::settings(); }
    const std::filesystem::path& dataDir() const { return dir_.path(); }

    // A label on an object of its own.
    engine::Text& Label(const std::string& name) { return scene_->CreateObject(name).AddComponent<engine::Text>(); }

    void Begin() { scene_->Begin(); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) runtime_.Frame(kFrame);
    }
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5f)); }

private:
    TempDir dir_;
    engine::Runtime runtime_;
    engine::Scene* scene_ = nullptr;
};

}  // namespace testing_support
