#include "platform/SoundSynth.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>
#include <span>
#include <utility>

#include "engine/Log.h"

namespace platform {

namespace {

constexpr float kRate = static_cast<float>(SoundSynth::kSampleRate);
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;

// Loudness and edges -----------------------------------------------------------------------------
constexpr float kEffectPeakDbfs = -1.0f;   // every effect peaks here after normalising
constexpr float kMusicPeakDbfs = -7.0f;    // the music sits under the effects
constexpr float kBlipPeakDbfs = -12.0f;    // the stand-in for a missing sound is only a hint
constexpr float kFadeInSeconds = 0.0005f;  // an effect rises from silence over this...
constexpr float kFadeOutSeconds = 0.012f;  // ...and returns to it over at least this
constexpr float kFadeOutShare = 0.08f;     // or over this share of the clip when that is longer
constexpr float kDcBlockHz = 20.0f;        // corner of the high-pass that removes any offset
constexpr float kInaudible = 1.0e-5f;      // an envelope below this (-100 dB) has ended
constexpr float kFullScale = 32767.0f;
constexpr float kLongestClipSeconds = 600.0f;  // a longer clip is a content mistake
constexpr int kLoopLaps = 2;  // laps of a looped filter: the first settles it, the second writes

using Mono = std::vector<float>;

struct Stereo {
    explicit Stereo(std::size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    std::size_t frames() const { return left.size(); }
    Mono left;
    Mono right;
};

// Chance and time --------------------------------------------------------------------------------

// splitmix64: small, fast and the same on every machine and compiler.
std::uint64_t NextRandom(std::uint64_t& state) {
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// White noise, uniform in [-1, 1).
float Noise(std::uint64_t& state) {
    constexpr float kScale = 2.0f / 16777216.0f;  // 24 random bits to [0, 2)
    return static_cast<float>(NextRandom(state) >> 40) * kScale - 1.0f;
}

float Uniform(std::uint64_t& state, float low, float high) {
    return low + (high - low) * 0.5f * (Noise(state) + 1.0f);
}

// Each clip draws from its own stream (the seed mixed with the clip's name, FNV-1a), so a clip
// sounds the same whichever clips were made before it.
std::uint64_t ClipStream(std::uint64_t seed, std::string_view name) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ull;
    }
    std::uint64_t state = seed ^ hash;
    NextRandom(state);
    return state;
}

std::size_t Frames(float seconds) {
    return seconds > 0.0f ? static_cast<std::size_t>(std::lround(seconds * kRate)) : 0;
}

float Seconds(std::size_t frames) { return static_cast<float>(frames) / kRate; }

float DbToGain(float db) { return std::pow(10.0f, db / 20.0f); }

float MidiToHz(int note) { return 440.0f * std::exp2(static_cast<float>(note - 69) / 12.0f); }

// Constant-power pan: -1 is left, 0 the centre, +1 right.
std::pair<float, float> PanGains(float pan) {
    const float angle = (pan + 1.0f) * 0.25f * kPi;
    return {std::cos(angle), std::sin(angle)};
}

// Filters ------------------------------------------------------------------------------------------

// The coefficient of a one-pole low-pass with its corner at cutoffHz.
float OnePole(float cutoffHz) { return 1.0f - std::exp(-kTwoPi * cutoffHz / kRate); }

void LowPass(std::span<float> signal, float cutoffHz) {
    const float a = OnePole(cutoffHz);
    float state = 0.0f;
    for (float& x : signal) {
        state += a * (x - state);
        x = state;
    }
}

void HighPass(std::span<float> signal, float cutoffHz) {
    const float a = OnePole(cutoffHz);
    float low = 0.0f;
    for (float& x : signal) {
        low += a * (x - low);
        x -= low;
    }
}

// The high-pass round a loop: the first lap settles the filter on the loop's end, so the start
// carries on from it and the seam stays smooth.
void HighPassLooped(std::span<float> signal, float cutoffHz) {
    const float a = OnePole(cutoffHz);
    float low = 0.0f;
    for (int lap = 1; lap < kLoopLaps; ++lap) {
        for (const float x : signal) low += a * (x - low);
    }
    for (float& x : signal) {
        low += a * (x - low);
        x -= low;
    }
}

// Finishing ------------------------------------------------------------------------------------------

// Raised-cosine ramps from and back to silence, so an effect never starts or stops with a click.
void FadeEdges(std::span<float> signal) {
    const std::size_t half = signal.size() / 2;
    const std::size_t in = std::min(Frames(kFadeInSeconds), half);
    const std::size_t out = std::min(Frames(std::max(kFadeOutSeconds, kFadeOutShare * Seconds(signal.size()))), half);
    for (std::size_t i = 0; i < in; ++i) {
        signal[i] *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / static_cast<float>(in));
    }
    for (std::size_t i = 0; i < out; ++i) {
        const std::size_t from = signal.size() - 1 - i;  // counts back from the last frame
        signal[from] *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / static_cast<float>(out));
    }
}

void Normalise(Stereo& sound, float peakDbfs) {
    float peak = 0.0f;
    for (const Mono* channel : {&sound.left, &sound.right}) {
        for (const float x : *channel) peak = std::max(peak, std::abs(x));
    }
    if (peak <= 0.0f) return;
    const float gain = DbToGain(peakDbfs) / peak;
    for (Mono* channel : {&sound.left, &sound.right}) {
        for (float& x : *channel) x *= gain;
    }
}

