// The gallery's reviewer: what it calls a fault in a frame of the interface, and what it lets be.

#include "platform/UiAudit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "platform/UiDrawList.h"
#include "scenes/UiBuilder.h"

namespace {

constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec4 kOpaque{0.1f, 0.1f, 0.1f, 1.0f};

// Members are built from top to bottom: scene comes out of runtime and ui is given scene, so
// runtime has to stay above both.
class UiAuditTest : public ::testing::Test {
protected:
    // The audit reads the captured list together with the scene, so the capture has to come before
    // Check; a fresh list holds no items to judge.
    std::vector<std::string> Faults() {
        scene.Begin();
        list.Capture(scene);
        return audit.Check(scene, list);
    }

    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("t");
    UiBuilder ui{scene};
    platform::UiDrawList list;
    platform::UiAudit audit;
};

TEST_F(UiAuditTest, NamesACutTextAnElementOffTheScreenAndAButtonPartlyCovered) {
    engine::GameObject& canvas = ui.Canvas("Canvas", 0);
    // Fits: two syllables of 24 points in a 200×40 box.
    ui.Label("Short", canvas, "확인", kCentre, glm::vec2(0.0f, 300.0f), glm::vec2(200.0f, 40.0f), 24);
    // Cannot fit even shrunk: forty syllables in a 100×30 box.
    ui.Label("Long", canvas, "가나다라마바사아자차카타파하가나다라마바사아자차카타파하가나다라마바사아자차카타", kCentre,
             glm::vec2(0.0f, 250.0f), glm::vec2(100.0f, 30.0f), 24);
    // Centred on the middle of the right screen edge, it spans x 1230 to 1330 on a screen 1280
    // wide, so half of it lies outside.
    ui.Panel("Overhang", canvas, glm::vec2(1.0f, 0.5f), glm::vec2(0.0f), glm::vec2(100.0f, 100.0f), kOpaque);
    ui.Button("HalfCovered", canvas, "반", kCentre, glm::vec2(-300.0f, 0.0f), glm::vec2(200.0f, 60.0f), [] {});
    // The button spans x 240 to 440 and this later, opaque panel 340 to 540, which leaves the
    // button's left half open.
    ui.Panel("HalfCover", canvas, kCentre, glm::vec2(-200.0f, 0.0f), glm::vec2(200.0f, 100.0f), kOpaque);
    ui.Button("Hidden", canvas, "숨김", kCentre, glm::vec2(300.0f, 0.0f), glm::vec2(100.0f, 40.0f), [] {});
    // Spans x 840 to 1040 over a button at 890 to 990. A button hidden completely is no fault, so
    // Hidden is absent from the expected list.
    ui.Panel("WholeCover", canvas, kCentre, glm::vec2(300.0f, 0.0f), glm::vec2(200.0f, 100.0f), kOpaque);

    const std::vector<std::string> faults = Faults();
    const std::vector<std::string> expected = {
        "cut: Long \"가나다라마바사아자차카타파하가나다라마바사아자차카타파하가나다라마바사아자차카타\"",
        "off the screen: Overhang",
        "covered: HalfCovered",
    };
    EXPECT_EQ(faults, expected);
}

TEST_F(UiAuditTest, RowsScrolledOutOfTheirWindowAreLeftAlone) {
    engine::GameObject& canvas = ui.Canvas("Canvas", 0);
    engine::GameObject& window = ui.Node("Window", canvas, kCentre, glm::vec2(0.0f), glm::vec2(300.0f, 100.0f));
    engine::GameObject& rows = ui.Node("Rows", window, glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -500.0f),
                                       glm::vec2(300.0f, 1000.0f));
    window.AddComponent<engine::ScrollView>().SetContent(*rows.GetComponent<engine::RectTransform>());
    for (int i = 0; i < 20; ++i) {
        // Row i is centred at y 385 - 50i. Rows 0 and 1 lie inside the window's 310 to 410, row 8
        // crosses the bottom of the screen and rows 9 to 19 are wholly below it, yet none may be
        // reported.
        ui.Button("Row" + std::to_string(i), rows, "줄", glm::vec2(0.5f, 1.0f), glm::vec2(0.0f, -25.0f - 50.0f * i),
                  glm::vec2(280.0f, 46.0f), [] {});
    }
    EXPECT_EQ(Faults(), std::vector<std::string>{});
}

}  // namespace
