#pragma once
// Turns SDL's events into the engine's input before each frame: keys (Escape and a phone's back
// key are Key::Back), WASD and the arrows on the "Move" joystick, the mouse's buttons and
// position, fingers as touches (SDL's copies of one as the other are dropped, so a tap counts
// once), a drag on the on-screen stick, and clicks: a press and a release on the same button
// call it, topmost first. A click on a text field focuses it for typed text (Korean through the
// system's input method). Over a scroll view the wheel scrolls it and a press-drag moves its
// content with the pointer, unless something drawn over the view (a popup) is under the
// pointer; a drag that goes far enough is no click. It tells the front end which button the
// mouse is over and which one is held down, for their looks. It also notes what the window
// itself was asked: quit, fullscreen. Where a press lands is the interface's hit test's
// answer; it draws nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "engine/Input.h"
#include "platform/UiHitTest.h"
#include "platform/Viewport.h"

namespace engine {
class Button;
class InputField;
class Runtime;
class Scene;
class ScrollView;
class VirtualJoystick;
}  // namespace engine

namespace platform {

// How window coordinates reach the logical screen this frame.
struct ScreenMapping {
    Viewport viewport;
    int windowWidth = 1280;   // SDL's window coordinates (mouse events)
    int windowHeight = 720;
    int drawableWidth = 1280;  // pixels (the viewport's space)
    int drawableHeight = 720;

    // A point in window coordinates (origin top left) on the logical screen (origin bottom left).
    glm::vec2 FromWindow(glm::vec2 windowPoint) const;
    // Fingers come as fractions 0..1 of the window.
    glm::vec2 FromFinger(float x, float y) const;
    // A logical rectangle in window coordinates (for the input method's candidate box).
    SDL_Rect ToWindow(glm::vec2 logicalMin, glm::vec2 logicalMax) const;
};

class InputPump {
public:
    // Takes presses before the game does (an overlay in front of it): true when it used the
    // press or release at the logical point.
    using Overlay = std::function<bool(glm::vec2 logical, bool released)>;

    static constexpr float kWheelNotch = 40.0f;     // logical pixels a scroll view moves per notch of the wheel
    static constexpr float kDragThreshold = 8.0f;   // logical pixels a press moves before it is a drag, not a click

    explicit InputPump(engine::Runtime& runtime);

    void SetOverlay(Overlay overlay) { overlay_ = std::move(overlay); }
    // Off while a bot steers: the keys then leave the joystick to it.
    void SetDrivesJoystick(bool drives) { drivesJoystick_ = drives; }

    // Handles one event; the mapping is this frame's.
    void Handle(const SDL_Event& event, const ScreenMapping& mapping);
    // Writes what the events of this frame left held (joystick axes, touches) into the input.
    void Apply();

    bool quitRequested() const { return quit_; }
    // True once per press of F11.
    bool TakeFullscreenToggle();
    // The text the input method is composing for the focused field (shown, not yet typed).
    const std::string& composition() const { return composition_; }
    const engine::InputField* focusedField() const { return focused_; }

    // The buttons the player sees answering the pointer now: the one the mouse is over (none
    // while it is held down or outside the window) and the one held down while the pointer
    // holding it is still over it.
    struct PointerLooks {
        const engine::Button* hovered = nullptr;
        const engine::Button* pressed = nullptr;
    };
    PointerLooks Looks();

private:
    struct Pointer {
        SDL_FingerID id = 0;  // the mouse is pointer 0 with id -1
        glm::vec2 position{0.0f};
        engine::Button* pressed = nullptr;  // the button the press began on
        bool steering = false;              // the press began on the stick
        bool overlay = false;               // the overlay took the press
        engine::ScrollView* scrolling = nullptr;  // the scroll view the press drags
        glm::vec2 start{0.0f};                    // where the press began
    };

    void Press(SDL_FingerID id, glm::vec2 logical, const ScreenMapping& mapping);
    void Move(SDL_FingerID id, glm::vec2 logical);
    void Release(SDL_FingerID id, glm::vec2 logical);
    void Key(const SDL_KeyboardEvent& key);
    void FollowScene();
    engine::InputField* FieldAt(glm::vec2 logical) const;
    // The scroll view a wheel or a drag at the point moves: the active view whose window holds
    // the point (the one made last when they overlap) when what is drawn on top there is part
    // of it or the panel it lies on, not a popup over it.
    engine::ScrollView* ScrollViewAt(glm::vec2 logical);
    void Wheel(const SDL_MouseWheelEvent& wheel, const ScreenMapping& mapping);
    void Focus(engine::InputField* field, const ScreenMapping& mapping);
    glm::vec2 KeyAxes() const;
    Pointer* Find(SDL_FingerID id);

    engine::Runtime* runtime_;
    UiHitTest hits_;
    Overlay overlay_;
    bool drivesJoystick_ = true;
    std::uint64_t sceneSerial_ = 0;  // the scene the cached pointers below belong to
    engine::VirtualJoystick* stick_ = nullptr;
    engine::InputField* focused_ = nullptr;
    std::vector<Pointer> pointers_;
    // The touches handed to the engine each frame, kept so a held finger allocates nothing.
    std::vector<engine::Touch> touches_;
    std::string composition_;
    bool mouseInside_ = false;
    bool quit_ = false;
    bool fullscreenToggle_ = false;
    bool left_ = false, right_ = false, up_ = false, down_ = false;
};

}  // namespace platform
