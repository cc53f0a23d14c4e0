#pragma once
// The game's source of chance. Integer draws take a range with an exclusive top (a roll of
// 0 to 100 inclusive is Range(0, 101)); float draws include both ends. Seedable for
// reproducible runs; tests queue the exact next draws with Script(), which are returned before
// the generator is asked again.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }

    void Seed(std::uint64_t seed);

    // minInclusive .. maxExclusive - 1; minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // minInclusive .. maxInclusive, both ends possible.
    float Range(float minInclusive, float maxInclusive);
    // 0 .. 1 inclusive.
    float Value() { return Range(0.0f, 1.0f); }

    // Queues results for the next draws, in order, whichever kind they are; a scripted value
    // outside the asked range is clamped into it.
    void Script(std::initializer_list<double> next);
    void ScriptValue(double next);
    int scriptedRemaining() const { return static_cast<int>(script_.size() - scriptHead_); }
    void ClearScript();

    // Number of draws made so far (scripted ones included).
    std::uint64_t drawCount() const { return draws_; }

private:
    std::uint64_t NextBits();
    bool TakeScripted(double& value);

    std::uint64_t state_[4] = {};
    std::vector<double> script_;
    std::size_t scriptHead_ = 0;
    std::uint64_t draws_ = 0;
};

}  // namespace engine
