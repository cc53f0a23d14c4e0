/*
 * Sums elapsed seconds on the moving thread and publishes them as whole milliseconds in an atomic,
 * from which readers on other threads derive UTC and local time.
 */
#include "engine/SteppedClock.h"

#include <cmath>

namespace engine {

namespace {
constexpr double kMillisPerSecond = 1000.0;
// Milliseconds: a sum of frame times a hair below a whole millisecond shows that millisecond.
constexpr double kRoundingSlack = 1e-6;
}  // namespace

SteppedClock::SteppedClock(Device::UtcTime start, std::chrono::minutes localOffset)
    : start_(start), localOffset_(localOffset) {}

Device::UtcTime SteppedClock::UtcNow() const {
    return start_ + std::chrono::milliseconds(elapsedMillis_.load(std::memory_order_acquire));
}

Device::LocalTime SteppedClock::LocalNow() const {
    return Device::LocalTime(UtcNow().time_since_epoch() + localOffset_);
}

void SteppedClock::Advance(double seconds) {
    // One NaN or infinite step would spoil the sum for good, and a negative one would turn time
    // back.
    if (!std::isfinite(seconds) || seconds <= 0.0) return;
    elapsedSeconds_ += seconds;
    const auto millis = static_cast<std::int64_t>(std::floor(elapsedSeconds_ * kMillisPerSecond + kRoundingSlack));
    // Pairs with the acquire load in UtcNow; readers never touch the plain double.
    elapsedMillis_.store(millis, std::memory_order_release);
}

void SteppedClock::Drive(Device& device) const {
    device.SetUtcClock([this] { return UtcNow(); });
    device.SetLocalClock([this] { return LocalNow(); });
}

}  // namespace engine
