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

}  // namespace engine
