/*
 * Steps an AudioSource through runtime frames and checks what is heard, whether it plays and how
 * often it was started. The fixture begins a scene holding one source, and Run advances game time
 * by sixtieths of a second, so durations are counted in frames. Checks near a clip's end sit a
 * frame or so to either side of it, where rounding cannot decide them.
 */
#include <gtest/gtest.h>

#include "engine/AudioClips.h"
#include "engine/AudioSource.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

namespace {

using engine::AudioSource;

constexpr float kFrame = 1.0f / 60.0f;

class AudioSourceTest : public testing::Test {
protected:
    void SetUp() override {
        scene.Begin();
        engine::AudioClips::SetLength("shot", 0.5f);
    }
    // Clip lengths are static, not part of the runtime, so without this they would reach the next
    // test.
    void TearDown() override { engine::AudioClips::Clear(); }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) runtime.Frame(kFrame);
    }

    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("test");
    AudioSource& source = scene.CreateObject("voice").AddComponent<AudioSource>();
};

TEST_F(AudioSourceTest, HeardVolumeIsTheSourceVolumeTimesTheListenerVolume) {
    const struct {
        float volume, listener;
        bool mute;
        float heard;
    } cases[] = {{0.5f, 1.0f, false, 0.5f}, {0.5f, 0.0f, false, 0.0f}, {1.0f, 0.1f, false, 0.1f},
                 {1.0f, 1.0f, true, 0.0f},  {2.0f, 1.0f, false, 1.0f}};
    for (const auto& c : cases) {
        source.SetVolume(c.volume);
        source.SetMute(c.mute);
        runtime.SetListenerVolume(c.listener);
        EXPECT_FLOAT_EQ(source.effectiveVolume(), c.heard) << c.volume << " " << c.listener << " " << c.mute;
    }
}

TEST_F(AudioSourceTest, PlayRestartsAndLastsTheClipLengthInGameTime) {
    source.SetClip("shot");
    source.Play();
    Run(20);
    source.Play();  // restarts: another 0.5 s from here
    EXPECT_EQ(source.playCount(), 2u);
    // 49 frames after the first Play its 0.5 s are over, but 29 frames after the second are 0.48
    // s: still playing proves the restart.
    Run(29);
    EXPECT_TRUE(source.isPlaying());
    Run(2);
    EXPECT_FALSE(source.isPlaying());

    source.SetClip("unknown");  // one second
    source.Play();
    // With game time stopped, 120 frames use up none of the clip's second.
    runtime.time().SetTimeScale(0.0f);
    Run(120);
    EXPECT_TRUE(source.isPlaying());
    runtime.time().SetTimeScale(1.0f);
    Run(61);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, LoopPlaysUntilStoppedAndAnInactiveSourceDoesNotPlay) {
    source.SetClip("shot");
    source.SetLoop(true);
    source.Play();
    Run(120);
    EXPECT_TRUE(source.isPlaying());
    source.Stop();
    EXPECT_FALSE(source.isPlaying());

    source.gameObject().SetActive(false);
    source.Play();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.playCount(), 1u);
}

}  // namespace
