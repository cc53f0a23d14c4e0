/*
 * Runs the idle countdown and the switch into and out of power saving. Held input makes Update
 * restart the CountStart routine; when that routine runs out it calls SaveModeOn, which starts the
 * clock routine and fades the screen in. SaveModeOff reverses this and begins a new countdown
 * unless `inLobby` is set. The flags `counting`, `saveMode` and `inLobby` tell Update when to
 * ignore input, and the two routine handles let a running routine be stopped before its successor
 * starts.
 */
#include "settings/SaveMode.h"

#include <chrono>
#include <string>

#include "core/NumberFormat.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "ui/GameSystem.h"
#include "ui/ScreenRefs.h"

namespace {

// Seconds between two steps of the countdown and between two clock updates.
constexpr float kTick = 1.0f;
constexpr glm::vec4 kWhite{1.0f};

// Screen parts that are not assigned are skipped, so the fades need no checks at the call sites.
void Fade(engine::Graphic* graphic, glm::vec4 to) {
    if (graphic != nullptr) engine::Scene::Current().tweens().ColorFade(*graphic, to, SaveMode::kFadeSeconds);
}

void SetCanvases(const std::vector<engine::Canvas*>& canvases, bool enabled) {
    for (engine::Canvas* canvas : canvases) screen::Switch(canvas, enabled);
}

void SetMainCamera(bool enabled) { screen::Switch(GameSystem::instance().mainCam, enabled); }

}  // namespace

SaveMode& SaveMode::instance() { return engine::Scene::Current().Instance<SaveMode>(); }

void SaveMode::Update() {
    // While `counting` is set the countdown was restarted less than a second ago: continued
    // input restarts it at most once a second.
    if (counting || saveMode || inLobby) return;
    if (!engine::Runtime::Get().input().anyHeld()) return;
    counting = true;
    RestartCountdown();
}

void SaveMode::TimeSet(float time) {
    SaverTime = time;
    // A running countdown holds its own copy of the old time, so it must be restarted for the new
    // one to count.
    if (!inLobby) RestartCountdown();
}

void SaveMode::TimeCountStart() {
    counting = true;
    RestartCountdown();
}

void SaveMode::TimeCountStop() {
    counting = false;
    StopRoutine(countStart);
}

void SaveMode::SaveModeOn() {
    // Without this, a countdown still running after a direct call would enter the mode a second
    // time.
    StopRoutine(countStart);
    StopRoutine(currentTimeCount);
    currentTimeCount = StartRoutine(CurrentTimeCount());
    screen::SetShown(saveModeUI, true);

    for (engine::Image* image : images) Fade(image, kWhite);
    Fade(background, background_OnColor);
    Fade(t_battery, time_OnColor);
    Fade(t_time, time_OnColor);
    // The game goes dark once the screen has faded in, so the player sees the change coming.
    auto switchOff = [this] {
        engine::Log::Info("절전 모드");
        saveMode = true;
        SetCanvases(m_Canvas, false);
        engine::Runtime::Get().SetListenerVolume(0.0f);
        SetMainCamera(false);
    };
    // The title's fade carries the callback that ends the transition. With no title there is no
    // fade to wait for, so the switch happens at once.
    if (t_title != nullptr) {
        scene().tweens().ColorFade(*t_title, onColor, kFadeSeconds, std::move(switchOff));
    } else {
        switchOff();
    }
}

void SaveMode::SaveModeOff() {
    engine::Log::Info("절전 모드 해제");
    // The game comes back before the fade-out begins, the reverse of SaveModeOn, which darkens it
    // last.
    saveMode = false;
    SetCanvases(m_Canvas, true);
    engine::Runtime::Get().SetListenerVolume(1.0f);
    SetMainCamera(true);

    for (engine::Image* image : images) Fade(image, offColor);
    Fade(background, background_OffColor);
    Fade(t_battery, time_OffColor);
    Fade(t_time, time_OffColor);
    engine::GameObject* shown = saveModeUI;
    auto hide = [shown] { screen::SetShown(shown, false); };
    if (t_title != nullptr) {
        scene().tweens().ColorFade(*t_title, offColor, kFadeSeconds, std::move(hide));
    } else {
        hide();
    }

    StopRoutine(currentTimeCount);
    // Back at the base no countdown may run: leaving the mode on the way home must not start one.
    if (!inLobby) RestartCountdown();
}

engine::Routine SaveMode::CountStart() {
    float count = SaverTime;
    // A time of 60 gives 60 waits of one second; zero or less enters the mode without waiting.
    while (count > 0.0f) {
        count -= 1.0f;
        co_await engine::Wait(kTick);
        // After the first second Update may restart the countdown again.
        counting = false;
    }
    SaveModeOn();
}

engine::Routine SaveMode::CurrentTimeCount() {
    while (true) {
        engine::Device& device = engine::Runtime::Get().device();
        if (t_battery != nullptr) {
            const float percent = device.batteryLevel() * 100.0f;
            t_battery->SetText(NumberFormat::General(percent) + "%");
        }
        if (t_time != nullptr) {
            const auto now = device.LocalNow();
            // Subtracting the start of the day leaves the time since midnight, which splits into
            // hours and minutes.
            const std::chrono::hh_mm_ss clock(now - std::chrono::floor<std::chrono::days>(now));
            t_time->SetText(NumberFormat::HoursMinutes(static_cast<int>(clock.hours().count()),
                                                      static_cast<int>(clock.minutes().count())));
        }
        // The loop has no end of its own: it runs until SaveModeOff or a new SaveModeOn stops it.
        co_await engine::Wait(kTick);
    }
}

void SaveMode::RestartCountdown() {
    // Stopping the old routine first keeps two countdowns from running side by side.
    StopRoutine(countStart);
    countStart = StartRoutine(CountStart());
}
