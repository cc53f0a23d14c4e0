#pragma once
// A pressable UI control with one click handler. The front end decides that a press landed on
// the button and calls Click(); the button decides whether it reacts: only while it is
// interactable, enabled and on an active object. It draws nothing and holds no press state,
// but says how its own image is tinted in each state the front end shows it in (the pointer
// over it, pressed on it, or the button unable to react), as colours multiplied into the
// image's; the tint's alpha also dims the labels on the button.

#include <functional>

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace engine {

class Button : public Cloneable<Button> {
public:
    enum class State { Normal, Hovered, Pressed, Disabled };
    struct Tints {
        glm::vec4 normal{1.0f};
        glm::vec4 hovered{1.0f};
        glm::vec4 pressed{1.0f};
        glm::vec4 disabled{1.0f};
    };

    bool interactable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }

    // Replaces the handler; an empty function removes it. A clone of a template copies the
    // handler as it is (what it captured is not remapped).
    void SetOnClick(std::function<void()> handler) { onClick_ = std::move(handler); }

    // Calls the handler when the button may react; true when it was called.
    bool Click();

    const Tints& tints() const { return tints_; }
    void SetTints(const Tints& tints) { tints_ = tints; }
    // The tint of a state; a button that cannot react is shown disabled whatever the pointer does.
    glm::vec4 Tint(State pointerState) const;

private:
    std::function<void()> onClick_;
    bool interactable_ = true;
    Tints tints_;
};

}  // namespace engine
