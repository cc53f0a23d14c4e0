/*
 * Checks how the state of audio sources in a scene is carried over to SDL_mixer channels. Play,
 * Stop, mute and volume only change the source; the player acts on them at the next Sync(), and
 * ChannelOf() then tells which channel a source holds, or -1 for none. Runtime::Frame() moves the
 * engine on by a fixed step, while the device runs in real time, so tests that need sound to
 * progress also wait with SDL_Delay. Clip lengths are registered for the whole process and cleared
 * after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
#include "engine/GameObject.h"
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
// With kWaitMs between them, five Syncs give the device at least 150 ms to write.
constexpr int kSyncs = 5;
// The shot is made long here, so it is still playing however slowly the test runs.
constexpr float kShotSeconds = 2.0f;
constexpr float kStepSeconds = 0.18f;  // the footstep, played as a loop

// Sets an environment variable while alive and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // Copied into a string at once, because the pointer from getenv may no longer be valid
        // after setenv.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // A variable that was not set before is removed again, not left behind empty. Nested instances
    // for the same name must end in reverse order, which block scope ensures.
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // A copy would restore the old value a second time, possibly after a later change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

// A scene to put audio sources in, on SDL's dummy audio driver unless a test picks another.
class AudioPlayerTest : public testing::Test {
protected:
    // Gives the engine the same lengths that Clips() gives the player, so both agree on when a
    // clip ends.
    void SetUp() override {
        engine::AudioClips::SetLength("rifle_shot_1", kShotSeconds);
        engine::AudioClips::SetLength("footstep_dirt_1", kStepSeconds);
    }
    void TearDown() override { engine::AudioClips::Clear(); }

    static platform::ClipLengths Clips() {
        return {{"rifle_shot_1", kShotSeconds}, {"footstep_dirt_1", kStepSeconds}};
    }

    // Adds the source to a new object in whatever scene is current, so a test that replaces the
    // scene can go on using it. It does not start playing.
    AudioSource& AddSource(const char* clip, bool loop = false) {
        auto& source = scene->CreateObject(clip).AddComponent<AudioSource>();
        source.SetClip(clip);
        source.SetLoop(loop);
        return source;
    }

    // Declared first, so the driver is chosen before anything else in the fixture is built and
    // restored after everything else is gone.
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    engine::Runtime runtime;
    // Owned by the runtime. It needs runtime to be constructed first, and must be pointed at the
    // new scene whenever a test creates one.
    engine::Scene* scene = &runtime.CreateScene("field");
};

// The loudest sample SDL's disk driver wrote while a shot played for a few frames.
int PeakWrittenWhileAShotPlays(engine::Runtime& runtime, engine::Scene& scene, AudioSource& gun) {
    testing_support::TempDir dir;
    const std::string file = (dir.path() / "mixed.raw").string();
    {
        // The inner block closes the player, and with it the device, before the file is read. The
        // variables are declared before the player so that they still hold while it opens and
        // closes.
        ScopedEnv driver("SDL_AUDIODRIVER", "disk");
        ScopedEnv output("SDL_DISKAUDIOFILE", file);
        AudioPlayer player({{"rifle_shot_1", 0.35f}}, kSeed);
        EXPECT_TRUE(player.open());
        gun.Play();
        // Each round hands the source's state to the mixer, lets the device write for a while,
        // then moves the engine on by one frame.
        for (int i = 0; i < kSyncs; ++i) {
            player.Sync(scene);
            SDL_Delay(kWaitMs);
            runtime.Frame(kFrame);
        }
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(bytes.size(), 4096u) << "the device wrote nothing";
    int peak = 0;
    // Reads the file as 16-bit samples in the machine's byte order; a lone last byte is skipped.
    // The value is widened to int before abs, since 32768, the magnitude of the lowest sample,
    // does not fit in 16 bits.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::int16_t sample = 0;
        std::memcpy(&sample, &bytes[i], sizeof(sample));
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

TEST_F(AudioPlayerTest, AShotReachesTheDeviceUnlessTheListenerOrTheSourceIsSilenced) {
    const struct {
        float listener;
        bool mute;
        bool heard;
    } cases[] = {{1.0f, false, true}, {0.0f, false, false}, {1.0f, true, false}};
    AudioSource& gun = AddSource("rifle_shot_1");
    scene->Begin();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.listener) + (c.mute ? " muted" : ""));
        runtime.SetListenerVolume(c.listener);
        gun.SetMute(c.mute);
        // Each case opens a player and a file of its own, so no sound from the case before can
        // reach the peak.
        const int peak = PeakWrittenWhileAShotPlays(runtime, *scene, gun);
        if (c.heard) {
            EXPECT_GT(peak, 8000);  // the shot peaks at 29,000: some of it was mixed
        } else {
            // Silence means samples of exactly zero. The size check in the helper rules out that
            // the peak is 0 merely because nothing was written.
            EXPECT_EQ(peak, 0);
        }
    }
}

TEST_F(AudioPlayerTest, AChannelIsHaltedWhenItsSourceStopsOrGoes) {
    const struct {
        const char* how;
        std::function<void(engine::Scene&, AudioSource&)> end;
    } cases[] = {
        {"stopped", [](engine::Scene&, AudioSource& s) { s.Stop(); }},
        {"disabled", [](engine::Scene&, AudioSource& s) { s.SetEnabled(false); }},
        {"inactive", [](engine::Scene&, AudioSource& s) { s.gameObject().SetActive(false); }},
        {"destroyed", [](engine::Scene& where, AudioSource& s) { where.Destroy(s.gameObject()); }},
    };
    AudioPlayer player(Clips(), kSeed);
    ASSERT_TRUE(player.open());
    scene->Begin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // A loop does not run out by itself, so a silent channel at the end must come from the
        // action under test.
        AudioSource& step = AddSource("footstep_dirt_1", true);
        step.Play();
        player.Sync(*scene);
        const int channel = player.ChannelOf(step);
        ASSERT_GE(channel, 0);
        SDL_Delay(kWaitMs);
        runtime.Frame(kFrame);
        player.Sync(*scene);
        // A second Sync without a new Play must leave the sound on its channel.
        EXPECT_EQ(player.ChannelOf(step), channel);
        EXPECT_EQ(Mix_Playing(channel), 1);

        c.end(*scene, step);
        runtime.Frame(kFrame);
        player.Sync(*scene);
        // Asks the mixer by the saved number instead of calling ChannelOf(step), because in the
        // last case the source has been destroyed.
        EXPECT_EQ(Mix_Playing(channel), 0);
    }
}

TEST_F(AudioPlayerTest, ALoopPlaysOnPastItsClipAndAReplayRestartsOnItsChannel) {
    AudioPlayer player(Clips(), kSeed);
    ASSERT_TRUE(player.open());
    AudioSource& step = AddSource("footstep_dirt_1", true);
    AudioSource& shot = AddSource("rifle_shot_1");
    scene->Begin();
    step.Play();
    shot.Play();
    player.Sync(*scene);
    const int loopChannel = player.ChannelOf(step);
    const int shotChannel = player.ChannelOf(shot);
    ASSERT_GE(loopChannel, 0);
    ASSERT_GE(shotChannel, 0);
    EXPECT_NE(loopChannel, shotChannel);
    // Waits 2 × 0.18 s = 360 ms, twice the clip, so a sound played only once would have ended.
    SDL_Delay(static_cast<Uint32>(2.0f * kStepSeconds * 1000.0f));
    player.Sync(*scene);
    EXPECT_EQ(Mix_Playing(loopChannel), 1);

    // The shot lasts two seconds and is still playing, so this is a replay: it must reuse its own
    // channel and not disturb the loop.
    shot.Play();
    player.Sync(*scene);
    EXPECT_EQ(player.ChannelOf(shot), shotChannel);
    EXPECT_EQ(Mix_Playing(loopChannel), 1);
}

TEST_F(AudioPlayerTest, EverySyncSetsTheVolumeHeard) {
    // The expected value is 128 × volume × listener, or 0 when muted: 128 × 0.5 × 0.5 = 32.
    const struct {
        float volume, listener;
        bool mute;
        int mixVolume;  // of MIX_MAX_VOLUME 128
    } cases[] = {{0.5f, 1.0f, false, 64}, {0.5f, 0.5f, false, 32}, {1.0f, 0.25f, false, 32},
                 {1.0f, 1.0f, true, 0},   {1.0f, 0.0f, false, 0},  {1.0f, 1.0f, false, 128}};
    AudioPlayer player(Clips(), kSeed);
    ASSERT_TRUE(player.open());
    AudioSource& shot = AddSource("rifle_shot_1");
    scene->Begin();
    shot.Play();
    player.Sync(*scene);
    const int channel = player.ChannelOf(shot);
    ASSERT_GE(channel, 0);
    for (const auto& c : cases) {
        shot.SetVolume(c.volume);
        shot.SetMute(c.mute);
        runtime.SetListenerVolume(c.listener);
        player.Sync(*scene);
        // A volume of -1 makes Mix_Volume report the current setting without changing it.
        EXPECT_EQ(Mix_Volume(channel, -1), c.mixVolume) << c.volume << " " << c.listener << " " << c.mute;
    }
    // The shot was played once, so passing through silence must not have cost it its channel.
    EXPECT_EQ(player.ChannelOf(shot), channel);
}

TEST_F(AudioPlayerTest, ANewSceneHaltsTheOldScenesSounds) {
    // Under the same name too: the new scene may even take the old one's memory.
    for (const char* name : {"login", "field"}) {
        SCOPED_TRACE(name);
        AudioPlayer player(Clips(), kSeed);
        ASSERT_TRUE(player.open());
        AudioSource& music = AddSource("footstep_dirt_1", true);
        scene->Begin();
        music.Play();
        player.Sync(*scene);
        const int channel = player.ChannelOf(music);
        ASSERT_GE(channel, 0);

        // From here on music refers to a source that no longer exists, so only its channel number
        // may be used.
        scene = &runtime.CreateScene(name);  // the old scene and its sources are gone
        AudioSource& quiet = AddSource("footstep_dirt_1", true);
        scene->Begin();
        player.Sync(*scene);
        EXPECT_EQ(Mix_Playing(channel), 0);
        // The new source has the same clip and loop setting but was never played, so it must not
        // inherit the old one's channel.
        EXPECT_EQ(player.ChannelOf(quiet), -1);
        // Puts a scene named field back, so that the second round replaces a scene with one of the
        // same name.
        scene = &runtime.CreateScene("field");
    }
}

TEST_F(AudioPlayerTest, ARecycledCloneThatPlaysAgainIsHeard) {
    AudioPlayer player(Clips(), kSeed);
    ASSERT_TRUE(player.open());
    engine::GameObject& templates = scene->CreateObject("Templates");
    templates.SetActive(false);  // templates never run
    engine::GameObject& original = scene->CreateObject("bullet", &templates);
    original.AddComponent<AudioSource>().SetClip("rifle_shot_1");
    scene->Begin();

    engine::GameObject& clone = scene->Instantiate(original);
    auto* shot = clone.GetComponent<AudioSource>();
    // Raises the play count to 3, which matters for the comparison after recycling.
    for (int i = 0; i < 3; ++i) {
        shot->Play();
        player.Sync(*scene);
    }
    ASSERT_GE(player.ChannelOf(*shot), 0);
    scene->Destroy(clone);
    runtime.Frame(kFrame);
    player.Sync(*scene);
    EXPECT_EQ(player.ChannelOf(*shot), -1);

    // The clone comes back with its template's settings: fewer plays than before, at the same
    // address.
    engine::GameObject& again = scene->Instantiate(original);
    // The rest of the test means something only if the clone really is reused, so the address is
    // asserted.
    ASSERT_EQ(&again, &clone);
    ASSERT_EQ(again.GetComponent<AudioSource>(), shot);
    shot->Play();
    // The count is back at 1, below the 3 reached before. A Sync that waited for a higher count
    // would miss this play.
    ASSERT_EQ(shot->playCount(), 1u);
    player.Sync(*scene);
    EXPECT_GE(player.ChannelOf(*shot), 0);
}

TEST_F(AudioPlayerTest, WhenEveryChannelIsTakenTheOldestEffectGivesWayButNeverTheMusic) {
    AudioPlayer player(Clips(), kSeed);
    ASSERT_TRUE(player.open());
    AudioSource& music = AddSource("footstep_dirt_1", true);
    std::vector<AudioSource*> shots;
    for (int i = 0; i < AudioPlayer::kMixChannels; ++i) shots.push_back(&AddSource("rifle_shot_1"));
    scene->Begin();
    music.Play();
    // One shot fewer than there are channels, which together with the music fills all of them; the
    // last shot is kept back.
    for (int i = 0; i + 1 < AudioPlayer::kMixChannels; ++i) shots[static_cast<std::size_t>(i)]->Play();
    player.Sync(*scene);
    const int musicChannel = player.ChannelOf(music);
    const int firstChannel = player.ChannelOf(*shots[0]);
    ASSERT_GE(musicChannel, 0);
    ASSERT_GE(firstChannel, 0);

    shots.back()->Play();
    player.Sync(*scene);
    // All shots began in the same Sync, and the first in the list counts as the oldest: its
    // channel goes to the newcomer, while the second keeps its own.
    EXPECT_EQ(player.ChannelOf(*shots.back()), firstChannel);
    EXPECT_EQ(player.ChannelOf(*shots[0]), -1);
    EXPECT_GE(player.ChannelOf(*shots[1]), 0);
    EXPECT_EQ(player.ChannelOf(music), musicChannel);

    // Loops take the effects' channels in turn; with every channel looping a new effect finds
    // no room and the loops play on.
    std::vector<AudioSource*> loops;
    // Again one fewer than the channels, so these loops and the music take every channel and push
    // out all the effects.
    for (int i = 0; i + 1 < AudioPlayer::kMixChannels; ++i) loops.push_back(&AddSource("footstep_dirt_1", true));
    for (AudioSource* loop : loops) loop->Play();
    player.Sync(*scene);
    shots[0]->Play();
    player.Sync(*scene);
    EXPECT_EQ(player.ChannelOf(*shots[0]), -1);
    EXPECT_GE(player.ChannelOf(music), 0);
    for (AudioSource* loop : loops) EXPECT_GE(player.ChannelOf(*loop), 0);
}

TEST_F(AudioPlayerTest, AClipLeftOutOfTheListIsMadeWhenFirstPlayed) {
    engine::LogCapture log;
    AudioPlayer player(Clips(), kSeed);
    ASSERT_TRUE(player.open());
    // Neither clip is in Clips(), yet both get a channel. The single warning counted below belongs
    // to radio_chatter, so smg_shot_1 has to be made without one.
    AudioSource& smg = AddSource("smg_shot_1");
    AudioSource& unknown = AddSource("radio_chatter");
    scene->Begin();
    smg.Play();
    unknown.Play();
    player.Sync(*scene);
    EXPECT_GE(player.ChannelOf(smg), 0);
    EXPECT_GE(player.ChannelOf(unknown), 0);  // the blip: a missing sound is heard as one
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "radio_chatter"));
}

TEST_F(AudioPlayerTest, WithoutADeviceThePlayerSaysSoOnceAndStaysSilent) {
    // Overrides the fixture's dummy driver for this test; the older value returns when it ends.
    ScopedEnv missing("SDL_AUDIODRIVER", "no_such_driver");
    engine::LogCapture log;
    {
        // The player is gone before the log is counted, so the one error covers opening, Sync and
        // destruction together.
        AudioPlayer player(Clips(), kSeed);
        EXPECT_FALSE(player.open());
        AudioSource& shot = AddSource("rifle_shot_1");
        scene->Begin();
        shot.Play();
        player.Sync(*scene);
        EXPECT_EQ(player.ChannelOf(shot), -1);
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "audio device"));
    // A failed open must not leave SDL's audio subsystem running.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST_F(AudioPlayerTest, SdlAudioIsEndedOnlyWhenThePlayerStartedIt) {
    for (const bool startedBefore : {false, true}) {
        SCOPED_TRACE(startedBefore ? "started by the game" : "started by the player");
        if (startedBefore) {
            ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
        }
        {
            // The block ends the player, so the check after it sees what its destructor left
            // behind: audio still running if the test had started it, stopped otherwise.
            AudioPlayer player(Clips(), kSeed);
            EXPECT_TRUE(player.open());
            EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        }
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO) != 0, startedBefore);
        // Balances the test's own SDL_InitSubSystem, so that audio does not stay on for later
        // tests.
        if (startedBefore) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

}  // namespace
