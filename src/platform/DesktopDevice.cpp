/*
 * Links the engine's device to SDL: the constructor installs the URL opener, and Update pushes the
 * battery level in and carries the keep-awake wish out.
 */
#include "platform/DesktopDevice.h"

#include <string>

#include <SDL.h>

#include "engine/Device.h"
#include "engine/Log.h"

namespace platform {

DesktopDevice::DesktopDevice(engine::Device& device) : device_(&device) {
    device.SetUrlOpener([](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) != 0) engine::Log::Warning("the browser cannot open " + url + ": " + SDL_GetError());
    });
    // SDL keeps the screen awake by default; the game decides.
    SDL_EnableScreenSaver();
}

float DesktopDevice::BatteryLevel() {
    int percent = -1;
    const SDL_PowerState state = SDL_GetPowerInfo(nullptr, &percent);
    if (state == SDL_POWERSTATE_UNKNOWN || state == SDL_POWERSTATE_NO_BATTERY || percent < 0) return -1.0f;
    return static_cast<float>(percent) / 100.0f;
}

void DesktopDevice::Update(std::uint64_t nowMs) {
    // polled_ makes the first call read the battery at once, whatever the clock says; later reads
    // wait for the interval.
    if (!polled_ || nowMs - lastPoll_ >= kBatteryPollMs) {
        device_->SetBatteryLevel(BatteryLevel());
        lastPoll_ = nowMs;
        polled_ = true;
    }
    const bool awake = device_->keepScreenAwake();
    // SDL is called only on a change. keptAwake_ starts false, which matches the screen saver
    // enabled in the constructor.
    if (awake != keptAwake_) {
        if (awake) {
            SDL_DisableScreenSaver();
        } else {
            SDL_EnableScreenSaver();
        }
        keptAwake_ = awake;
    }
}

}  // namespace platform
