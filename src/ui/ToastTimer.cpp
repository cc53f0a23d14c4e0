/*
 * Each enabling starts a routine that waits showSeconds, then deactivates its object.
 */
#include "ui/ToastTimer.h"

#include "engine/GameObject.h"

void ToastTimer::OnEnable() { StartRoutine(HideLater(showSeconds)); }

engine::Routine ToastTimer::HideLater(float seconds) {
    co_await engine::Wait(seconds);
    gameObject().SetActive(false);
}
