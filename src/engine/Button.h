#pragma once
// A pressable UI control with one click handler. The front end decides that a press landed on
// the button and calls Click(); the button decides whether it reacts: only while it is
// interactable, enabled and on an active object. It draws nothing and holds no press state.

#include <functional>

#include "engine/Component.h"

namespace engine {

class Button : public Cloneable<Button> {
public:
    bool interactable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }

    // Replaces the handler; an empty function removes it. A clone of a template copies the
    // handler as it is (what it captured is not remapped).
    void SetOnClick(std::function<void()> handler) { onClick_ = std::move(handler); }

    // Calls the handler when the button may react; true when it was called.
    bool Click();

private:
    std::function<void()> onClick_;
    bool interactable_ = true;
};

}  // namespace engine
