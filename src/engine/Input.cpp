/*
 * Stores the input state that the setters write and the getters read by name, key or button. Keys
 * and mouse buttons carry two flags: held follows the latest report, while down is raised by a
 * press and lasts until EndFrame, which therefore has to run after the frame's readers.
 */
#include "engine/Input.h"

#include <algorithm>

namespace engine {

void Input::SetJoystick(std::string_view name, float horizontal, float vertical) {
    horizontal = std::clamp(horizontal, -1.0f, 1.0f);
    vertical = std::clamp(vertical, -1.0f, 1.0f);
    for (Axis& axis : axes_) {
        if (axis.name == name) {
            axis.horizontal = horizontal;
            axis.vertical = vertical;
            return;
        }
    }
    // The first report for a name creates its axis; later ones overwrite it, so names stay unique.
    axes_.push_back(Axis{std::string(name), horizontal, vertical});
}

const Input::Axis* Input::FindAxis(std::string_view name) const {
    for (const Axis& axis : axes_) {
        if (axis.name == name) return &axis;
    }
    return nullptr;
}

float Input::JoystickHorizontal(std::string_view name) const {
    const Axis* axis = FindAxis(name);
    return axis != nullptr ? axis->horizontal : 0.0f;
}

float Input::JoystickVertical(std::string_view name) const {
    const Axis* axis = FindAxis(name);
    return axis != nullptr ? axis->vertical : 0.0f;
}

glm::vec2 Input::Joystick(std::string_view name) const {
    const Axis* axis = FindAxis(name);
    return axis != nullptr ? glm::vec2(axis->horizontal, axis->vertical) : glm::vec2(0.0f);
}

void Input::SetKey(Key key, bool held) {
    KeyState& state = keys_[Index(key)];
    // Only a change from released to held counts as a press. A tap that starts and ends within one
    // frame leaves down true and held false, so it is still seen.
    if (held && !state.held) state.down = true;
    state.held = held;
}

void Input::SetMouseButton(int button, bool held) {
    // Checked before the cast, which would turn -1 into a huge index.
    if (button < 0 || button >= kMouseButtons) return;
    KeyState& state = mouse_[static_cast<std::size_t>(button)];
    if (held && !state.held) state.down = true;
    state.held = held;
}

bool Input::GetMouseButton(int button) const {
    return button >= 0 && button < kMouseButtons && mouse_[static_cast<std::size_t>(button)].held;
}

bool Input::GetMouseButtonDown(int button) const {
    return button >= 0 && button < kMouseButtons && mouse_[static_cast<std::size_t>(button)].down;
}

bool Input::GetButtonDown(std::string_view name) const {
    if (name == "Fire1") return GetMouseButtonDown(0) || GetKeyDown(Key::LeftControl);
    if (name == "Fire2") return GetMouseButtonDown(1) || GetKeyDown(Key::LeftAlt);
    return false;
}

bool Input::anyHeld() const {
    if (!touches_.empty()) return true;
    for (const KeyState& key : keys_) {
        if (key.held) return true;
    }
    for (const KeyState& button : mouse_) {
        if (button.held) return true;
    }
    return false;
}

void Input::EndFrame() {
    // The held flags stay, so a key kept down over several frames does not count as pressed again.
    for (KeyState& key : keys_) key.down = false;
    for (KeyState& button : mouse_) button.down = false;
    typedText_.clear();
}

}  // namespace engine
