/*
 * Renders the clips listed in the content with a fixed seed and measures the samples, since nobody
 * listens during a test. The clips are made once, on first use, and shared by the tests through a
 * bank; small helpers turn interleaved 16-bit stereo into peak, level, duration and brightness
 * figures. On these rest the checks of repeatability, loudness, the music's seam, the likeness of
 * variants and the character of each sound. Fallback sounds and odd lengths use synths of their
 * own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "platform/SoundSynth.h"

namespace {

using platform::SoundSynth;
using Samples = std::vector<std::int16_t>;

// Shared by the bank and the synths compared with it; with different seeds the equality checks
// would fail.
constexpr std::uint64_t kSeed = 20240611;
constexpr int kRate = SoundSynth::kSampleRate;

// Every clip the game plays, with its length, as content/audio.json lists them.
std::vector<std::pair<std::string, float>> ListedClips() {
    std::ifstream file(std::string(OUTPOST_CONTENT_DIR) + "/audio.json");
    const nlohmann::json root = nlohmann::json::parse(file);
    std::vector<std::pair<std::string, float>> clips;
    // The JSON library keeps object keys sorted, so the clips come in name order, not in the order
    // of the file.
    for (const auto& [name, seconds] : root.at("clips").items()) clips.emplace_back(name, seconds.get<float>());
    return clips;
}

// One channel (0 left, 1 right) of interleaved samples, from frame `first` to frame `last`.
std::vector<double> Channel(const Samples& samples, int channel, std::size_t first = 0,
                            std::size_t last = std::numeric_limits<std::size_t>::max()) {
    std::vector<double> out;
    // Two samples make a frame, and `last` is cut to the clip's end. Frame 3 of channel 1 is
    // sample 2 * 3 + 1 = 7.
    const std::size_t frames = std::min(last, samples.size() / 2);
    for (std::size_t i = first; i < frames; ++i) out.push_back(samples[2 * i + static_cast<std::size_t>(channel)]);
    return out;
}

int Peak(const Samples& samples) {
    int peak = 0;
    // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
    for (const std::int16_t x : samples) peak = std::max(peak, std::abs(static_cast<int>(x)));
    return peak;
}

double Rms(const std::vector<double>& x) {
    double sum = 0.0;
    for (const double v : x) sum += v * v;
    // No samples count as silence; the division would otherwise be 0 / 0.
    return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

// Full scale is 0 dB and half of it about -6 dB. A level of 0 gives minus infinity, which fails
// every lower bound it is tested against.
double Dbfs(double level) { return 20.0 * std::log10(level / 32767.0); }

// The seconds by which the clip has given out 95 % of its energy: how long it is heard.
double SoundingSeconds(const Samples& samples) {
    const std::vector<double> left = Channel(samples, 0);
    double total = 0.0;
    for (const double v : left) total += v * v;
    double sum = 0.0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        sum += left[i] * left[i];
        // A silent clip has a total of 0 and so stops at the first frame, giving 0 seconds.
        if (sum >= 0.95 * total) return static_cast<double>(i) / kRate;
    }
    return static_cast<double>(left.size()) / kRate;
}

// The share of the clip's energy in its sample-to-sample changes: higher is brighter.
double Brightness(const Samples& samples) {
    const std::vector<double> left = Channel(samples, 0);
    double energy = 0.0;
    double change = 0.0;
    for (std::size_t i = 1; i < left.size(); ++i) {
        energy += left[i] * left[i];
        // Dividing by the energy makes the figure independent of loudness: a constant signal gives
        // 0, one alternating between +a and -a gives (2a)² / a² = 4.
        change += (left[i] - left[i - 1]) * (left[i] - left[i - 1]);
    }
    return change / energy;
}

// The game's whole bank, made once for the suite (the music takes a moment), and the warnings
// written while it was made.
struct Bank {
    std::map<std::string, Samples> clips;
    int warnings = 0;
};

const Bank& GameBank() {
    // A local static is filled by the first test that asks, so any test can run alone or in any
    // order.
    static const Bank bank = [] {
        // Must exist before the rendering starts, or the warnings written during it would not be
        // counted.
        engine::LogCapture log;
        SoundSynth synth(kSeed);
        Bank made;
        for (const auto& [name, seconds] : ListedClips()) made.clips[name] = synth.Render(name, seconds);
        made.warnings = log.Count(engine::LogLevel::Warning);
        return made;
    }();
    return bank;
}

TEST(SoundSynthTest, TheSameSeedMakesTheSameSamplesWhateverWasMadeBefore) {
    const auto clips = ListedClips();
    SoundSynth backwards(kSeed);
    // The bank was rendered front to back by one synth. Going the other way gives each clip a
    // different history, so any random state carried from clip to clip would show.
    for (auto it = clips.rbegin(); it != clips.rend(); ++it) {
        EXPECT_EQ(backwards.Render(it->first, it->second), GameBank().clips.at(it->first)) << it->first;
    }
    SoundSynth other(kSeed + 1);
    for (const char* noisy : {"rifle_shot_1", "footstep_dirt_1", "turret_shot_1"}) {
        EXPECT_NE(other.Render(noisy, 0.3f), GameBank().clips.at(noisy)) << noisy;
    }
}

TEST(SoundSynthTest, EveryListedClipHasItsOwnAudibleSoundOfItsLengthBelowFullScale) {
    EXPECT_EQ(GameBank().warnings, 0) << "a listed clip fell back to the blip";
    for (const auto& [name, seconds] : ListedClips()) {
        SCOPED_TRACE(name);
        const Samples& clip = GameBank().clips.at(name);
        // Lengths are rounded to the nearest frame, then doubled for the two channels.
        ASSERT_EQ(clip.size(), 2u * static_cast<std::size_t>(std::lround(seconds * kRate)));
        const double peak = Dbfs(Peak(clip));
        EXPECT_LT(Peak(clip), 32767);
        const bool music = name == "bgm_base";
        if (music) {
            EXPECT_LT(peak, -5.0);
            EXPECT_GT(peak, -10.0);
        } else {
            // A peak of -1 dB is about 29,200 of 32,767. The music is held lower, between -10 and
            // -5 dB.
            EXPECT_NEAR(peak, -1.0, 0.3);
            // Effects rise from silence and return to it: no click at either end.
            EXPECT_LE(std::abs(clip.front()), 16);
            // The last frame is the final two samples: this one is its left side, back() its
            // right.
            EXPECT_LE(std::abs(clip[clip.size() - 2]), 16);
            EXPECT_LE(std::abs(clip.back()), 16);
        }
        // Each side is measured alone, so a clip silent in one ear fails even if the other is
        // loud.
        for (int channel : {0, 1}) EXPECT_GT(Dbfs(Rms(Channel(clip, channel))), music ? -30.0 : -40.0);
    }
}

TEST(SoundSynthTest, TheBaseMusicRunsOnAcrossItsSeam) {
    const Samples& music = GameBank().clips.at("bgm_base");
    const std::size_t frames = music.size() / 2;
    EXPECT_GE(frames, 30u * kRate);
    const std::size_t quarterSecond = kRate / 4;
    for (int channel : {0, 1}) {
        SCOPED_TRACE(channel);
        const std::vector<double> x = Channel(music, channel);
        // The step from the last frame to the first is no bigger than the steps inside the
        // music usually are.
        double steps = 0.0;
        for (std::size_t i = 1; i < frames; ++i) steps += (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
        // The root mean square of the steps between neighbouring frames, the yardstick for the
        // jump at the seam.
        const double typicalStep = std::sqrt(steps / static_cast<double>(frames - 1));
        EXPECT_LT(std::abs(x.front() - x.back()), 3.0 * typicalStep);
        // The music plays through the seam at its level: no fade out and in.
        const double end = Rms(Channel(music, channel, frames - quarterSecond));
        const double start = Rms(Channel(music, channel, 0, quarterSecond));
        // Half to double means the quarter seconds on either side of the seam lie within about 6
        // dB of each other.
        EXPECT_GT(start / end, 0.5);
        EXPECT_LT(start / end, 2.0);
        // The ratio alone would also pass if both ends had faded to near silence.
        EXPECT_GT(Dbfs(end), -30.0);
    }
}

TEST(SoundSynthTest, NumberedVariantsDifferALittle) {
    const std::vector<std::vector<const char*>> families = {
        {"footstep_dirt_1", "footstep_dirt_2"},
        {"rifle_shot_1", "rifle_shot_2", "rifle_shot_3"},
        {"smg_shot_1", "smg_shot_2"},
    };
    for (const auto& family : families) {
        // The family's first member is the measure for the rest, which are not compared with each
        // other.
        const Samples& first = GameBank().clips.at(family[0]);
        for (std::size_t i = 1; i < family.size(); ++i) {
            SCOPED_TRACE(family[i]);
            const Samples& other = GameBank().clips.at(family[i]);
            EXPECT_NE(other, first);
            // 0.7 to 1.4 is roughly 3 dB either way. The duration below may differ by 30 %: if the
            // first sounds for 0.2 s, 0.14 to 0.26 s will do.
            const double ratio = Rms(Channel(other, 0)) / Rms(Channel(first, 0));
            EXPECT_GT(ratio, 0.7);
            EXPECT_LT(ratio, 1.4);
            EXPECT_NEAR(SoundingSeconds(other), SoundingSeconds(first), 0.3 * SoundingSeconds(first));
        }
    }
}

TEST(SoundSynthTest, EachSoundKeepsItsCharacter) {
    const auto sounding = [](const char* name) { return SoundingSeconds(GameBank().clips.at(name)); };
    const auto brightness = [](const char* name) { return Brightness(GameBank().clips.at(name)); };
    // The click is over at once; the SMG is shorter than the rifle, the turret rings longest.
    EXPECT_LT(sounding("button_click"), 0.03);
    EXPECT_LT(sounding("smg_shot_1"), sounding("rifle_shot_1"));
    EXPECT_LT(sounding("rifle_shot_1"), sounding("turret_shot_1"));
    // A foot on dirt is duller than any shot.
    for (const char* shot : {"smg_shot_1", "rifle_shot_1", "turret_shot_1"}) {
        EXPECT_LT(brightness("footstep_dirt_1"), brightness(shot)) << shot;
        EXPECT_LT(brightness("footstep_dirt_2"), brightness(shot)) << shot;
    }
}

TEST(SoundSynthTest, ANameWithoutASoundGetsAShortBlipAndOneLogLine) {
    // Near misses as well as a strange name: a missing number, number zero, letters after the
    // number, and a number on a clip that takes none.
    for (const char* name : {"mystery", "rifle_shot_", "rifle_shot_0", "rifle_shot_2b", "bgm_base_2"}) {
        SCOPED_TRACE(name);
        engine::LogCapture log;
        SoundSynth synth(kSeed);
        const Samples blip = synth.Render(name, 1.0f);
        // The second rendering must give the same blip and, by the count below, add no second
        // warning for that name.
        EXPECT_EQ(synth.Render(name, 1.0f), blip);
        ASSERT_EQ(blip.size(), 2u * kRate);
        const std::size_t blipEnd = kRate / 8;
        EXPECT_GT(Rms(Channel(blip, 0, 0, blipEnd)), 100.0);
        // The blip is over within an eighth of a second, 5512 frames, and the rest of the
        // requested second is exact silence. The offset is doubled because it counts samples.
        EXPECT_EQ(Peak(Samples(blip.begin() + 2 * blipEnd, blip.end())), 0);
        EXPECT_LT(Dbfs(Peak(blip)), -6.0);
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, name));
    }
    engine::LogCapture log;
    SoundSynth synth(kSeed);
    // 20000 is about -4.3 dB, above the -6 dB the blip stays under, so the fallback could not pass
    // here.
    EXPECT_GT(Peak(synth.Render("rifle_shot_4", 0.35f)), 20000);  // the variations come round again
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

// Zero, negative and NaN lengths give an empty clip. Otherwise seconds times 44100 is rounded:
// 0.0001 s is 4.41, so 4 frames, and 0.002 s is 88.2, so 88.
TEST(SoundSynthTest, ALengthGivesExactlyItsFrames) {
    const struct {
        float seconds;
        std::size_t frames;
    } cases[] = {{0.0f, 0}, {-1.0f, 0}, {std::nanf(""), 0}, {0.0001f, 4}, {0.002f, 88}, {1.5f, 66150}};
    SoundSynth synth(kSeed);
    for (const auto& c : cases) {
        for (const char* name : {"rifle_shot_1", "button_click", "bgm_base"}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(c.seconds));
            const Samples clip = synth.Render(name, c.seconds);
            EXPECT_EQ(clip.size(), 2 * c.frames);
            // An empty clip has a peak of 0 and passes; a clip of only a few frames must still
            // stay below full scale.
            EXPECT_LT(Peak(clip), 32767);
        }
    }
}

}  // namespace
