/*
 * Feeds hand-made SDL events to the input pump and checks what the game sees of them. Handle turns
 * window or finger positions into logical screen positions and acts on buttons, text fields and
 * the back key straight away, while touches and the move stick are read after Apply. The pump also
 * keeps state between events, such as held keys, the pointer and the focused field, so the order
 * of the events in a test matters. The last test holds a key through a real battle to see the
 * player move.
 */
#include "platform/InputPump.h"

#include <gtest/gtest.h>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "scenes/UiBuilder.h"
#include "support/BattleHarness.h"
#include "support/WindowEvents.h"

namespace {

using platform::InputPump;
using platform::ScreenMapping;

// A 1280×1024 window: the picture is letterboxed with a 152-pixel bar above and below.
ScreenMapping TallWindow() {
    ScreenMapping mapping;
    // At the full width of 1280 the picture is 720 high, so the scale is 1 and the 304 spare rows
    // split into two bars of 152.
    mapping.viewport = platform::Viewport::Fit(1280, 1024, 1280, 720);
    // Window and drawable sizes are equal, so mouse positions need no pixel-density scaling.
    mapping.windowWidth = mapping.drawableWidth = 1280;
    mapping.windowHeight = mapping.drawableHeight = 1024;
    return mapping;
}

using testing_support::FingerEvent;
using testing_support::KeyEvent;
using testing_support::MouseButtonEvent;

// A scene with one 200×100 button at the centre of the screen.
class InputPumpTest : public ::testing::Test {
protected:
    InputPumpTest() {
        UiBuilder ui(scene);
        engine::GameObject& canvas = ui.Canvas("Canvas", 0);
        // The pointer is kept so that tests can compare it with what the pump reports as hovered
        // or pressed.
        button = ui.Button("Button", canvas, "확인", glm::vec2(0.5f), glm::vec2(0.0f), glm::vec2(200.0f, 100.0f),
                           [this] { ++clicks; })
                     .GetComponent<engine::Button>();
        scene.Begin();
    }

    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("test");
    engine::Button* button = nullptr;
    int clicks = 0;
    // Built from the runtime, so it must stay declared after it.
    InputPump pump{runtime};
};

TEST_F(InputPumpTest, APressAndAReleaseOnTheButtonClickItOnceWhereverTheWindowPutsThePicture) {
    const ScreenMapping mapping = TallWindow();
    // The button spans logical x 540..740, y 310..410: window y = 1024 - 152 - y.
    pump.Handle(MouseButtonEvent(true, 640, 512), mapping);
    EXPECT_EQ(clicks, 0);  // a press alone does nothing
    // The release is a few pixels away from the press but still inside the button: what counts is
    // the button, not the exact point.
    pump.Handle(MouseButtonEvent(false, 645, 515), mapping);
    EXPECT_EQ(clicks, 1);

    pump.Handle(MouseButtonEvent(true, 100, 512), mapping);  // outside
    pump.Handle(MouseButtonEvent(false, 100, 512), mapping);
    pump.Handle(MouseButtonEvent(true, 640, 512), mapping);  // slides off before the release
    // The button ends at x 740, so a release at 900 is off it and the press is dropped.
    pump.Handle(MouseButtonEvent(false, 900, 512), mapping);
    // Row 100 is above the picture, which begins at row 152; it would map to logical y 772, past
    // the top at 720.
    pump.Handle(MouseButtonEvent(true, 640, 100), mapping);  // in the bar above the picture
    pump.Handle(MouseButtonEvent(false, 640, 100), mapping);
    EXPECT_EQ(clicks, 1);
}

TEST_F(InputPumpTest, TheButtonLooksHoveredUnderTheMouseAndPressedWhileHeldOverIt) {
    const ScreenMapping mapping = TallWindow();
    // Reads both looks in one call, so each check also proves that a pressed button is not
    // reported as hovered too.
    const auto looks = [&] {
        const InputPump::PointerLooks now = pump.Looks();
        return std::make_pair(now.hovered, now.pressed);
    };
    using Looks = std::pair<const engine::Button*, const engine::Button*>;
    EXPECT_EQ(looks(), Looks(nullptr, nullptr)) << "the mouse has not come in";
    pump.Handle(testing_support::MouseMotionEvent(640, 512), mapping);
    EXPECT_EQ(looks(), Looks(button, nullptr));
    pump.Handle(MouseButtonEvent(true, 640, 512), mapping);
    EXPECT_EQ(looks(), Looks(nullptr, button));
    pump.Handle(testing_support::MouseMotionEvent(900, 512, SDL_BUTTON_LMASK), mapping);
    EXPECT_EQ(looks(), Looks(nullptr, nullptr)) << "slid off while held";
    pump.Handle(MouseButtonEvent(false, 900, 512), mapping);
    // Hovers the button again first, so that leaving the window has something to clear.
    pump.Handle(testing_support::MouseMotionEvent(640, 512), mapping);
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    pump.Handle(leave, mapping);
    EXPECT_EQ(looks(), Looks(nullptr, nullptr)) << "the mouse left the window";
    // Finger positions are fractions of the window, not pixels: (0.5, 0.5) is window (640, 512),
    // logical (640, 360), the button's centre.
    pump.Handle(FingerEvent(SDL_FINGERDOWN, 7, 0.5f, 0.5f), mapping);
    EXPECT_EQ(looks(), Looks(nullptr, button)) << "a finger held on it";
    // The mouse was released off the button and the finger is never lifted, so no press was
    // completed.
    EXPECT_EQ(clicks, 0);
}

TEST_F(InputPumpTest, ATapCountsOnceThoughSdlAlsoReportsItAsTheMouse) {
    const ScreenMapping mapping = TallWindow();
    pump.Handle(FingerEvent(SDL_FINGERDOWN, 7, 0.5f, 0.5f), mapping);
    // SDL sends a tap a second time as a mouse event marked SDL_TOUCH_MOUSEID. The pump has to
    // ignore that copy, or the tap would count twice and mouse button 0 would read as held.
    pump.Handle(MouseButtonEvent(true, 640, 512, SDL_TOUCH_MOUSEID), mapping);
    pump.Apply();
    ASSERT_EQ(runtime.input().touchCount(), 1);
    EXPECT_EQ(runtime.input().touches()[0].id, 7);
    EXPECT_EQ(runtime.input().touches()[0].position, glm::vec2(640.0f, 360.0f));
    EXPECT_FALSE(runtime.input().GetMouseButton(0));
    pump.Handle(FingerEvent(SDL_FINGERUP, 7, 0.5f, 0.5f), mapping);
    pump.Handle(MouseButtonEvent(false, 640, 512, SDL_TOUCH_MOUSEID), mapping);
    pump.Apply();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(runtime.input().touchCount(), 0);
}

TEST_F(InputPumpTest, WasdAndTheArrowsSteerTheMoveStickAndEscapeIsBack) {
    const ScreenMapping mapping = TallWindow();
    struct Case {
        SDL_Scancode key;
        glm::vec2 axes;  // horizontal (screen right), vertical (screen up)
    };
    for (const Case& c : {Case{SDL_SCANCODE_D, {1, 0}}, Case{SDL_SCANCODE_A, {-1, 0}}, Case{SDL_SCANCODE_W, {0, 1}},
                         Case{SDL_SCANCODE_S, {0, -1}}, Case{SDL_SCANCODE_RIGHT, {1, 0}}, Case{SDL_SCANCODE_UP, {0, 1}}}) {
        pump.Handle(KeyEvent(c.key, true), mapping);
        pump.Apply();
        EXPECT_EQ(runtime.input().JoystickHorizontal("Move"), c.axes.x) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(runtime.input().JoystickVertical("Move"), c.axes.y) << SDL_GetScancodeName(c.key);
        // Each key is let go before the next one, otherwise opposite or crossed keys would mix in
        // the following case.
        pump.Handle(KeyEvent(c.key, false), mapping);
        pump.Apply();
        EXPECT_EQ(runtime.input().JoystickHorizontal("Move"), 0.0f);
    }
    // A diagonal is no faster than a straight line.
    pump.Handle(KeyEvent(SDL_SCANCODE_W, true), mapping);
    pump.Handle(KeyEvent(SDL_SCANCODE_D, true), mapping);
    pump.Apply();
    // Two full axes together would have length √2, about 1.41; scaled back to length 1, each is
    // about 0.71.
    EXPECT_NEAR(glm::length(glm::vec2(runtime.input().JoystickHorizontal("Move"), runtime.input().JoystickVertical("Move"))),
                1.0f, 1e-6f);

    pump.Handle(KeyEvent(SDL_SCANCODE_ESCAPE, true), mapping);
    // Read without an Apply in between: the back key is visible as soon as its event is handled.
    EXPECT_TRUE(runtime.input().GetKeyDown(engine::Key::Back));
    pump.Handle(KeyEvent(SDL_SCANCODE_F11, true), mapping);
    // Taking the toggle also clears it, so one press of F11 switches the window once even if it is
    // asked for again.
    EXPECT_TRUE(pump.TakeFullscreenToggle());
    EXPECT_FALSE(pump.TakeFullscreenToggle());
}

TEST_F(InputPumpTest, ATextFieldTakesTypedTextWhileFocusedAndReturnEndsTheEdit) {
    UiBuilder ui(scene);
    // 200 below the centre puts the field at logical y 130..190, clear of the button, whose lower
    // edge is at 310. Its middle, y 160, is window row 1024 - 152 - 160 = 712.
    engine::GameObject& field = ui.Node("Field", *scene.Find("Canvas"), glm::vec2(0.5f), glm::vec2(0.0f, -200.0f),
                                        glm::vec2(300.0f, 60.0f));
    auto& input = field.AddComponent<engine::InputField>();
    std::string ended;
    input.SetOnEndEdit([&](const std::string& text) { ended = text; });
    const ScreenMapping mapping = TallWindow();

    const SDL_Event typed = testing_support::TextInputEvent("병사");
    pump.Handle(typed, mapping);
    // The same event is sent again once the field is focused, so focus alone makes the difference.
    EXPECT_EQ(input.text(), "");  // not focused yet

    pump.Handle(MouseButtonEvent(true, 640, 712), mapping);  // logical (640, 160)
    pump.Handle(MouseButtonEvent(false, 640, 712), mapping);
    EXPECT_EQ(pump.focusedField(), &input);
    pump.Handle(typed, mapping);
    // Each syllable takes three bytes in UTF-8, so a backspace must remove a whole character;
    // cutting one byte would leave broken text.
    pump.Handle(KeyEvent(SDL_SCANCODE_BACKSPACE, true), mapping);
    pump.Handle(KeyEvent(SDL_SCANCODE_BACKSPACE, false), mapping);
    EXPECT_EQ(input.text(), "병");
    // Return both reports the text to the end-of-edit callback and gives up the focus.
    pump.Handle(KeyEvent(SDL_SCANCODE_RETURN, true), mapping);
    EXPECT_EQ(ended, "병");
    EXPECT_EQ(pump.focusedField(), nullptr);

    // A field still focused when its scene is replaced (often by one at the same address) is
    // forgotten with it.
    pump.Handle(MouseButtonEvent(true, 640, 712), mapping);
    pump.Handle(MouseButtonEvent(false, 640, 712), mapping);
    ASSERT_EQ(pump.focusedField(), &input);
    // From here on the old scene's objects, including input and the fixture's button, must not be
    // used; the test only asks the pump for a null pointer.
    runtime.CreateScene("test").Begin();
    // Apply is where the pump gets to notice the new scene, so the focus is checked after it.
    pump.Apply();
    EXPECT_EQ(pump.focusedField(), nullptr);
}

TEST(InputPumpGameTest, HoldingDMovesThePlayerToTheRightOfTheScreen) {
    testing_support::BattleHarness game;
    game.EnterNormalBattle();
    InputPump pump(game.runtime());
    const glm::vec3 start = game.player().transform().position();
    // One key-down is enough for the whole walk, because the pump remembers the key as held until
    // a key-up arrives.
    pump.Handle(KeyEvent(SDL_SCANCODE_D, true), TallWindow());
    for (int i = 0; i < 60; ++i) {
        // Called before each frame so that the frame's game code finds the stick already set.
        pump.Apply();
        game.Frames(1);
    }
    // Screen right is +z on the battle field.
    EXPECT_GT(game.player().transform().position().z, start.z + 0.1f);
    // The small tolerance on x shows that the player went straight to the side rather than
    // drifting up or down the screen.
    EXPECT_NEAR(game.player().transform().position().x, start.x, 0.05f);
}

}  // namespace
