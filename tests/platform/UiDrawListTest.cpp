/*
 * Builds small interfaces and checks which items a capture lists, in what order and with what
 * colours. Each test sets up canvases through the builder, captures the scene, and then compares
 * the text dump or reads layers and items by index. Items lie in one flat list, and a layer marks
 * its share with a first index and a count. A change to the scene or to the pointer's looks shows
 * up only after the next capture, so each check follows a fresh one.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/FloatingText.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "platform/UiDrawList.h"
#include "scenes/UiBuilder.h"

namespace {

constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kBottomLeft{0.0f, 0.0f};
constexpr glm::vec2 kTopRight{1.0f, 1.0f};
constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr glm::vec4 kBlue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};

// The scene belongs to runtime and ui writes into the scene, so the order of these members is also
// the order they must be built in. The list outlives single captures and keeps the pointer's looks
// between them.
class UiDrawListTest : public ::testing::Test {
protected:
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("t");
    UiBuilder ui{scene};
    platform::UiDrawList list;
};

TEST_F(UiDrawListTest, CanvasesBySortOrderThenCreationAndElementsDepthFirst) {
    // Created out of drawing order on purpose: Low has the smallest order and goes first, while
    // Top and Tie share order 5, so Top's earlier creation decides.
    engine::GameObject& top = ui.Canvas("Top", 5);
    engine::GameObject& low = ui.Canvas("Low", 0);
    engine::GameObject& tie = ui.Canvas("Tie", 5);
    engine::GameObject& both = ui.Panel("TopPanel", top, kCentre, glm::vec2(0.0f), glm::vec2(100.0f, 50.0f), kRed);
    // A text on the same object as an image is listed right after that image. Colour and alignment
    // are not set here, so the dump shows the defaults, white and upper-left.
    auto& ownLabel = both.AddComponent<engine::Text>();
    ownLabel.SetText("위");
    ownLabel.SetFontStyle(engine::Text::FontStyle::Bold);
    ownLabel.SetFontSize(22);
    engine::GameObject& back = ui.Panel("Back", low, kBottomLeft, glm::vec2(60.0f, 30.0f), glm::vec2(120.0f, 60.0f), kGrey);
    // Anchors are taken from the parent's box: Back covers (0,0) to (120,60), its centre is
    // (60,30), and a 20×20 child there covers (50,20) to (70,40).
    engine::GameObject& inner = ui.Panel("Inner", back, kCentre, glm::vec2(0.0f), glm::vec2(20.0f, 20.0f), kGreen);
    ui.Label("InnerLabel", inner, "안", kCentre, glm::vec2(0.0f), glm::vec2(20.0f, 20.0f), 12);
    // Comes after InnerLabel in the dump, because Inner's whole subtree is walked before Back's
    // next child.
    ui.Label("BackLabel", back, "뒤", kCentre, glm::vec2(0.0f), glm::vec2(120.0f, 60.0f), 20);
    ui.Panel("Second", low, kTopRight, glm::vec2(-50.0f, -25.0f), glm::vec2(100.0f, 50.0f), kBlue);
    ui.Panel("TiePanel", tie, kCentre, glm::vec2(0.0f), glm::vec2(10.0f, 10.0f), kGreen);

    list.Capture(scene);
    // The layer for damage numbers is listed even when there are none, and here it carries the
    // lowest canvas order, 0.
    EXPECT_EQ(list.Dump(),
              "layer damage numbers order=0\n"
              "layer Low order=0\n"
              "  image Back (0,0)-(120,60) rgba=0.50,0.50,0.50,1.00\n"
              "  image Inner (50,20)-(70,40) rgba=0.00,1.00,0.00,1.00\n"
              "  text InnerLabel (50,20)-(70,40) rgba=0.95,0.96,0.98,1.00 size=12 normal middle-center \"안\"\n"
              "  text BackLabel (0,0)-(120,60) rgba=0.95,0.96,0.98,1.00 size=20 normal middle-center \"뒤\"\n"
              "  image Second (1180,670)-(1280,720) rgba=0.00,0.00,1.00,1.00\n"
              "layer Top order=5\n"
              "  image TopPanel (590,335)-(690,385) rgba=1.00,0.00,0.00,1.00\n"
              "  text TopPanel (590,335)-(690,385) rgba=1.00,1.00,1.00,1.00 size=22 bold upper-left \"위\"\n"
              "layer Tie order=5\n"
              "  image TiePanel (635,355)-(645,365) rgba=0.00,1.00,0.00,1.00\n");

    // A new sort order moves the whole canvas; reordering siblings reorders the items.
    low.GetComponent<engine::Canvas>()->SetSortOrder(9);
    // Back moves behind Second among Low's children, and its subtree moves with it.
    back.transform().SetAsLastSibling();
    list.Capture(scene);
    // Three canvases and the damage numbers. The count is asserted because the lines below index
    // up to layer 3.
    ASSERT_EQ(list.layerCount(), 4);
    EXPECT_EQ(list.layer(0).name, "damage numbers");
    EXPECT_EQ(list.layer(1).name, "Top");
    EXPECT_EQ(list.layer(3).name, "Low");
    // The layer's first is an index into the whole list, so the layer's second item is at first +
    // 1.
    EXPECT_EQ(list[list.layer(3).first].name, "Second");
    EXPECT_EQ(list[list.layer(3).first + 1].name, "Back");
}

TEST_F(UiDrawListTest, HiddenSubtreesAndInvisibleElementsAreLeftOut) {
    engine::GameObject& canvas = ui.Canvas("Low", 0);
    ui.Panel("Shown", canvas, kCentre, glm::vec2(0.0f), glm::vec2(10.0f), kRed);
    engine::GameObject& hidden = ui.Panel("HiddenParent", canvas, kCentre, glm::vec2(0.0f), glm::vec2(10.0f), kRed);
    ui.Label("HiddenChild", hidden, "숨김", kCentre, glm::vec2(0.0f), glm::vec2(10.0f), 12);
    // Switching an object off removes its children too, so neither HiddenParent nor HiddenChild is
    // listed.
    hidden.SetActive(false);
    // Zero alpha drops only the element itself; the label under it is still listed, unlike a child
    // of an inactive object.
    engine::GameObject& clear = ui.Panel("Clear", canvas, kCentre, glm::vec2(0.0f), glm::vec2(10.0f), glm::vec4(1.0f, 1.0f, 1.0f, 0.0f));
    ui.Label("ClearLabel", clear, "보임", kCentre, glm::vec2(0.0f), glm::vec2(10.0f), 12);
    ui.Label("Empty", canvas, "", kCentre, glm::vec2(0.0f), glm::vec2(10.0f), 12);
    ui.Label("Faded", canvas, "흐림", kCentre, glm::vec2(0.0f), glm::vec2(10.0f), 12).SetColor(glm::vec4(1.0f, 1.0f, 1.0f, 0.0f));
    ui.Panel("Off", canvas, kCentre, glm::vec2(0.0f), glm::vec2(10.0f), kRed).GetComponent<engine::Image>()->SetEnabled(false);
    engine::GameObject& disabled = ui.Canvas("Disabled", 3);
    ui.Panel("InDisabled", disabled, kCentre, glm::vec2(0.0f), glm::vec2(10.0f), kRed);
    // A disabled canvas loses its layer line as well as its items, just as an inactive one does.
    disabled.GetComponent<engine::Canvas>()->SetEnabled(false);
    engine::GameObject& inactive = ui.Canvas("Inactive", 4);
    ui.Panel("InInactive", inactive, kCentre, glm::vec2(0.0f), glm::vec2(10.0f), kRed);
    inactive.SetActive(false);

    const std::string expected =
        "layer damage numbers order=0\n"
        "layer Low order=0\n"
        "  image Shown (635,355)-(645,365) rgba=1.00,0.00,0.00,1.00\n"
        "  text ClearLabel (635,355)-(645,365) rgba=0.95,0.96,0.98,1.00 size=12 normal middle-center \"보임\"\n";
    list.Capture(scene);
    EXPECT_EQ(list.Dump(), expected);
    // Capturing again replaces the frame instead of adding to it.
    list.Capture(scene);
    EXPECT_EQ(list.Dump(), expected);

    hidden.SetActive(true);
    list.Capture(scene);
    // Shown, HiddenParent, HiddenChild and ClearLabel: the restored pair returns to its old place
    // between the other two.
    EXPECT_EQ(list.size(), 4);
    EXPECT_EQ(list[1].name, "HiddenParent");
    EXPECT_EQ(list[2].name, "HiddenChild");
}

TEST_F(UiDrawListTest, AButtonShowsThePointersStateAndGreysWithItsCaptionWhenItCannotReact) {
    engine::GameObject& canvas = ui.Canvas("Hud", 0);
    engine::GameObject& ok = ui.Button("Ok", canvas, "확인", kCentre, glm::vec2(0.0f), glm::vec2(100.0f, 50.0f), [] {});
    auto& button = *ok.GetComponent<engine::Button>();
    // In order: normal, hovered, pressed, disabled. The tint multiplies the image's colour, so a
    // red of 0.4 becomes 0.8 when hovered and 0.2 when pressed.
    button.SetTints({glm::vec4(1.0f), glm::vec4(2.0f, 2.0f, 2.0f, 1.0f), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f),
                     glm::vec4(0.5f, 0.5f, 0.5f, 0.4f)});
    ok.GetComponent<engine::Image>()->SetColor(glm::vec4(0.4f, 0.2f, 0.1f, 1.0f));
    // Captures anew on each call, so it reports whatever state was set just before. The image
    // comes first and the caption, its child, second.
    const auto colours = [&] {
        list.Capture(scene);
        EXPECT_EQ(list.size(), 2);  // the button's image and its caption
        return std::make_pair(list[0].color, list[1].color);
    };
    const glm::vec4 caption = UiTheme::kTextColor;
    EXPECT_EQ(colours(), std::make_pair(glm::vec4(0.4f, 0.2f, 0.1f, 1.0f), caption));
    list.SetPointerLooks(&button, nullptr);
    EXPECT_EQ(colours(), std::make_pair(glm::vec4(0.8f, 0.4f, 0.2f, 1.0f), caption)) << "hovered";
    // The first argument is the hovered button, the second the pressed one; when both name the
    // same button, pressed wins.
    list.SetPointerLooks(&button, &button);
    EXPECT_EQ(colours(), std::make_pair(glm::vec4(0.2f, 0.1f, 0.05f, 1.0f), caption)) << "pressed";
    // The pointer's looks still name this button, so the result shows that disabled outranks
    // pressed. Both tints have the same red, green and blue; only the alpha of 0.4 tells them
    // apart.
    button.SetInteractable(false);
    const auto [image, label] = colours();
    EXPECT_EQ(image, glm::vec4(0.2f, 0.1f, 0.05f, 0.4f)) << "disabled whatever the pointer does";
    EXPECT_FLOAT_EQ(label.a, 0.4f) << "the caption greys with it";

    // The list would otherwise keep the pressed look and darken the colour expected below.
    list.SetPointerLooks(nullptr, nullptr);
    button.SetInteractable(true);
    ok.GetComponent<engine::Image>()->SetFinish(UiTheme::kButton.finish);
    list.Capture(scene);
    EXPECT_NE(list.Dump().find("image Ok (590,335)-(690,385) rgba=0.40,0.20,0.10,1.00 round=10 border=2 shadow=6"),
              std::string::npos)
        << list.Dump();
}

TEST_F(UiDrawListTest, DamageNumbersLieOverTheFieldUnderEveryCanvasInTheirStyle) {
    engine::GameObject& eye = scene.CreateObject("Camera");
    // The camera stands at z -10 and looks towards +z: the numbers at the origin land on the
    // screen's centre, (640,360), while the one at z -20 is behind it and is left out.
    eye.transform().SetPosition(glm::vec3(0.0f, 0.0f, -10.0f));
    auto& camera = eye.AddComponent<engine::Camera>();
    // Created first but drawn last because of its order. The numbers take the lowest canvas order,
    // 1 from Low, and still come before it. High has no elements, yet keeps its layer line.
    ui.Canvas("High", 4);
    engine::GameObject& low = ui.Canvas("Low", 1);
    ui.Panel("Bar", low, kCentre, glm::vec2(0.0f), glm::vec2(10.0f), kRed);
    scene.floatingTexts().Add("12", glm::vec3(0.0f), "default");
    scene.floatingTexts().Add("34", glm::vec3(0.0f), "critical");
    scene.floatingTexts().Add("뒤", glm::vec3(0.0f, 0.0f, -20.0f), "default");  // behind the camera

    list.Capture(scene);
    EXPECT_EQ(list.Dump(),
              "layer damage numbers order=1\n"
              "  text (480,320)-(800,400) rgba=1.00,1.00,1.00,1.00 size=30 bold middle-center \"12\"\n"
              "  text (480,320)-(800,400) rgba=1.00,0.72,0.12,1.00 size=40 bold middle-center outlined \"34\"\n"
              "layer Low order=1\n"
              "  image Bar (635,355)-(645,365) rgba=1.00,0.00,0.00,1.00\n"
              "layer High order=4\n");

    // Half way through their life the numbers have risen and are half faded.
    scene.floatingTexts().Step(engine::FloatingTextSystem::kLifetime * 0.5f);
    list.Capture(scene);
    const auto& numbers = list.layer(0);
    ASSERT_EQ(numbers.count, 2);
    // Alpha falls to 0.5 at half the lifetime, and the critical number's outline fades along with
    // its fill. The boxes started centred on y 360, so a higher centre means they rose.
    EXPECT_FLOAT_EQ(list[numbers.first].color.a, 0.5f);
    EXPECT_FLOAT_EQ(list[numbers.first + 1].outline.a, 0.5f);
    EXPECT_GT(list[numbers.first].rect.center().y, 360.0f);

    // With no canvas drawn the numbers are the only layer; a disabled camera shows none.
    low.SetActive(false);
    scene.Find("High")->SetActive(false);
    list.Capture(scene);
    ASSERT_EQ(list.layerCount(), 1);
    // Both numbers survive without a canvas, since they depend on the camera and not on a layer of
    // the interface.
    EXPECT_EQ(list.layer(0).count, 2);
    camera.SetEnabled(false);
    list.Capture(scene);
    EXPECT_EQ(list.size(), 0);
}

}  // namespace
