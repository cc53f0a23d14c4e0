/*
 * Gives UTC and local time from the system or from a fixed time stepped by hand, and hands URLs to
 * an opener.
 */
#include "engine/Device.h"

#include <ctime>

#include "engine/Log.h"

namespace engine {

namespace {

Device::UtcTime SystemUtc() {
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

Device::LocalTime SystemLocal() {
    const Device::UtcTime utc = SystemUtc();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(utc);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    // Seconds east of UTC, daylight saving included: at 7200, 10:00 UTC becomes 12:00 local.
    const auto offset = std::chrono::seconds(parts.tm_gmtoff);
    return Device::LocalTime(utc.time_since_epoch() + std::chrono::duration_cast<std::chrono::milliseconds>(offset));
}

}  // namespace

Device::Device() : utcClock_(SystemUtc), localClock_(SystemLocal) {}

void Device::SetFixedTime(UtcTime utc, std::chrono::minutes localOffset) {
    fixedUtc_ = utc;
    fixedOffset_ = localOffset;
    fixed_ = true;
    // Both clocks read the fields through this object's address at each call, so AdvanceFixedTime
    // moves them together.
    utcClock_ = [this] { return fixedUtc_; };
    localClock_ = [this] { return LocalTime(fixedUtc_.time_since_epoch() + fixedOffset_); };
}

void Device::AdvanceFixedTime(std::chrono::milliseconds step) {
    if (fixed_) fixedUtc_ += step;
}

void Device::OpenURL(const std::string& url) {
    lastOpenedUrl_ = url;
    Log::Info("open " + url);
    // With no opener set, the URL is only kept and logged.
    if (urlOpener_) urlOpener_(url);
}

}  // namespace engine