void FinishEffect(Stereo& sound, float peakDbfs) {
    for (Mono* channel : {&sound.left, &sound.right}) {
        HighPass(*channel, kDcBlockHz);
        FadeEdges(*channel);
    }
    Normalise(sound, peakDbfs);
}

// A loop gets no fades: its end runs into its start.
void FinishLoop(Stereo& sound) {
    HighPassLooped(sound.left, kDcBlockHz);
    HighPassLooped(sound.right, kDcBlockHz);
    Normalise(sound, kMusicPeakDbfs);
}

std::vector<std::int16_t> ToPcm(const Stereo& sound) {
    std::vector<std::int16_t> pcm(sound.frames() * SoundSynth::kChannels);
    const auto sample = [](float x) {
        return static_cast<std::int16_t>(std::lround(std::clamp(x, -1.0f, 1.0f) * kFullScale));
    };
    for (std::size_t i = 0; i < sound.frames(); ++i) {
        pcm[2 * i] = sample(sound.left[i]);
        pcm[2 * i + 1] = sample(sound.right[i]);
    }
    return pcm;
}

// Envelopes and oscillators ------------------------------------------------------------------------

// The factor that takes an exponential fall with time constant `tau` from one frame to the next.
float PerFrame(float tau) { return std::exp(-1.0f / (tau * kRate)); }

// A strike, one frame at a time: a straight rise over the attack, then an exponential fall.
struct Strike {
    Strike(float attack, float decayTau)
        : attackFrames(std::max<std::size_t>(1, Frames(attack))), decay(PerFrame(decayTau)) {}
    float Next() {
        if (frame < attackFrames) return static_cast<float>(frame++) / static_cast<float>(attackFrames);
        const float level = fall;
        fall *= decay;
        return level;
    }
    // Died away below hearing.
    bool over() const { return frame >= attackFrames && fall < kInaudible; }

    std::size_t attackFrames;
    float decay;
    std::size_t frame = 0;
    float fall = 1.0f;
};

// sin(2π × phase) for a phase in [0, 1), from a table: oscillators call it for every frame.
float Sine(float phase) {
    constexpr std::size_t kSize = 4096;  // entries per turn; with interpolation the error is below -120 dB
    static const std::array<float, kSize + 1> table = [] {
        std::array<float, kSize + 1> values{};
        for (std::size_t i = 0; i <= kSize; ++i) {
            values[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / kSize));
        }
        return values;
    }();
    const float position = std::clamp(phase, 0.0f, 1.0f) * static_cast<float>(kSize);
    const auto index = std::min(static_cast<std::size_t>(position), kSize - 1);
    const float within = position - static_cast<float>(index);
    return table[index] + within * (table[index + 1] - table[index]);
}

// A held note: a smooth rise over `attack`, then from `hold` on a smooth fall to silence over
// `release`. The two multiply, so a note released before its rise ends still never jumps.
float Swell(float t, float attack, float hold, float release) {
    const float rise = t < attack ? Sine(0.25f * t / attack) : 1.0f;
    const float fall = t < hold ? 1.0f : t < hold + release ? Sine(0.25f - 0.25f * (t - hold) / release) : 0.0f;
    return rise * rise * fall * fall;
}

// Advances a phase in [0, 1) by a step below one turn.
float Advance(float phase, float step) {
    phase += step;
    return phase >= 1.0f ? phase - 1.0f : phase;
}

// The phase of the n-th harmonic of a tone at `phase`.
float Overtone(float phase, int n) {
    const float turns = phase * static_cast<float>(n);
    return turns - static_cast<float>(static_cast<int>(turns));
}

// Rounds a saw's jump off over one sample on each side (polyBLEP), so high notes do not alias.
float PolyBlep(float phase, float step) {
    if (phase < step) {
        const float x = phase / step;
        return x + x - x * x - 1.0f;
    }
    if (phase > 1.0f - step) {
        const float x = (phase - 1.0f) / step;
        return x * x + x + x + 1.0f;
    }
    return 0.0f;
}

float Saw(float phase, float step) { return 2.0f * phase - 1.0f - PolyBlep(phase, step); }

// Layers -------------------------------------------------------------------------------------------

// A sine whose pitch falls from startHz towards endHz: the punch of a shot, a heel landing, a
// drum. With both pitches equal it is a plain tone.
struct Thump {
    float level;
    float startHz;
    float endHz;
    float sweepTau;  // seconds for the pitch to fall most of the way
    float attack;    // seconds
    float decayTau;  // seconds
};

void AddThump(std::span<float> out, float startSeconds, const Thump& thump) {
    Strike strike(thump.attack, thump.decayTau);
    const float sweep = PerFrame(thump.sweepTau);
    float glide = thump.startHz - thump.endHz;  // what is left of the fall in pitch
    float phase = 0.0f;
    for (std::size_t i = Frames(startSeconds); i < out.size() && !strike.over(); ++i) {
        out[i] += thump.level * strike.Next() * Sine(phase);
        phase = Advance(phase, (thump.endHz + glide) / kRate);
        glide *= sweep;
    }
}

