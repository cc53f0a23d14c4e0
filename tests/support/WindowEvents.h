#pragma once
// What the front end's tests send through a window: SDL events made by hand (mouse, keys,
// fingers, the input method's text) and the settings of a hidden window without sound. Window
// coordinates run down from the top left, as SDL reports them.

#include <cstdio>

#include <SDL.h>

#include "platform/DesktopFrontEnd.h"

namespace testing_support {

inline platform::FrontEndSettings HiddenFrontEnd() {
    platform::FrontEndSettings settings;
    settings.window.hidden = true;
    settings.window.vsync = false;
    settings.sound = false;
    return settings;
}

// The left button pressed or released at a window point; `which` is SDL_TOUCH_MOUSEID for the
// copy SDL makes of a finger.
inline SDL_Event MouseButtonEvent(bool down, int x, int y, Uint32 which = 0) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.type = event.type;
    event.button.which = which;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// The mouse moved to a window point, with the buttons held (SDL_BUTTON_LMASK for a drag).
inline SDL_Event MouseMotionEvent(int x, int y, Uint32 buttons = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.state = buttons;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

inline SDL_Event KeyEvent(SDL_Scancode code, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.keysym.scancode = code;
    event.key.keysym.sym = SDL_GetKeyFromScancode(code);
    return event;
}

// A finger down, moved or up at a place given as fractions 0..1 of the window.
inline SDL_Event FingerEvent(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

// What the input method sends: the syllable being composed, then the finished text.
inline SDL_Event TextEditingEvent(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTEDITING;
    event.edit.type = SDL_TEXTEDITING;
    std::snprintf(event.edit.text, sizeof event.edit.text, "%s", utf8);
    return event;
}

inline SDL_Event TextInputEvent(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", utf8);
    return event;
}

}  // namespace testing_support
