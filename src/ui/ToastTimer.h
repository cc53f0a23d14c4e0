#pragma once
// Shows the object it sits on for a while each time the object is switched on, then hides it.
// The warning toast carries one, so switching the toast off and on starts its showing anew.

#include "engine/Behaviour.h"

class ToastTimer : public engine::Behaviour {
public:
    static constexpr float kShowSeconds = 1.5f;  // game seconds a toast stays up

    float showSeconds = kShowSeconds;

    void OnEnable() override;

private:
    engine::Routine HideLater(float seconds);
};