// Noise through a low-pass whose corner falls from brightHz towards darkHz as it dies away, above
// a high-pass that keeps it out of the low end: a shot's blast, a scuff, a brushed drum. The
// level is loudness whatever the corner: a darker burst is lifted by what the low-pass took.
struct Burst {
    float level;
    float attack;     // seconds
    float decayTau;   // seconds
    float brightHz;   // low-pass corner at the start...
    float darkHz;     // ...falling towards this
    float darkenTau;  // seconds
    float highPassHz;
};

void AddBurst(std::span<float> out, float startSeconds, const Burst& burst, std::uint64_t& rng) {
    constexpr std::size_t kControlFrames = 16;  // the corner moves in steps this long (0.4 ms)
    Strike strike(burst.attack, burst.decayTau);
    const float darken = PerFrame(burst.darkenTau);
    const float highPass = OnePole(burst.highPassHz);
    float brightness = burst.brightHz - burst.darkHz;  // what is left above the dark corner
    float a = 0.0f;
    float makeUp = 0.0f;  // undoes the low-pass's loss of power
    float low = 0.0f;
    float rumble = 0.0f;  // what the high-pass removes
    for (std::size_t i = Frames(startSeconds), k = 0; i < out.size() && !strike.over(); ++i, ++k) {
        if (k % kControlFrames == 0) {
            a = OnePole(burst.darkHz + brightness);
            makeUp = std::sqrt((2.0f - a) / a);
        }
        brightness *= darken;
        low += a * (Noise(rng) - low);
        rumble += highPass * (low - rumble);
        out[i] += burst.level * strike.Next() * makeUp * (low - rumble);
    }
}

// The metallic ring of the turret: the inharmonic partials of a struck steel bar, each played
// as two slightly detuned tones so it shimmers.
struct Partial {
    float ratio;     // of the lowest partial's pitch
    float level;
    float decayTau;  // seconds
};
constexpr std::array<Partial, 4> kRingPartials = {{
    {1.0f, 1.0f, 0.18f},
    {2.76f, 0.7f, 0.13f},
    {5.40f, 0.45f, 0.09f},
    {8.93f, 0.3f, 0.06f},
}};
constexpr float kRingBeatHz = 1.7f;     // detune between the two tones of a partial
constexpr float kSteady = 1.0f;         // a glide time for tones whose pitch does not glide
constexpr float kRingAttack = 0.001f;   // seconds

void AddRing(std::span<float> out, float level, float baseHz) {
    for (const Partial& partial : kRingPartials) {
        const float hz = baseHz * partial.ratio;
        const float each = 0.5f * level * partial.level;
        const float beating = hz + kRingBeatHz;
        AddThump(out, 0.0f, Thump{each, hz, hz, kSteady, kRingAttack, partial.decayTau});
        AddThump(out, 0.0f, Thump{each, beating, beating, kSteady, kRingAttack, partial.decayTau});
    }
}

// A slap off a wall: a later, duller copy, to one side.
struct Echo {
    float delay;  // seconds
    float gain;
    float pan;
};
constexpr float kEchoWallDampHz = 2500.0f;  // walls swallow the top of a slap

void AddEcho(std::span<const float> dry, Stereo& out, const Echo& echo) {
    const std::size_t delay = Frames(echo.delay);
    if (delay >= dry.size()) return;
    Mono slap(dry.size(), 0.0f);
    std::copy(dry.begin(), dry.end() - static_cast<std::ptrdiff_t>(delay),
              slap.begin() + static_cast<std::ptrdiff_t>(delay));
    LowPass(slap, kEchoWallDampHz);
    const auto [left, right] = PanGains(echo.pan);
    for (std::size_t i = 0; i < slap.size(); ++i) {
        out.left[i] += echo.gain * left * slap[i];
        out.right[i] += echo.gain * right * slap[i];
    }
}

// Brings the peak to 1 and saturates softly: more drive is a punchier, denser blast.
void Saturate(std::span<float> signal, float drive) {
    float peak = 0.0f;
    for (const float x : signal) peak = std::max(peak, std::abs(x));
    if (peak <= 0.0f) return;
    const float norm = 1.0f / std::tanh(drive);
    for (float& x : signal) x = std::tanh(drive * x / peak) * norm;
}

Stereo Centre(std::span<const float> mono) {
    Stereo out(mono.size());
    std::copy(mono.begin(), mono.end(), out.left.begin());
    std::copy(mono.begin(), mono.end(), out.right.begin());
    return out;
}

// Adds a sound that starts at `onset` into a looping channel; what runs past the end sounds at
// the start, as it would when the loop comes round.
void AddLooped(std::span<float> channel, std::size_t onset, std::span<const float> sound, float gain) {
    std::size_t at = onset % channel.size();
    for (std::size_t done = 0; done < sound.size(); at = 0) {
        const std::size_t run = std::min(sound.size() - done, channel.size() - at);
        for (std::size_t k = 0; k < run; ++k) channel[at + k] += gain * sound[done + k];
        done += run;
    }
}

// The button click ---------------------------------------------------------------------------------

// A soft, short tick: a high tone over a small wooden knock and a grain of noise.
constexpr Thump kClickTick{0.6f, 2100.0f, 1900.0f, 0.004f, 0.0003f, 0.0035f};
constexpr Thump kClickKnock{0.45f, 900.0f, 650.0f, 0.006f, 0.0005f, 0.008f};
constexpr Burst kClickGrain{0.2f, 0.0002f, 0.0012f, 7000.0f, 3500.0f, 0.002f, 900.0f};
constexpr float kClickSoftenHz = 6500.0f;  // takes the edge off so it never sounds harsh

