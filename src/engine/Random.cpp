/*
 * Draws ints and floats from a 256-bit state that four SplitMix outputs fill. Both Range overloads
 * count the draw, then take a queued value if there is one, and only otherwise advance the
 * generator, so scripted draws leave the seeded sequence where it was. Reseeding keeps the queue
 * and the draw count.
 */
#include "engine/Random.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// k must stay within 1 to 63: at 0 the right shift would be by 64, which is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::Seed(std::uint64_t seed) {
    std::uint64_t x = seed;
    // SplitMix moves x on and maps distinct inputs to distinct words, so even seed 0 cannot give
    // the all-zero state, from which the generator would never leave zero.
    for (auto& word : state_) word = SplitMix(x);
}

std::uint64_t Random::NextBits() {
    // xoshiro256**
    const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}

bool Random::TakeScripted(double& value) {
    if (scriptHead_ >= script_.size()) return false;
    value = script_[scriptHead_++];
    if (scriptHead_ == script_.size()) {
        script_.clear();
        scriptHead_ = 0;
    }
    return true;
}

int Random::Range(int minInclusive, int maxExclusive) {
    ++draws_;
    // An empty range counts as a draw but uses up neither a scripted value nor generator bits.
    if (maxExclusive <= minInclusive) return minInclusive;
    double scripted;
    if (TakeScripted(scripted)) {
        // For Range(0, 101), 250.7 becomes 100 and -0.5 becomes 0.
        const double clamped = std::clamp(std::floor(scripted), static_cast<double>(minInclusive),
                                          static_cast<double>(maxExclusive) - 1.0);
        return static_cast<int>(clamped);
    }
    // Widened first, since a range such as -2000000000 to 2000000000 overflows int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    // With span 6, the top four 64-bit values are redrawn.
    std::uint64_t bits;
    do {
        bits = NextBits();
    } while (bits >= limit);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(bits % span));
}

float Random::Range(float minInclusive, float maxInclusive) {
    ++draws_;
    double scripted;
    const float lo = std::min(minInclusive, maxInclusive);
    const float hi = std::max(minInclusive, maxInclusive);
    if (TakeScripted(scripted)) return std::clamp(static_cast<float>(scripted), lo, hi);
    // 24 random bits over [0, 2^24] inclusive so that both ends can come up.
    const std::uint64_t bits = NextBits() % ((1ull << 24) + 1);
    const float t = static_cast<float>(bits) / static_cast<float>(1u << 24);
    return lo + (hi - lo) * t;
}

void Random::Script(std::initializer_list<double> next) {
    for (double v : next) script_.push_back(v);
}

void Random::ScriptValue(double next) { script_.push_back(next); }

void Random::ClearScript() {
    script_.clear();
    scriptHead_ = 0;
}

}  // namespace engine
