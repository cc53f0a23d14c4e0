#pragma once
// Runs the game without a window: fixed frame steps of 1/60 s for a number of frames or
// seconds of game time (or until stopped), then reports what happened as one JSON object.
// It drives the frames and reads results; the scene it runs is built elsewhere.

#include <atomic>
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

namespace engine {
class Runtime;
}
class AutoplayBot;

class HeadlessRunner {
public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    // With a bot the game is played; without one it idles.
    explicit HeadlessRunner(engine::Runtime& runtime, AutoplayBot* bot = nullptr) : runtime_(&runtime), bot_(bot) {}

    // Runs until the frame count or the game time is reached, the device asks to quit, or
    // `stop` becomes true. With neither limit it runs until stopped.
    void Run(std::optional<std::int64_t> frames, std::optional<double> seconds, const std::atomic<bool>& stop);

    std::int64_t framesRun() const { return frames_; }
    double secondsRun() const { return seconds_; }

    // frames, seconds, currencies (store key -> amount), the stage values, the experience and
    // level, the unspent stat points and every statistic's total (by name), read from the current
    // scene and the progress store; with a bot also its kills, boss kills and deaths.
    nlohmann::json Summary() const;

private:
    engine::Runtime* runtime_;
    AutoplayBot* bot_;
    std::int64_t frames_ = 0;
    double seconds_ = 0;
};
