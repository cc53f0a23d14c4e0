/*
 * Advances the clocks by one frame: a 0.5 s stall at scale 2 adds 0.1 s unscaled and 0.2 s of game
 * time.
 */
#include "engine/GameTime.h"

#include <algorithm>
#include <cmath>

namespace engine {

void GameTime::BeginFrame(float realSeconds) {
    // A single NaN would stay in the running sums for good.
    if (!std::isfinite(realSeconds) || realSeconds < 0.0f) realSeconds = 0.0f;
    unscaledDeltaTime_ = std::min(realSeconds, kMaxFrameTime);
    deltaTime_ = unscaledDeltaTime_ * timeScale_;
    time_ += static_cast<double>(deltaTime_);
    unscaledTime_ += static_cast<double>(unscaledDeltaTime_);
    fixedAccumulator_ += static_cast<double>(deltaTime_);
    ++frameCount_;
}

}  // namespace engine