Stereo MakeClick(std::size_t frames, int /*variant*/, std::uint64_t& rng) {
    Mono tick(frames, 0.0f);
    AddThump(tick, 0.0f, kClickTick);
    AddThump(tick, 0.0f, kClickKnock);
    AddBurst(tick, 0.0f, kClickGrain, rng);
    LowPass(tick, kClickSoftenHz);
    return Centre(tick);
}

// Footsteps on dirt --------------------------------------------------------------------------------

// The heel lands (a dull thump and a scuff of dark noise), the foot rolls onto the toe a moment
// later, and grit crunches under the sole.
struct FootstepVariation {
    float heelHz;
    float scuffHz;   // the scuff's darkest corner
    float toeDelay;  // seconds from heel to toe
    int grains;      // of grit
};
constexpr std::array<FootstepVariation, 2> kFootsteps = {{
    {88.0f, 1300.0f, 0.032f, 14},
    {78.0f, 1050.0f, 0.040f, 18},
}};
constexpr float kHeelLevel = 0.5f;
constexpr float kHeelDrop = 0.55f;       // the heel's pitch falls to this share
constexpr float kHeelSweepTau = 0.02f;   // seconds
constexpr float kHeelAttack = 0.002f;    // seconds
constexpr float kHeelDecayTau = 0.018f;  // seconds
constexpr float kScuffLevel = 0.8f;
constexpr float kScuffBrightness = 1.8f;  // the scuff starts this much brighter than it ends
constexpr float kScuffDecayTau = 0.03f;   // seconds
constexpr float kScuffHighPassHz = 150.0f;
constexpr float kToeLevel = 0.55f;       // of the heel's
constexpr float kToePitch = 1.15f;       // of the heel's
constexpr float kGritWindow = 0.09f;     // seconds after the heel in which grit crunches
// A grain of grit: a tick of bright noise; its level and length are drawn per grain.
constexpr Burst kGritGrain{0.0f, 0.0002f, 0.0f, 6000.0f, 3000.0f, 0.002f, 1500.0f};
constexpr float kGritLevelMin = 0.06f;
constexpr float kGritLevelMax = 0.2f;
constexpr float kGritTauMin = 0.0008f;   // seconds
constexpr float kGritTauMax = 0.002f;    // seconds
constexpr float kDirtSoftenHz = 3800.0f;  // dirt is dull: nothing rings above this

Stereo MakeFootstep(const FootstepVariation& step, std::size_t frames, std::uint64_t& rng) {
    Mono body(frames, 0.0f);
    const Thump heel{kHeelLevel, step.heelHz, step.heelHz * kHeelDrop, kHeelSweepTau, kHeelAttack, kHeelDecayTau};
    const Burst scuff{kScuffLevel, kHeelAttack, kScuffDecayTau, step.scuffHz * kScuffBrightness, step.scuffHz,
                      kScuffDecayTau, kScuffHighPassHz};
    AddThump(body, 0.0f, heel);
    AddBurst(body, 0.0f, scuff, rng);
    Thump toe = heel;
    toe.level *= kToeLevel;
    toe.startHz *= kToePitch;
    toe.endHz *= kToePitch;
    Burst toeScuff = scuff;
    toeScuff.level *= kToeLevel;
    AddThump(body, step.toeDelay, toe);
    AddBurst(body, step.toeDelay, toeScuff, rng);

    for (int g = 0; g < step.grains; ++g) {
        Burst grain = kGritGrain;
        const float at = Uniform(rng, 0.0f, kGritWindow);
        grain.level = Uniform(rng, kGritLevelMin, kGritLevelMax);
        grain.decayTau = Uniform(rng, kGritTauMin, kGritTauMax);
        AddBurst(body, at, grain, rng);
    }
    LowPass(body, kDirtSoftenHz);
    return Centre(body);
}

// Shots --------------------------------------------------------------------------------------------

// A shot: a sharp crack, the blast (noise that darkens as it fades) over a low punch, saturated
// together; then the report rolling off the surroundings, different on each side, and two
// slaps off the base's walls.
struct ShotRecipe {
    Burst crack;
    Burst body;
    Thump thump;
    Burst tail;
    std::array<Echo, 2> echoes;
    float ringLevel;  // the metallic ring (the turret's); 0 for none
    float ringHz;     // its lowest partial
    float drive;      // saturation of crack, blast and punch together
};

constexpr ShotRecipe kRifleShot{
    {1.0f, 0.0002f, 0.0016f, 12000.0f, 6000.0f, 0.003f, 2500.0f},  // crack
    {1.0f, 0.0004f, 0.028f, 4500.0f, 1000.0f, 0.03f, 120.0f},  // blast
    {0.6f, 160.0f, 60.0f, 0.02f, 0.0008f, 0.03f},  // punch
    {0.22f, 0.006f, 0.075f, 2200.0f, 900.0f, 0.08f, 200.0f},  // tail
    {{{0.031f, 0.22f, -0.6f}, {0.047f, 0.15f, 0.6f}}},  // slaps off the walls
    0.0f,  // ring level
    0.0f,  // ring pitch, Hz
    1.8f,  // drive
};

