#pragma once
// Writes through the screen references the scene sets, which the data allows to be none: a
// label's text, an object shown or hidden, a component switched on or off. A missing reference
// is skipped, so a screen built without one of its parts still works.

#include <string_view>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Text.h"

namespace screen {

inline void SetText(engine::Text* label, std::string_view text) {
    if (label != nullptr) label->SetText(text);
}

inline void SetShown(engine::GameObject* object, bool shown) {
    if (object != nullptr) object->SetActive(shown);
}

inline void Switch(engine::Component* component, bool enabled) {
    if (component != nullptr) component->SetEnabled(enabled);
}

}  // namespace screen
