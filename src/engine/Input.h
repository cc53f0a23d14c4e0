#pragma once
// What the player is doing this frame: the virtual joystick axes by name ("Move"), keys held
// and pressed this frame (the back key is Key::Back), mouse buttons, touches, and the virtual
// buttons "Fire1" (left mouse button or left control) and "Fire2" (right mouse button or left
// alt). The front end or the headless bot writes into it before a frame; EndFrame() clears
// what only lasts one frame.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class Key {
    Back,  // Escape on the desktop, the back key on a phone
    Return,
    Space,
    Backspace,
    Tab,
    Up,
    Down,
    Left,
    Right,
    LeftControl,
    LeftAlt,
    LeftShift,
    A, D, S, W,
    Count
};

struct Touch {
    int id = 0;
    glm::vec2 position{0.0f};  // screen pixels, origin bottom left
};

class Input {
public:
    static constexpr int kMouseButtons = 3;

    // Joystick axes, each clamped to -1 .. 1. Unknown names read 0.
    void SetJoystick(std::string_view name, float horizontal, float vertical);
    float JoystickHorizontal(std::string_view name) const;
    float JoystickVertical(std::string_view name) const;
    // Both axes of one stick (x horizontal, y vertical) from a single look-up by name.
    glm::vec2 Joystick(std::string_view name) const;

    void SetKey(Key key, bool held);
    bool GetKey(Key key) const { return keys_[Index(key)].held; }
    bool GetKeyDown(Key key) const { return keys_[Index(key)].down; }

    void SetMouseButton(int button, bool held);
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    glm::vec2 mousePosition() const { return mousePosition_; }
    void SetMousePosition(glm::vec2 position) { mousePosition_ = position; }

    // Copies into the input's own list, which keeps its capacity, so a steady stream of touches
    // allocates nothing.
    void SetTouches(const std::vector<Touch>& touches) { touches_.assign(touches.begin(), touches.end()); }
    void ClearTouches() { touches_.clear(); }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const std::vector<Touch>& touches() const { return touches_; }

    // "Fire1" or "Fire2" went down this frame.
    bool GetButtonDown(std::string_view name) const;
    // Any key, mouse button or touch is held.
    bool anyHeld() const;

    // Text typed this frame (for the focused input field).
    void AddText(std::string_view utf8) { typedText_ += utf8; }
    const std::string& typedText() const { return typedText_; }

    void EndFrame();

private:
    struct KeyState {
        bool held = false;
        bool down = false;
    };
    struct Axis {
        std::string name;
        float horizontal = 0.0f;
        float vertical = 0.0f;
    };
    static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
    const Axis* FindAxis(std::string_view name) const;

    std::array<KeyState, static_cast<std::size_t>(Key::Count)> keys_{};
    std::array<KeyState, kMouseButtons> mouse_{};
    glm::vec2 mousePosition_{0.0f};
    std::vector<Touch> touches_;
    std::vector<Axis> axes_;
    std::string typedText_;
};

}  // namespace engine