// Lighter and shorter: a higher punch, a brighter, quicker blast and a short tail.
constexpr ShotRecipe kSmgShot{
    {0.9f, 0.0002f, 0.0011f, 12000.0f, 7000.0f, 0.002f, 3000.0f},  // crack
    {0.8f, 0.0003f, 0.014f, 5500.0f, 1500.0f, 0.018f, 250.0f},  // blast
    {0.5f, 210.0f, 95.0f, 0.015f, 0.0006f, 0.018f},  // punch
    {0.16f, 0.004f, 0.042f, 2600.0f, 1100.0f, 0.05f, 300.0f},  // tail
    {{{0.024f, 0.16f, -0.5f}, {0.036f, 0.1f, 0.5f}}},  // slaps off the walls
    0.0f,  // ring level
    0.0f,  // ring pitch, Hz
    1.5f,  // drive
};

// Heavier and longer: a deep punch, a dark blast, a long tail and the ring of steel.
constexpr ShotRecipe kTurretShot{
    {1.0f, 0.0003f, 0.0025f, 10000.0f, 4500.0f, 0.004f, 1800.0f},  // crack
    {1.0f, 0.0006f, 0.045f, 5000.0f, 800.0f, 0.05f, 60.0f},  // blast
    {0.9f, 105.0f, 36.0f, 0.04f, 0.001f, 0.06f},  // punch
    {0.3f, 0.01f, 0.12f, 1600.0f, 600.0f, 0.12f, 120.0f},  // tail
    {{{0.043f, 0.25f, -0.6f}, {0.067f, 0.18f, 0.6f}}},  // slaps off the walls
    0.35f,  // ring level
    430.0f,  // ring pitch, Hz
    2.2f,  // drive
};

// How the numbered shots of one gun differ: the punch's pitch, the blast's brightness and the
// length of blast and tail, each by a few per cent.
struct ShotVariation {
    float pitch;
    float brightness;
    float length;
};
constexpr std::array<ShotVariation, 3> kShotVariations = {{
    {1.0f, 1.0f, 1.0f},
    {0.94f, 1.07f, 1.1f},
    {1.06f, 0.93f, 0.9f},
}};

Stereo MakeShot(const ShotRecipe& recipe, const ShotVariation& variation, std::size_t frames, std::uint64_t& rng) {
    Mono blast(frames, 0.0f);
    AddBurst(blast, 0.0f, recipe.crack, rng);
    Burst body = recipe.body;
    body.brightHz *= variation.brightness;
    body.darkHz *= variation.brightness;
    body.decayTau *= variation.length;
    AddBurst(blast, 0.0f, body, rng);
    Thump thump = recipe.thump;
    thump.startHz *= variation.pitch;
    thump.endHz *= variation.pitch;
    AddThump(blast, 0.0f, thump);
    if (recipe.ringLevel > 0.0f) AddRing(blast, recipe.ringLevel, recipe.ringHz * variation.pitch);
    Saturate(blast, recipe.drive);

    Stereo out = Centre(blast);
    Burst tail = recipe.tail;
    tail.decayTau *= variation.length;
    AddBurst(out.left, 0.0f, tail, rng);
    AddBurst(out.right, 0.0f, tail, rng);  // a second draw: the two sides differ, which is width
    for (const Echo& echo : recipe.echoes) AddEcho(blast, out, echo);
    return out;
}

// The stand-in for a clip the bank has no sound for -------------------------------------------------

constexpr float kBlipSeconds = 0.12f;
constexpr Thump kBlipTone{1.0f, 880.0f, 880.0f, kSteady, 0.004f, 0.03f};  // a plain A

Stereo MakeBlip(std::size_t frames) {
    Mono tone(frames, 0.0f);
    const std::span<float> blip(tone.data(), std::min(frames, Frames(kBlipSeconds)));
    AddThump(blip, 0.0f, kBlipTone);
    FadeEdges(blip);
    return Centre(tone);
}

// The base music -------------------------------------------------------------------------------------

// A calm piece in D minor for the base: a soft pad over a slow chord progression, a bass line,
// a quiet march on kick and brushed snare, and an echo. Sixteen bars of four beats with a chord
// every four bars; the tempo follows the clip's length so the form fills the loop exactly
// (32 s is 120 beats a minute). Every note is written round the loop, so what rings past the
// end sounds at the start: the loop has no seam.
constexpr int kMusicBars = 16;
constexpr int kBeatsPerBar = 4;
constexpr int kBarsPerChord = 4;
constexpr int kStepsPerBeat = 4;  // the drum grid is sixteenth notes
constexpr int kStepsPerBar = kBeatsPerBar * kStepsPerBeat;

struct Chord {
    std::array<int, 4> pad;  // MIDI note numbers, low to high
    int root;                // the bass's note
};
constexpr std::array<Chord, 4> kProgression = {{
    {{50, 57, 62, 65}, 38},  // D minor
    {{46, 53, 58, 62}, 34},  // B-flat major
    {{53, 57, 60, 65}, 41},  // F major
    {{48, 55, 60, 64}, 36},  // C major, which leads back to D minor at the seam
}};

