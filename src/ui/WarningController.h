#pragma once
// The alert popup: a message the player closes himself (advertisement unavailable, settings
// saved, a damaged save file put aside). It only shows the text.

#include <string>

#include "engine/Behaviour.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class WarningController : public engine::Behaviour {
public:
    static WarningController& instance();

    engine::GameObject* popup = nullptr;  // the popup panel; its close button hides it
    engine::Text* label = nullptr;

    void Alert(const std::string& text);
    void Close();
};
