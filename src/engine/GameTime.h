#pragma once
// The game's clock. Each frame advances it by the real frame time, clamped so a stall slows
// the game instead of piling up physics steps, and multiplied by the time scale; a time scale
// of 0 stops everything that waits game time. Inside a physics step deltaTime() reads the
// fixed step.

#include <cstdint>

namespace engine {

class GameTime {
public:
    static constexpr float kFixedStep = 0.02f;        // seconds of game time per physics step
    static constexpr float kMaxFrameTime = 0.1f;      // seconds; longer frames are clamped

    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }

    // Game seconds of this frame (or of this physics step, inside one).
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    // Game seconds since the runtime started.
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    std::uint64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    // Starts a frame of `realSeconds`: clamps, scales and advances the clock.
    void BeginFrame(float realSeconds);
    void SetInFixedStep(bool inside) { inFixedStep_ = inside; }

    // The accumulator of not yet simulated game time for physics steps.
    double& fixedAccumulator() { return fixedAccumulator_; }

private:
    float timeScale_ = 1.0f;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float fixedDeltaTime_ = kFixedStep;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    double fixedAccumulator_ = 0.0;
    std::uint64_t frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace engine