constexpr float kPadLevel = 0.22f;
constexpr float kPadAttackBeats = 3.0f;
constexpr float kPadReleaseBeats = 4.0f;  // overlaps the next chord's swell
constexpr float kPadDetuneCents = 7.0f;   // between the two saws of a voice
constexpr float kPadSubLevel = 0.3f;      // a sine an octave below, for warmth
constexpr float kPadCutoffHz = 900.0f;    // the pad's low-pass corner, on average
constexpr float kPadCutoffSwing = 0.4f;   // the corner opens and closes by this share
constexpr int kPadSweepsPerLoop = 2;      // slow filter sweeps in one loop
constexpr std::array<float, 4> kPadPans = {-0.4f, -0.15f, 0.15f, 0.4f};  // low voices left, high right
constexpr float kPadSend = 0.3f;          // share of the pad sent to the echo

struct BassNote {
    float beat;   // in the bar
    float beats;  // held
    int interval;  // semitones above the chord's root
};
constexpr std::array<BassNote, 3> kBassBar = {{{0.0f, 1.75f, 0}, {2.0f, 0.75f, 0}, {3.0f, 0.75f, 7}}};
// The last bar of a chord climbs to the octave, leading into the next chord.
constexpr std::array<BassNote, 3> kBassTurnBar = {{{0.0f, 1.75f, 0}, {2.0f, 0.75f, 7}, {3.0f, 0.75f, 12}}};
constexpr float kBassLevel = 0.27f;
constexpr float kBassAttack = 0.01f;   // seconds
constexpr float kBassDecayTau = 0.25f;  // seconds to settle from the pluck to the held level
constexpr float kBassSustain = 0.7f;    // the held level
constexpr float kBassRelease = 0.12f;  // seconds
constexpr float kBassSecond = 0.3f;     // second harmonic's level, so a small speaker hears it
constexpr float kBassThird = 0.12f;     // third harmonic's level
constexpr float kBassToneHz = 700.0f;   // low-pass corner

// One bar of sixteenths: how hard the kick and the brushed snare play on each step (0 rests).
constexpr std::array<float, kStepsPerBar> kKickSteps = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f,  0.0f, 0.0f, 0.0f,
                                                        0.65f, 0.0f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
constexpr std::array<float, kStepsPerBar> kBrushSteps = {0.0f, 0.0f, 0.0f, 0.0f,  0.8f, 0.0f, 0.0f,  0.22f,
                                                         0.0f, 0.0f, 0.18f, 0.0f, 0.8f, 0.0f, 0.22f, 0.0f};
// The last bar of a chord ends in a soft march roll.
constexpr std::array<float, kStepsPerBar> kBrushRollSteps = {0.0f, 0.0f, 0.0f, 0.0f,  0.8f,  0.0f, 0.0f, 0.22f,
                                                             0.0f, 0.0f, 0.3f, 0.35f, 0.45f, 0.5f, 0.6f, 0.7f};
constexpr float kVelocitySpread = 0.08f;  // each hit is up to this share softer or harder
constexpr Thump kKick{0.5f, 110.0f, 46.0f, 0.03f, 0.002f, 0.14f};
constexpr float kKickSeconds = 0.6f;
constexpr Burst kBrush{0.6f, 0.003f, 0.06f, 5200.0f, 2600.0f, 0.05f, 700.0f};
constexpr Thump kBrushTone{0.25f, 210.0f, 180.0f, 0.02f, 0.001f, 0.04f};  // the drum's skin under the brush
constexpr float kBrushSeconds = 0.35f;
constexpr float kBrushPan = 0.2f;
constexpr float kBrushSend = 0.4f;

constexpr float kEchoLeftBeats = 0.75f;   // a dotted eighth
constexpr float kEchoRightBeats = 1.0f;
constexpr float kEchoFeedback = 0.35f;    // each repeat crosses to the other side this much softer
constexpr float kEchoDampHz = 2600.0f;    // repeats grow duller
constexpr float kEchoReturn = 0.5f;

// The pad's low-pass coefficient at every frame of the loop: a slow sweep that comes round with
// the loop.
Mono PadCutoffs(std::size_t frames) {
    Mono coefficients(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const float cycle = static_cast<float>(kPadSweepsPerLoop) * static_cast<float>(i) / static_cast<float>(frames);
        coefficients[i] = OnePole(kPadCutoffHz * (1.0f + kPadCutoffSwing * std::sin(kTwoPi * cycle)));
    }
    return coefficients;
}

// One voice of the pad: two detuned saws and a soft sine an octave down, swelling in and fading
// out through the slowly sweeping low-pass.
void AddPadNote(Stereo& mix, Stereo& send, std::span<const float> cutoffs, std::size_t onset, float holdSeconds,
                float beatSeconds, float hz, float pan, std::uint64_t& rng) {
    const float attack = kPadAttackBeats * beatSeconds;
    const float release = kPadReleaseBeats * beatSeconds;
    const float detune = std::exp2(kPadDetuneCents / 1200.0f);
    const std::array<float, 3> steps = {hz * detune / kRate, hz / detune / kRate, 0.5f * hz / kRate};
    // Random starting phases, so the voices never line up into a buzz.
    std::array<float, 3> phases = {Uniform(rng, 0.0f, 1.0f), Uniform(rng, 0.0f, 1.0f), Uniform(rng, 0.0f, 1.0f)};
    Mono note(Frames(holdSeconds + release));
    float low = 0.0f;
    float lower = 0.0f;  // two poles: a gentle 12 dB slope
    std::size_t at = onset % cutoffs.size();  // where in the loop the note is
    for (std::size_t k = 0; k < note.size(); ++k) {
        const float a = cutoffs[at];
        if (++at == cutoffs.size()) at = 0;
        const float raw = Saw(phases[0], steps[0]) + Saw(phases[1], steps[1]) + kPadSubLevel * Sine(phases[2]);
        const float shaped = kPadLevel * Swell(Seconds(k), attack, holdSeconds, release) * raw;
        low += a * (shaped - low);
        lower += a * (low - lower);
        note[k] = lower;
        for (std::size_t p = 0; p < phases.size(); ++p) phases[p] = Advance(phases[p], steps[p]);
    }
    const auto [left, right] = PanGains(pan);
    AddLooped(mix.left, onset, note, left);
    AddLooped(mix.right, onset, note, right);
    AddLooped(send.left, onset, note, kPadSend * left);
    AddLooped(send.right, onset, note, kPadSend * right);
}

