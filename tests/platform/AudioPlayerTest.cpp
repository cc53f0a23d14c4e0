#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/AudioClips.h"
#include "engine/AudioSource.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "platform/AudioPlayer.h"
#include "support/TempDir.h"

namespace {

using engine::AudioSource;
using platform::AudioPlayer;

constexpr std::uint64_t kSeed = 5;
constexpr float kFrame = 1.0f / 60.0f;
constexpr Uint32 kWaitMs = 30;  // between two Syncs: the devices play in real time
constexpr int kSyncs = 5;
// The shot is long enough here to be still playing whatever the test's pace.
constexpr float kShotSeconds = 2.0f;
constexpr float kStepSeconds = 0.18f;  // the footstep, played as a loop

// Sets an environment variable while alive and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A small scene with one source per call to AddSource, and a player on SDL's dummy driver.
class AudioPlayerTest : public testing::Test {
protected:
    void SetUp() override {
        engine::AudioClips::SetLength("rifle_shot_1", kShotSeconds);
        engine::AudioClips::SetLength("footstep_dirt_1", kStepSeconds);
    }
    void TearDown() override { engine::AudioClips::Clear(); }

    AudioSource& AddSource(const char* clip, bool loop = false) {
        auto& source = scene.CreateObject(clip).AddComponent<AudioSource>();
        source.SetClip(clip);
        source.SetLoop(loop);
        return source;
    }

    static platform::ClipLengths Clips() { return {{"rifle_shot_1", kShotSeconds}, {"footstep_dirt_1", kStepSeconds}}; }

    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("field");
};

// The peak of the 16-bit stereo samples SDL's disk driver wrote while a shot played.
int PeakWrittenForAShot(float listenerVolume, bool mute) {
    testing_support::TempDir dir;
    const std::string file = (dir.path() / "mixed.raw").string();
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv output("SDL_DISKAUDIOFILE", file);
        engine::Runtime runtime;
        engine::Scene& scene = runtime.CreateScene("field");
        auto& gun = scene.CreateObject("gun").AddComponent<AudioSource>();
        gun.SetClip("rifle_shot_1");
        gun.SetMute(mute);
        runtime.SetListenerVolume(listenerVolume);
        AudioPlayer player({{"rifle_shot_1", 0.35f}}, kSeed);
        EXPECT_TRUE(player.open());
        scene.Begin();
        gun.Play();
        for (int i = 0; i < kSyncs; ++i) {
            player.Sync(scene);
            SDL_Delay(kWaitMs);
        }
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(bytes.size(), 4096u) << "the device wrote nothing";
    int peak = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::int16_t sample = 0;
        std::memcpy(&sample, &bytes[i], sizeof(sample));
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

TEST(AudioPlayerDiskTest, AShotIsHeardUnlessTheListenerOrTheSourceIsSilent) {
    const struct {
        float listener;
        bool mute;
        bool heard;
    } cases[] = {{1.0f, false, true}, {0.0f, false, false}, {1.0f, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.listener) + (c.mute ? " muted" : ""));
        const int peak = PeakWrittenForAShot(c.listener, c.mute);
        if (c.heard) {
            EXPECT_GT(peak, 8000);
        } else {
            EXPECT_EQ(peak, 0);
        }
    }
}

}  // namespace
