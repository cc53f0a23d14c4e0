/*
 * Checks that a manually advanced clock supplies a device's UTC and local time, the local one
 * shifted by the offset given at construction. Time moves only through Advance, and the expected
 * values build on the earlier steps.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "engine/Device.h"
#include "engine/SteppedClock.h"

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

TEST(SteppedClockTest, DrivesTheDeviceClocksAndMovesOnlyByTheTimeItIsGiven) {
    // 2026-12-24 14:59:30 UTC, 23:59:30 in UTC+9.
    const engine::Device::UtcTime start = sys_days(2026y / 12 / 24) + 14h + 59min + 30s;
    engine::SteppedClock clock(start, 9h);
    engine::Device device;
    clock.Drive(device);
    EXPECT_EQ(device.UtcNow(), start);
    EXPECT_EQ(device.LocalNow(), local_days(2026y / 12 / 24) + 23h + 59min + 30s);

    // Sixty frames of 1/60 s (as the frame loop's floats) are one whole second, not 60 × 16 ms.
    for (int i = 0; i < 60; ++i) clock.Advance(static_cast<double>(1.0f / 60.0f));
    EXPECT_EQ(device.UtcNow(), start + 1s);

    clock.Advance(0.0);
    clock.Advance(-5.0);
    // NaN must be ignored just like zero and negative steps.
    clock.Advance(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(device.UtcNow(), start + 1s);

    clock.Advance(29.0);
    // 1 s + 29 s after 23:59:30 is local midnight, so the date rolls over while UTC reads 15:00 on
    // the 24th.
    EXPECT_EQ(device.LocalNow(), local_days(2026y / 12 / 25));
    EXPECT_EQ(clock.UtcNow(), sys_days(2026y / 12 / 24) + 15h);
}

}  // namespace
