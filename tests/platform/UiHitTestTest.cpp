#include <gtest/gtest.h>

#include <string>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "platform/UiHitTest.h"
#include "scenes/UiBuilder.h"

namespace {

constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec4 kOpaque{0.1f, 0.1f, 0.1f, 1.0f};
constexpr glm::vec4 kClear{0.1f, 0.1f, 0.1f, 0.0f};

// Three layers of the screen, bottom to top:
//   Base (0):  BaseButton, BaseUnderGreyed, BaseUnderPopup, BaseUnderTie
//   Hud (1):   Under, then the opaque Cover over its right end and the clear Glass over its
//              left end; Left with an icon inside; Greyed, which cannot be pressed; an opaque
//              Decal over BaseButton that lets presses through
//   TieA, TieB (2, created in that order): a button each at the same place
//   Popup (3): an opaque panel with PopupOk on it
class UiHitTestTest : public ::testing::Test {
protected:
    UiHitTestTest() {
        engine::GameObject& base = ui.Canvas("Base", 0);
        Button("BaseButton", base, {0.0f, -200.0f}, {100.0f, 60.0f});
        Button("BaseUnderGreyed", base, {400.0f, 0.0f}, {100.0f, 60.0f});
        Button("BaseUnderPopup", base, {0.0f, 250.0f}, {100.0f, 60.0f});
        Button("BaseUnderTie", base, {-400.0f, 250.0f}, {100.0f, 60.0f});

        hud = &ui.Canvas("Hud", 1);
        Button("Under", *hud, {0.0f, 0.0f}, {200.0f, 100.0f});
        ui.Panel("Cover", *hud, kCentre, {80.0f, 0.0f}, {100.0f, 100.0f}, kOpaque);
        ui.Panel("Glass", *hud, kCentre, {-80.0f, 0.0f}, {100.0f, 100.0f}, kClear);
        left = &Button("Left", *hud, {-400.0f, 0.0f}, {100.0f, 60.0f});
        ui.Panel("LeftIcon", *left, kCentre, {0.0f, 0.0f}, {40.0f, 40.0f}, kOpaque);
        greyed = &Button("Greyed", *hud, {400.0f, 0.0f}, {100.0f, 60.0f});
        greyed->GetComponent<engine::Button>()->SetInteractable(false);
        ui.Panel("Decal", *hud, kCentre, {0.0f, -200.0f}, {40.0f, 40.0f}, kOpaque)
            .GetComponent<engine::Image>()
            ->SetBlocksPresses(false);

        Button("TieA", ui.Canvas("TieA", 2), {-400.0f, 250.0f}, {80.0f, 80.0f});
        Button("TieB", ui.Canvas("TieB", 2), {-400.0f, 250.0f}, {80.0f, 80.0f});

        popup = &ui.Panel("Popup", ui.Canvas("Popup", 3), kCentre, {0.0f, 250.0f}, {300.0f, 100.0f}, kOpaque);
        Button("PopupOk", *popup, {100.0f, 0.0f}, {60.0f, 40.0f});
    }

    engine::GameObject& Button(const std::string& name, engine::GameObject& parent, glm::vec2 position, glm::vec2 size) {
        return ui.Button(name, parent, name, kCentre, position, size, [] {});
    }

    // The name of the element that decides a press at the point, "" for none.
    std::string Decider(glm::vec2 point) {
        const engine::GameObject* object = hits.TopmostAt(scene, point);
        return object != nullptr ? object->name() : "";
    }

    // The name of the button a press at the point reaches, "" for none.
    std::string At(glm::vec2 point) {
        engine::Button* button = hits.ButtonAt(scene, point);
        return button != nullptr ? button->gameObject().name() : "";
    }

    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("t");
    UiBuilder ui{scene};
    platform::UiHitTest hits;
    engine::GameObject* hud = nullptr;
    engine::GameObject* left = nullptr;
    engine::GameObject* greyed = nullptr;
    engine::GameObject* popup = nullptr;
};

struct Press {
    glm::vec2 point;
    const char* button;
    const char* why;
};

TEST_F(UiHitTestTest, ThePressGoesToTheTopmostButtonUnlessSomethingOpaqueIsOverIt) {
    const Press presses[] = {
        {{640.0f, 360.0f}, "Under", "a button with nothing over it"},
        {{700.0f, 360.0f}, "", "the opaque panel drawn after the button blocks it"},
        {{560.0f, 360.0f}, "Under", "a clear panel does not block"},
        {{240.0f, 360.0f}, "Left", "the button's own icon and caption are part of it"},
        {{1040.0f, 360.0f}, "", "a button that cannot react swallows the press"},
        {{640.0f, 160.0f}, "BaseButton", "a lower canvas gets presses nothing covers, the decal lets them through"},
        {{740.0f, 610.0f}, "PopupOk", "the popup's button"},
        {{600.0f, 610.0f}, "", "the popup's panel covers the base button under it"},
        {{240.0f, 610.0f}, "TieB", "of two canvases of one order, the one created last is on top"},
        {{20.0f, 20.0f}, "", "nothing there"},
        {{640.0f, -5.0f}, "", "below the screen"},
    };
    for (const Press& press : presses) EXPECT_EQ(At(press.point), press.button) << press.why;

    // What decides where no button is reached: the panel over it, or the button that cannot react.
    EXPECT_EQ(Decider({600.0f, 610.0f}), "Popup");
    EXPECT_EQ(Decider({1040.0f, 360.0f}), "Greyed");
    EXPECT_EQ(Decider({740.0f, 610.0f}), "PopupOk");
    EXPECT_EQ(Decider({20.0f, 20.0f}), "");
}

TEST_F(UiHitTestTest, HiddenAndSwitchedOffElementsLetPressesThrough) {
    popup->SetActive(false);
    EXPECT_EQ(At({600.0f, 610.0f}), "BaseUnderPopup");
    greyed->SetActive(false);
    EXPECT_EQ(At({1040.0f, 360.0f}), "BaseUnderGreyed");
    left->GetComponent<engine::Button>()->SetEnabled(false);
    EXPECT_EQ(At({240.0f, 360.0f}), "");
    hud->GetComponent<engine::Canvas>()->SetEnabled(false);
    EXPECT_EQ(At({700.0f, 360.0f}), "");
    EXPECT_EQ(At({1040.0f, 360.0f}), "BaseUnderGreyed");
}

}  // namespace
