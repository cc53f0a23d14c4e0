#pragma once
// A wall clock that starts at a chosen instant and moves only when it is told how much time has
// passed. A run given its own start time (a scripted run that must cross midnight) lets the
// device clocks and the embedded game service read it, and its frame loop moves it on by each
// frame's time. It may be read from any thread (the embedded service reads it on its worker);
// one thread moves it. It never reads the system clock and does not decide how fast it moves.

#include <atomic>
#include <chrono>
#include <cstdint>

#include "engine/Device.h"

namespace engine {

class SteppedClock {
public:
    // `start` is UTC; the local time it shows is UTC + `localOffset`.
    SteppedClock(Device::UtcTime start, std::chrono::minutes localOffset);
    SteppedClock(const SteppedClock&) = delete;
    SteppedClock& operator=(const SteppedClock&) = delete;

    Device::UtcTime UtcNow() const;
    Device::LocalTime LocalNow() const;
    std::chrono::minutes localOffset() const { return localOffset_; }

    // Moves the clock on by `seconds` (nothing unless finite and above 0). It shows whole
    // milliseconds, but sums the exact seconds, so 60 frames of 1/60 s make exactly one second.
    void Advance(double seconds);

    // Makes this clock the device's UTC and local clocks; it must outlive the device.
    void Drive(Device& device) const;

private:
    const Device::UtcTime start_;
    const std::chrono::minutes localOffset_;
    double elapsedSeconds_ = 0;  // the moving thread's alone
    std::atomic<std::int64_t> elapsedMillis_{0};
};

}  // namespace engine
