/*
 * Translates SDL events into the engine's input and into presses on the scene's buttons, text
 * fields, scroll views and on-screen stick. Handle takes events one by one and keeps an entry in
 * pointers_ for each finger or mouse button held down; Apply then turns that state into the
 * touches and joystick the game reads. Positions pass through ScreenMapping first, so everything
 * past it works in logical pixels. The kept component pointers belong to one scene, which is why
 * FollowScene runs before they are used.
 */
#include "platform/InputPump.h"

#include <algorithm>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/VirtualJoystick.h"

namespace platform {

namespace {

// The mouse shares the pointer list with the fingers under this id, which Apply uses to keep it
// out of the touches.
constexpr SDL_FingerID kMouse = -1;

// The engine's key for an SDL key, or Key::Count for keys the game does not read.
engine::Key EngineKey(SDL_Scancode code, SDL_Keycode symbol) {
    // The back button is recognised by its symbol, before the scan codes are looked at.
    if (symbol == SDLK_AC_BACK) return engine::Key::Back;
    switch (code) {
        case SDL_SCANCODE_ESCAPE: return engine::Key::Back;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return engine::Key::Return;
        case SDL_SCANCODE_SPACE: return engine::Key::Space;
        case SDL_SCANCODE_BACKSPACE: return engine::Key::Backspace;
        case SDL_SCANCODE_TAB: return engine::Key::Tab;
        case SDL_SCANCODE_UP: return engine::Key::Up;
        case SDL_SCANCODE_DOWN: return engine::Key::Down;
        case SDL_SCANCODE_LEFT: return engine::Key::Left;
        case SDL_SCANCODE_RIGHT: return engine::Key::Right;
        case SDL_SCANCODE_LCTRL: return engine::Key::LeftControl;
        case SDL_SCANCODE_LALT: return engine::Key::LeftAlt;
        case SDL_SCANCODE_LSHIFT: return engine::Key::LeftShift;
        case SDL_SCANCODE_A: return engine::Key::A;
        case SDL_SCANCODE_D: return engine::Key::D;
        case SDL_SCANCODE_S: return engine::Key::S;
        case SDL_SCANCODE_W: return engine::Key::W;
        default: return engine::Key::Count;
    }
}

bool Usable(const engine::Component* component) { return component != nullptr && component->isActiveAndEnabled(); }

}  // namespace

glm::vec2 ScreenMapping::FromWindow(glm::vec2 windowPoint) const {
    // On high-density displays the drawable has more pixels than the window: 800 wide against 1600
    // gives 2, so x 100 becomes 200. An empty window falls back to 1 instead of dividing by zero.
    const float sx = windowWidth > 0 ? static_cast<float>(drawableWidth) / static_cast<float>(windowWidth) : 1.0f;
    const float sy = windowHeight > 0 ? static_cast<float>(drawableHeight) / static_cast<float>(windowHeight) : 1.0f;
    return viewport.ToLogical(glm::vec2(windowPoint.x * sx, windowPoint.y * sy), drawableHeight);
}

glm::vec2 ScreenMapping::FromFinger(float x, float y) const {
    // SDL gives finger positions as fractions of the window, so 0.5 across a 1280 wide window is
    // 640.
    return FromWindow(glm::vec2(x * static_cast<float>(windowWidth), y * static_cast<float>(windowHeight)));
}

SDL_Rect ScreenMapping::ToWindow(glm::vec2 logicalMin, glm::vec2 logicalMax) const {
    const float s = viewport.scale();
    const float sx = drawableWidth > 0 ? static_cast<float>(windowWidth) / static_cast<float>(drawableWidth) : 1.0f;
    const float sy = drawableHeight > 0 ? static_cast<float>(windowHeight) / static_cast<float>(drawableHeight) : 1.0f;
    const float left = (static_cast<float>(viewport.x) + logicalMin.x * s) * sx;
    // Logical y grows upwards and window y downwards, so the box's upper edge gives the top. With
    // a 720 high drawable, no offset and scale 1, a logical top of 700 lands at 20.
    const float top = (static_cast<float>(drawableHeight) - static_cast<float>(viewport.y) - logicalMax.y * s) * sy;
    SDL_Rect rect;
    rect.x = static_cast<int>(left);
    rect.y = static_cast<int>(top);
    rect.w = static_cast<int>((logicalMax.x - logicalMin.x) * s * sx);
    rect.h = static_cast<int>((logicalMax.y - logicalMin.y) * s * sy);
    return rect;
}

InputPump::InputPump(engine::Runtime& runtime) : runtime_(&runtime) {
    // Presses are read once each: mouse events stay mouse events and fingers stay fingers.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    pointers_.reserve(10);
}

void InputPump::FollowScene() {
    if (!runtime_->HasScene()) return;
    const engine::Scene& scene = runtime_->scene();
    // The serial, not the scene's address, tells scenes apart. While it is unchanged, the stick,
    // focus and pointers are kept.
    if (scene.serial() == sceneSerial_) return;
    // A new scene: whatever the old one's pointers named is gone.
    sceneSerial_ = scene.serial();
    stick_ = scene.FindComponent<engine::VirtualJoystick>();
    // Text input stops without EndEdit, since the field went with its scene and must not be
    // touched.
    if (focused_ != nullptr) SDL_StopTextInput();
    focused_ = nullptr;
    composition_.clear();
    pointers_.clear();
}

void InputPump::Handle(const SDL_Event& event, const ScreenMapping& mapping) {
    FollowScene();
    engine::Input& input = runtime_->input();
    switch (event.type) {
        case SDL_QUIT: quit_ = true; break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
            if (event.window.event == SDL_WINDOWEVENT_LEAVE) mouseInside_ = false;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: Key(event.key); break;
        case SDL_MOUSEMOTION:
            // Mouse events that SDL makes out of touches are skipped, or one finger would act
            // twice.
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            input.SetMousePosition(mapping.FromWindow({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}));
            mouseInside_ = true;
            Move(kMouse, input.mousePosition());
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            const glm::vec2 at = mapping.FromWindow({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
            // The position goes in before the button, so the input never holds a new press at an
            // old place.
            input.SetMousePosition(at);
            mouseInside_ = true;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // The engine counts left 0, right 1, middle 2, while SDL puts the middle button
            // second. Other buttons become -1 and are dropped; only the left one presses things in
            // the scene.
            const int button = event.button.button == SDL_BUTTON_LEFT    ? 0
                               : event.button.button == SDL_BUTTON_RIGHT ? 1
                               : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                          : -1;
            if (button >= 0) input.SetMouseButton(button, down);
            if (button == 0) {
                if (down) {
                    Press(kMouse, at, mapping);
                } else {
                    Release(kMouse, at);
                }
            }
            break;
        }
        case SDL_MOUSEWHEEL: Wheel(event.wheel, mapping); break;
        case SDL_FINGERDOWN:
            Press(event.tfinger.fingerId, mapping.FromFinger(event.tfinger.x, event.tfinger.y), mapping);
            break;
        case SDL_FINGERMOTION: Move(event.tfinger.fingerId, mapping.FromFinger(event.tfinger.x, event.tfinger.y)); break;
        case SDL_FINGERUP: Release(event.tfinger.fingerId, mapping.FromFinger(event.tfinger.x, event.tfinger.y)); break;
        // Text the input method has not committed yet. It is kept apart from the field until
        // SDL_TEXTINPUT delivers the final characters.
        case SDL_TEXTEDITING: composition_ = event.edit.text; break;
        case SDL_TEXTINPUT:
            composition_.clear();
            input.AddText(event.text.text);
            if (Usable(focused_)) focused_->AppendTyped(event.text.text);
            break;
        default: break;
    }
}

void InputPump::Key(const SDL_KeyboardEvent& key) {
    const bool down = key.type == SDL_KEYDOWN;
    // A held key sends repeats, and without this check F11 would keep asking for the switch.
    if (down && key.keysym.scancode == SDL_SCANCODE_F11 && key.repeat == 0) fullscreenToggle_ = true;
    switch (key.keysym.scancode) {
        case SDL_SCANCODE_A:
        case SDL_SCANCODE_LEFT: left_ = down; break;
        case SDL_SCANCODE_D:
        case SDL_SCANCODE_RIGHT: right_ = down; break;
        case SDL_SCANCODE_W:
        case SDL_SCANCODE_UP: up_ = down; break;
        case SDL_SCANCODE_S:
        case SDL_SCANCODE_DOWN: down_ = down; break;
        default: break;
    }
    if (Usable(focused_) && down) {
        // During a composition Backspace edits the uncommitted text, so the field's own characters
        // stay.
        if (key.keysym.scancode == SDL_SCANCODE_BACKSPACE && composition_.empty()) focused_->Backspace();
        if (key.keysym.scancode == SDL_SCANCODE_RETURN || key.keysym.scancode == SDL_SCANCODE_KP_ENTER) {
            engine::InputField* field = focused_;
            // Focus is dropped before EndEdit, so whatever the end of the edit sets off already
            // finds no focused field.
            focused_ = nullptr;
            SDL_StopTextInput();
            field->EndEdit();
        }
    }
    const engine::Key mapped = EngineKey(key.keysym.scancode, key.keysym.sym);
    if (mapped != engine::Key::Count) runtime_->input().SetKey(mapped, down);
}

// The result points into pointers_, so it holds only until an entry is added or erased.
InputPump::Pointer* InputPump::Find(SDL_FingerID id) {
    for (Pointer& pointer : pointers_) {
        if (pointer.id == id) return &pointer;
    }
    return nullptr;
}

void InputPump::Press(SDL_FingerID id, glm::vec2 logical, const ScreenMapping& mapping) {
    // A second press without a release closes the first one, keeping a single entry for each id.
    if (Find(id) != nullptr) Release(id, logical);
    Pointer pointer;
    pointer.id = id;
    pointer.position = logical;
    // The overlay is asked first. A press it takes is still recorded, so that its release goes
    // back to the overlay and Apply hides it from the game's touches.
    if (overlay_ && overlay_(logical, false)) {
        pointer.overlay = true;
        pointers_.push_back(pointer);
        return;
    }
    if (runtime_->HasScene()) pointer.pressed = hits_.ButtonAt(runtime_->scene(), logical);
    // A button wins over a field, and a field over the stick. A press that hits no field passes
    // null here, which takes the focus from the field that had it.
    engine::InputField* field = pointer.pressed == nullptr ? FieldAt(logical) : nullptr;
    if (field != focused_) Focus(field, mapping);
    if (pointer.pressed == nullptr && field == nullptr && Usable(stick_)) {
        const auto* rect = stick_->gameObject().GetComponent<engine::RectTransform>();
        pointer.steering = rect != nullptr && rect->screenRect().Contains(logical);
    }
    // A button inside a list gets both pressed and scrolling, so the press can still turn into a
    // drag.
    if (field == nullptr && !pointer.steering) pointer.scrolling = ScrollViewAt(logical);
    pointer.start = logical;
    pointers_.push_back(pointer);
}

void InputPump::Move(SDL_FingerID id, glm::vec2 logical) {
    Pointer* pointer = Find(id);
    if (pointer == nullptr) return;
    if (pointer->scrolling != nullptr) {
        // The content follows the pointer: dragging up brings later rows up into the window.
        pointer->scrolling->ScrollBy(logical.y - pointer->position.y);
        // The distance is taken from where the press began, so a slow drag counts too. Once past
        // the threshold the click is lost, even if the pointer comes back.
        if (glm::length(logical - pointer->start) > kDragThreshold) pointer->pressed = nullptr;
    }
    pointer->position = logical;
}

void InputPump::Wheel(const SDL_MouseWheelEvent& wheel, const ScreenMapping& mapping) {
    if (wheel.which == SDL_TOUCH_MOUSEID) return;
    const glm::vec2 at = mapping.FromWindow({static_cast<float>(wheel.mouseX), static_cast<float>(wheel.mouseY)});
    engine::ScrollView* view = ScrollViewAt(at);
    if (view == nullptr) return;
    // SDL marks reversed scrolling as flipped; negating y gives the same sign for the same turn of
    // the wheel.
    const float notches = static_cast<float>(wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y);
    // Turning the wheel up (away from the player) shows earlier rows.
    view->ScrollBy(-notches * kWheelNotch);
}

engine::ScrollView* InputPump::ScrollViewAt(glm::vec2 logical) {
    if (!runtime_->HasScene()) return nullptr;
    const engine::GameObject* top = hits_.TopmostAt(runtime_->scene(), logical);
    // Climbs the parents from the object itself, so an object also counts as within itself.
    const auto within = [](const engine::GameObject& object, const engine::GameObject& root) {
        for (const engine::Transform* up = &object.transform(); up != nullptr; up = up->parent()) {
            if (&up->gameObject() == &root) return true;
        }
        return false;
    };
    const auto& views = runtime_->scene().registry().scrollViews();
    // Goes backwards through the registry, so of two views that both qualify the later one
    // scrolls.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (!(*it)->isActiveAndEnabled()) continue;
        const engine::GameObject& viewObject = (*it)->gameObject();
        const auto* rect = viewObject.GetComponent<engine::RectTransform>();
        if (rect == nullptr || !rect->screenRect().Contains(logical)) continue;
        // What is on top there is the view's own (a row, the panel it lies on), not a popup over it.
        if (top == nullptr || within(*top, viewObject) || within(viewObject, *top)) return *it;
    }
    return nullptr;
}

void InputPump::Release(SDL_FingerID id, glm::vec2 logical) {
    Pointer* pointer = Find(id);
    if (pointer == nullptr) return;
    // Copied because the erase below invalidates the pointer. With the entry gone first, code run
    // by the click finds this pointer already up.
    const Pointer released = *pointer;
    pointers_.erase(pointers_.begin() + (pointer - pointers_.data()));
    if (released.overlay) {
        if (overlay_) overlay_(logical, true);
        return;
    }
    // Letting go centres the stick again, as Apply only moves it while a pointer steers.
    if (released.steering && stick_ != nullptr) stick_->SetDeflection(glm::vec2(0.0f));
    // A click is a press and a release on the same button; sliding off cancels it.
    if (released.pressed != nullptr && runtime_->HasScene() &&
        hits_.ButtonAt(runtime_->scene(), logical) == released.pressed) {
        released.pressed->Click();
    }
}

engine::InputField* InputPump::FieldAt(glm::vec2 logical) const {
    if (!runtime_->HasScene()) return nullptr;
    return runtime_->scene().FindComponent<engine::InputField>([logical](const engine::InputField& field) {
        if (!field.isActiveAndEnabled()) return false;
        const auto* rect = field.gameObject().GetComponent<engine::RectTransform>();
        return rect != nullptr && rect->screenRect().Contains(logical);
    });
}

void InputPump::Focus(engine::InputField* field, const ScreenMapping& mapping) {
    // Leaving a field ends its edit, as confirming it does.
    if (engine::InputField* left = focused_) {
        focused_ = nullptr;
        // A field that was disabled in the meantime loses the focus without its edit being ended.
        if (Usable(left)) left->EndEdit();
    }
    composition_.clear();
    focused_ = field;
    if (field == nullptr) {
        SDL_StopTextInput();
        return;
    }
    if (const auto* rect = field->gameObject().GetComponent<engine::RectTransform>()) {
        const engine::RectTransform::Rect box = rect->screenRect();
        SDL_Rect windowRect = mapping.ToWindow(box.min, box.max);
        // Tells SDL where the text is being typed, so the input method can place its candidate
        // list beside the field.
        SDL_SetTextInputRect(&windowRect);
    }
    SDL_StartTextInput();
}

// A button looks pressed only while its pointer is still over it; sliding off clears the look and
// sliding back restores it. The first such pointer decides. Hover needs the mouse inside the
// window with its left button up.
InputPump::PointerLooks InputPump::Looks() {
    FollowScene();
    PointerLooks looks;
    if (!runtime_->HasScene()) return looks;
    const engine::Scene& scene = runtime_->scene();
    bool mouseDown = false;
    for (const Pointer& pointer : pointers_) {
        mouseDown = mouseDown || pointer.id == kMouse;
        if (pointer.pressed != nullptr && looks.pressed == nullptr &&
            hits_.ButtonAt(scene, pointer.position) == pointer.pressed) {
            looks.pressed = pointer.pressed;
        }
    }
    if (mouseInside_ && !mouseDown) looks.hovered = hits_.ButtonAt(scene, runtime_->input().mousePosition());
    return looks;
}

// Reading clears the request, so one key press is reported once.
bool InputPump::TakeFullscreenToggle() {
    const bool toggle = fullscreenToggle_;
    fullscreenToggle_ = false;
    return toggle;
}

glm::vec2 InputPump::KeyAxes() const {
    // Opposite keys cancel to 0. Up with right gives (1, 1), of length about 1.41, which is scaled
    // to about (0.71, 0.71).
    glm::vec2 axes(static_cast<float>(right_) - static_cast<float>(left_), static_cast<float>(up_) - static_cast<float>(down_));
    const float length = glm::length(axes);
    return length > 1.0f ? axes / length : axes;  // a diagonal is as fast as a straight line
}

void InputPump::Apply() {
    FollowScene();
    engine::Input& input = runtime_->input();
    touches_.clear();
    for (const Pointer& pointer : pointers_) {
        if (pointer.id != kMouse && !pointer.overlay) {
            touches_.push_back(engine::Touch{static_cast<int>(pointer.id), pointer.position});
        }
    }
    // An empty list is sent only while the input still holds touches, which is how the last lifted
    // finger gets cleared.
    if (touches_.size() != input.touches().size() || !touches_.empty()) input.SetTouches(touches_);
    // With steering off the touches above are still delivered, but the joystick is left alone for
    // whoever else sets it.
    if (!drivesJoystick_) return;

    glm::vec2 axes = KeyAxes();
    if (Usable(stick_)) {
        for (const Pointer& pointer : pointers_) {
            if (!pointer.steering) continue;
            const auto* rect = stick_->gameObject().GetComponent<engine::RectTransform>();
            if (rect == nullptr) break;
            const engine::RectTransform::Rect box = rect->screenRect();
            const glm::vec2 half = box.size() * 0.5f;
            // Scales the distance from the centre by half the box: 50 right in a 200 wide box
            // gives 0.5. The minimum of 1 prevents dividing by zero, and offsets longer than 1 are
            // cut back to the rim.
            glm::vec2 offset = (pointer.position - box.center()) / glm::max(half, glm::vec2(1.0f));
            if (glm::length(offset) > 1.0f) offset = glm::normalize(offset);
            stick_->SetDeflection(offset);
            // The keys win when both steer.
            if (axes == glm::vec2(0.0f)) axes = offset;
            // Only the first steering pointer counts; a second finger on the stick is ignored.
            break;
        }
    }
    // Zero axes are sent as well, so the player stops once keys and stick are released. Without a
    // stick in the scene the keys still drive the "Move" axis.
    input.SetJoystick(stick_ != nullptr ? stick_->axis() : std::string("Move"), axes.x, axes.y);
}

}  // namespace platform
