#pragma once
// The warning toast: every refusal and most confirmations of the game show their text here.
// Each message restarts the toast's display, so a second refusal is seen even while the first
// is still up. It only shows; what is refused is the caller's business.

#include <string>

#include "engine/Behaviour.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class WarningManager : public engine::Behaviour {
public:
    static WarningManager& instance();

    engine::GameObject* toast = nullptr;  // the toast panel (it hides itself after a while)
    engine::Text* label = nullptr;        // its text

    void Warning(const std::string& text);
};