void AddBassNote(Stereo& mix, std::size_t onset, float holdSeconds, float hz) {
    Mono note(Frames(holdSeconds + kBassRelease));
    float phase = 0.0f;
    for (std::size_t k = 0; k < note.size(); ++k) {
        const float t = Seconds(k);
        const float pluck = kBassSustain + (1.0f - kBassSustain) * std::exp(-t / kBassDecayTau);
        const float tone = Sine(phase) + kBassSecond * Sine(Overtone(phase, 2)) + kBassThird * Sine(Overtone(phase, 3));
        note[k] = Swell(t, kBassAttack, holdSeconds, kBassRelease) * pluck * tone;
        phase = Advance(phase, hz / kRate);
    }
    LowPass(note, kBassToneHz);
    AddLooped(mix.left, onset, note, kBassLevel);
    AddLooped(mix.right, onset, note, kBassLevel);
}

void AddKick(Stereo& mix, std::size_t onset, float velocity) {
    Mono hit(Frames(kKickSeconds), 0.0f);
    AddThump(hit, 0.0f, kKick);
    FadeEdges(hit);
    AddLooped(mix.left, onset, hit, velocity);
    AddLooped(mix.right, onset, hit, velocity);
}

void AddBrush(Stereo& mix, Stereo& send, std::size_t onset, float velocity, std::uint64_t& rng) {
    Mono hit(Frames(kBrushSeconds), 0.0f);
    AddBurst(hit, 0.0f, kBrush, rng);
    AddThump(hit, 0.0f, kBrushTone);
    FadeEdges(hit);
    const auto [left, right] = PanGains(kBrushPan);
    AddLooped(mix.left, onset, hit, velocity * left);
    AddLooped(mix.right, onset, hit, velocity * right);
    AddLooped(send.left, onset, hit, kBrushSend * velocity * left);
    AddLooped(send.right, onset, hit, kBrushSend * velocity * right);
}

