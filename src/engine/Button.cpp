#include "engine/Button.h"

namespace engine {

bool Button::Click() {
    if (!interactable_ || !isActiveAndEnabled() || !onClick_) return false;
    // The handler may give this button a new handler (a popup reused for another question);
    // run a copy so the one running is not destroyed under it.
    const std::function<void()> handler = onClick_;
    handler();
    return true;
}

glm::vec4 Button::Tint(State pointerState) const {
    if (!interactable_ || !enabled()) return tints_.disabled;
    switch (pointerState) {
        case State::Hovered: return tints_.hovered;
        case State::Pressed: return tints_.pressed;
        case State::Disabled: return tints_.disabled;
        case State::Normal: break;
    }
    return tints_.normal;
}

}  // namespace engine
