#pragma once
// The device the game runs on: its clocks (local time and UTC, both replaceable so tests and
// the headless runner control the date), battery level, platform, opening a web address,
// quitting and keeping the screen awake. The front end tells it what the real device reports.

#include <chrono>
#include <functional>
#include <string>

namespace engine {

enum class Platform { Desktop, Android };

class Device {
public:
    using UtcTime = std::chrono::sys_time<std::chrono::milliseconds>;
    using LocalTime = std::chrono::local_time<std::chrono::milliseconds>;

    Device();

    // The clocks. By default: the system clock, and local time from the system's zone.
    UtcTime UtcNow() const { return utcClock_(); }
    LocalTime LocalNow() const { return localClock_(); }
    void SetUtcClock(std::function<UtcTime()> clock) { utcClock_ = std::move(clock); }
    void SetLocalClock(std::function<LocalTime()> clock) { localClock_ = std::move(clock); }
    // Both clocks from one fixed instant, local = UTC + offset (tests and scripted runs).
    void SetFixedTime(UtcTime utc, std::chrono::minutes localOffset);
    // Moves fixed clocks set by SetFixedTime forward.
    void AdvanceFixedTime(std::chrono::milliseconds step);

    // 0 .. 1, or -1 when the device cannot tell (desktops).
    float batteryLevel() const { return batteryLevel_; }
    void SetBatteryLevel(float level) { batteryLevel_ = level; }

    Platform platform() const { return platform_; }
    void SetPlatform(Platform platform) { platform_ = platform; }

    // Opens a web address in the device's browser; the front end installs the opener.
    void OpenURL(const std::string& url);
    void SetUrlOpener(std::function<void(const std::string&)> opener) { urlOpener_ = std::move(opener); }
    const std::string& lastOpenedUrl() const { return lastOpenedUrl_; }

    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    void SetKeepScreenAwake(bool awake) { keepScreenAwake_ = awake; }
    bool keepScreenAwake() const { return keepScreenAwake_; }

private:
    std::function<UtcTime()> utcClock_;
    std::function<LocalTime()> localClock_;
    UtcTime fixedUtc_{};
    std::chrono::minutes fixedOffset_{0};
    bool fixed_ = false;
    float batteryLevel_ = -1.0f;
    Platform platform_ = Platform::Desktop;
    std::function<void(const std::string&)> urlOpener_;
    std::string lastOpenedUrl_;
    bool quitRequested_ = false;
    bool keepScreenAwake_ = false;
};

}  // namespace engine
