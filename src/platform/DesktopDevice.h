#pragma once
// Tells the engine's device what the desktop reports and does what the game asks of it:
// the battery level from SDL's power information (polled every few seconds; -1 where there is
// no battery), opening a web address in the browser, and keeping the screen awake while the
// game asks for it. Quitting is the window loop's business.

#include <cstdint>

namespace engine {
class Device;
}

namespace platform {

class DesktopDevice {
public:
    static constexpr std::uint64_t kBatteryPollMs = 5000;  // the level changes slowly

    // Installs the web-address opener on the device.
    explicit DesktopDevice(engine::Device& device);

    // Once a frame, before it runs: refreshes the battery and follows the keep-awake request.
    void Update(std::uint64_t nowMs);

    // SDL's power information as the engine reads it: 0..1, or -1 when unknown or plugged in
    // without a battery.
    static float BatteryLevel();

private:
    engine::Device* device_;
    std::uint64_t lastPoll_ = 0;
    bool polled_ = false;
    bool keptAwake_ = false;
};

}  // namespace platform