// A ping-pong echo round the loop: run twice, so the second lap starts with the echoes of the
// loop's end still ringing, as they would when the music comes round.
void AddLoopedEcho(Stereo& mix, const Stereo& send, float beatSeconds) {
    const std::size_t n = mix.frames();
    const std::size_t delayLeft = std::clamp<std::size_t>(Frames(kEchoLeftBeats * beatSeconds), 1, n);
    const std::size_t delayRight = std::clamp<std::size_t>(Frames(kEchoRightBeats * beatSeconds), 1, n);
    const float damp = OnePole(kEchoDampHz);
    Mono wetLeft(n, 0.0f);
    Mono wetRight(n, 0.0f);
    float left = 0.0f;
    float right = 0.0f;
    for (int lap = 0; lap < kLoopLaps; ++lap) {
        std::size_t fromLeft = n - delayLeft;  // the frames each side hears, a delay back round the loop
        std::size_t fromRight = n - delayRight;
        for (std::size_t i = 0; i < n; ++i) {
            left += damp * (send.left[fromLeft] + kEchoFeedback * wetRight[fromLeft] - left);
            right += damp * (send.right[fromRight] + kEchoFeedback * wetLeft[fromRight] - right);
            wetLeft[i] = left;
            wetRight[i] = right;
            if (++fromLeft == n) fromLeft = 0;
            if (++fromRight == n) fromRight = 0;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        mix.left[i] += kEchoReturn * wetLeft[i];
        mix.right[i] += kEchoReturn * wetRight[i];
    }
}

float Humanise(float velocity, std::uint64_t& rng) { return velocity * (1.0f + kVelocitySpread * Noise(rng)); }

Stereo MakeBaseMusic(std::size_t frames, int /*variant*/, std::uint64_t& rng) {
    Stereo mix(frames);
    if (frames == 0) return mix;
    Stereo send(frames);
    constexpr int kTotalBeats = kMusicBars * kBeatsPerBar;
    const float beatSeconds = Seconds(frames) / static_cast<float>(kTotalBeats);
    const auto frameAt = [frames](double beat) {
        return static_cast<std::size_t>(std::llround(beat / kTotalBeats * static_cast<double>(frames))) % frames;
    };

    const Mono cutoffs = PadCutoffs(frames);
    const float chordSeconds = static_cast<float>(kBarsPerChord * kBeatsPerBar) * beatSeconds;
    for (int chord = 0; chord < kMusicBars / kBarsPerChord; ++chord) {
        const Chord& harmony = kProgression[static_cast<std::size_t>(chord) % kProgression.size()];
        const int firstBar = chord * kBarsPerChord;
        for (std::size_t voice = 0; voice < harmony.pad.size(); ++voice) {
            AddPadNote(mix, send, cutoffs, frameAt(firstBar * kBeatsPerBar), chordSeconds, beatSeconds,
                       MidiToHz(harmony.pad[voice]), kPadPans[voice], rng);
        }
        for (int bar = firstBar; bar < firstBar + kBarsPerChord; ++bar) {
            const auto& notes = bar == firstBar + kBarsPerChord - 1 ? kBassTurnBar : kBassBar;
            for (const BassNote& note : notes) {
                AddBassNote(mix, frameAt(bar * kBeatsPerBar + note.beat), note.beats * beatSeconds,
                            MidiToHz(harmony.root + note.interval));
            }
        }
    }
    for (int bar = 0; bar < kMusicBars; ++bar) {
        const auto& brush = bar % kBarsPerChord == kBarsPerChord - 1 ? kBrushRollSteps : kBrushSteps;
        for (int step = 0; step < kStepsPerBar; ++step) {
            const double beat = bar * kBeatsPerBar + static_cast<double>(step) / kStepsPerBeat;
            const auto s = static_cast<std::size_t>(step);
            if (kKickSteps[s] > 0.0f) AddKick(mix, frameAt(beat), Humanise(kKickSteps[s], rng));
            if (brush[s] > 0.0f) AddBrush(mix, send, frameAt(beat), Humanise(brush[s], rng), rng);
        }
    }
    AddLoopedEcho(mix, send, beatSeconds);
    return mix;
}

// The clips the bank can make ------------------------------------------------------------------------

// The variation of a numbered clip (from 1); past the last they come round again.
template <class T, std::size_t N>
const T& Variation(const std::array<T, N>& variations, int variant) {
    return variations[static_cast<std::size_t>(variant - 1) % N];
}

Stereo MakeFootstepClip(std::size_t frames, int variant, std::uint64_t& rng) {
    return MakeFootstep(Variation(kFootsteps, variant), frames, rng);
}
Stereo MakeRifleShot(std::size_t frames, int variant, std::uint64_t& rng) {
    return MakeShot(kRifleShot, Variation(kShotVariations, variant), frames, rng);
}
Stereo MakeSmgShot(std::size_t frames, int variant, std::uint64_t& rng) {
    return MakeShot(kSmgShot, Variation(kShotVariations, variant), frames, rng);
}
Stereo MakeTurretShot(std::size_t frames, int variant, std::uint64_t& rng) {
    return MakeShot(kTurretShot, Variation(kShotVariations, variant), frames, rng);
}

struct Recipe {
    std::string_view family;
    bool numbered;  // named "family_N" with N from 1; the variations repeat past the last
    bool loops;     // music: no fades, its end runs into its start
    Stereo (*make)(std::size_t frames, int variant, std::uint64_t& rng);
};
constexpr std::array<Recipe, 6> kRecipes = {{
    {"button_click", false, false, MakeClick},
    {"footstep_dirt", true, false, MakeFootstepClip},
    {"rifle_shot", true, false, MakeRifleShot},
    {"smg_shot", true, false, MakeSmgShot},
    {"turret_shot", true, false, MakeTurretShot},
    {"bgm_base", false, true, MakeBaseMusic},
}};

struct Found {
    const Recipe* recipe;
    int variant;  // from 1
};

std::optional<Found> FindRecipe(std::string_view name) {
    for (const Recipe& recipe : kRecipes) {
        if (!recipe.numbered) {
            if (name == recipe.family) return Found{&recipe, 1};
            continue;
        }
        const std::size_t prefix = recipe.family.size() + 1;
        if (name.size() <= prefix || !name.starts_with(recipe.family) || name[recipe.family.size()] != '_') continue;
        const char* digits = name.data() + prefix;
        const char* end = name.data() + name.size();
        int variant = 0;
        const auto [stop, error] = std::from_chars(digits, end, variant);
        if (error == std::errc() && stop == end && variant >= 1) return Found{&recipe, variant};
    }
    return std::nullopt;
}

}  // namespace

SoundSynth::SoundSynth(std::uint64_t seed) : seed_(seed) {}

int SoundSynth::FrameCount(float seconds) {
    if (!(seconds > 0.0f)) return 0;
    return static_cast<int>(Frames(std::min(seconds, kLongestClipSeconds)));
}

std::vector<std::int16_t> SoundSynth::Render(std::string_view clip, float seconds) {
    const auto frames = static_cast<std::size_t>(FrameCount(seconds));
    std::uint64_t rng = ClipStream(seed_, clip);
    const std::optional<Found> found = FindRecipe(clip);
    if (!found) {
        if (std::find(reportedUnknown_.begin(), reportedUnknown_.end(), clip) == reportedUnknown_.end()) {
            reportedUnknown_.emplace_back(clip);
            engine::Log::Warning("sound: no sound is made for the clip \"" + std::string(clip) +
                                 "\"; it plays a short blip");
        }
        Stereo blip = MakeBlip(frames);
        FinishEffect(blip, kBlipPeakDbfs);
        return ToPcm(blip);
    }
    Stereo sound = found->recipe->make(frames, found->variant, rng);
    if (found->recipe->loops) {
        FinishLoop(sound);
    } else {
        FinishEffect(sound, kEffectPeakDbfs);
    }
    return ToPcm(sound);
}

}  // namespace platform
