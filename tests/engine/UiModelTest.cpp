/*
 * Checks the UI components as plain models: rectangles from anchors and parents, button clicks and
 * tints, text entry and image fill. No frame is run; a test sets properties on components in a
 * fresh scene and reads the result straight back, so changes must take effect without an update.
 * The layout tests share a 1000 by 500 screen and build their elements through the Ui helper,
 * whose expected rectangles are in screen units with the origin at the bottom left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

namespace {

using engine::RectTransform;

// A separate runtime and scene for one test or one table row, so no state carries over. The
// runtime is declared first because the scene reference is obtained from it.
struct Ui {
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("test");

    Ui() {
        runtime.screen() = {1000, 500};
    }
    // Without a parent the element's anchors refer to the whole screen; with one, to the nearest
    // rectangle above it.
    RectTransform& Element(engine::GameObject* parent = nullptr) {
        return scene.CreateObject("element", parent).AddComponent<RectTransform>();
    }
};

// Compares with the few-ulp tolerance of EXPECT_FLOAT_EQ, since the edges come from float products
// of anchors, pivots and scales.
void ExpectRect(const RectTransform::Rect& rect, glm::vec2 min, glm::vec2 max) {
    EXPECT_FLOAT_EQ(rect.min.x, min.x);
    EXPECT_FLOAT_EQ(rect.min.y, min.y);
    EXPECT_FLOAT_EQ(rect.max.x, max.x);
    EXPECT_FLOAT_EQ(rect.max.y, max.y);
}

TEST(RectTransformTest, RectangleFollowsAnchorsPivotAndOffsetOnTheScreen) {
    // Anchors are fractions of the parent and size is added to the span between them. For the
    // stretched row the span is 1000 x 500, less 40 x 20 gives 960 x 480, and centring that on
    // (500, 250) gives (20, 10) to (980, 490). For the top right row the pivot lands at (1000 -
    // 10, 500 - 20), and the size extends left and down from there.
    struct Case {
        const char* name;
        glm::vec2 anchorMin, anchorMax, pivot, position, size;
        glm::vec2 min, max;
    };
    const Case cases[] = {
        {"centred point anchors", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {450, 225}, {550, 275}},
        {"top right corner pivot", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {890, 430}, {990, 480}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10}, {980, 490}},
        {"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 5}, {0, 30}, {0, 5}, {1000, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ui ui;
        RectTransform& rect = ui.Element();
        rect.SetAnchorMin(c.anchorMin);
        rect.SetAnchorMax(c.anchorMax);
        rect.SetPivot(c.pivot);
        rect.SetAnchoredPosition(c.position);
        rect.SetSizeDelta(c.size);
        ExpectRect(rect.screenRect(), c.min, c.max);
    }
}

TEST(RectTransformTest, ChildIsPlacedInItsScaledParentAndCanBePinnedToAScreenPoint) {
    Ui ui;
    RectTransform& panel = ui.Element();
    // Only the size is set, so the expected numbers also rely on the default anchors and pivot
    // being in the centre.
    panel.SetSizeDelta({200, 100});             // 400..600 x 200..300 before scaling
    panel.transform().SetLocalScale({2, 2, 1});  // about its centre: 300..700 x 150..350
    // An element in between without a rectangle does not count as the parent.
    engine::GameObject& group = ui.scene.CreateObject("group", &panel.gameObject());
    RectTransform& child = ui.Element(&group);
    child.SetAnchorMin({0, 0});
    child.SetAnchorMax({0, 0});
    child.SetPivot({0, 0});
    child.SetAnchoredPosition({10, 10});
    child.SetSizeDelta({20, 10});
    // The parent's scale applies to the child's offset as well as its size: 300 + 2 x 10 = 320 and
    // 150 + 2 x 10 = 170, then 2 x 20 and 2 x 10 give the extent.
    ExpectRect(child.screenRect(), {320, 170}, {360, 190});

    // The pivot is the lower left corner here, so that corner moves to the given point while the
    // scaled size of 40 x 20 is kept. The inverse mapping has to go through the scaled parent.
    child.SetPivotScreenPosition({500, 250});
    ExpectRect(child.screenRect(), {500, 250}, {540, 270});
    EXPECT_TRUE(child.screenRect().Contains({500, 250}));
    EXPECT_FALSE(child.screenRect().Contains({499, 250}));
    // The upper corner counts as inside, like the lower one, so both edges are inclusive.
    EXPECT_TRUE(child.screenRect().Contains({540, 270}));

    // Collapsed to a line or a point, it takes no press, not even on its edge.
    child.SetSizeDelta({0, 10});
    // With inclusive edges alone, a rectangle from 500 to 500 would still contain x = 500, so an
    // empty extent has to be refused separately.
    EXPECT_FALSE(child.screenRect().Contains({500, 250}));
    child.SetSizeDelta({0, 0});
    EXPECT_FALSE(child.screenRect().Contains({500, 250}));
}

// The child's rectangle is read before and after each change made above it. If the parent element
// is remembered between reads, moving an ancestor or adding a rectangle to one must renew it,
// although the child itself is never touched.
TEST(RectTransformTest, ParentElementFollowsReparentingAndARectangleAddedInBetween) {
    Ui ui;
    RectTransform& left = ui.Element();  // 0..200 x 0..100 of the 1000 x 500 screen
    left.SetAnchorMin({0, 0});
    left.SetAnchorMax({0, 0});
    left.SetPivot({0, 0});
    left.SetSizeDelta({200, 100});
    RectTransform& right = ui.Element();  // 800..1000 x 400..500
    right.SetAnchorMin({1, 1});
    right.SetAnchorMax({1, 1});
    right.SetPivot({1, 1});
    right.SetSizeDelta({200, 100});
    engine::GameObject& group = ui.scene.CreateObject("group", &left.gameObject());
    RectTransform& child = ui.Element(&group);  // bottom-left corner of its parent element
    child.SetAnchorMin({0, 0});
    child.SetAnchorMax({0, 0});
    child.SetPivot({0, 0});
    child.SetSizeDelta({10, 10});
    ExpectRect(child.screenRect(), {0, 0}, {10, 10});

    // Moves the group, not the child. The child now starts at the lower left corner of the right
    // panel, (800, 400).
    group.SetParent(&right.gameObject());
    ExpectRect(child.screenRect(), {800, 400}, {810, 410});

    // A rectangle given to the group in between becomes the parent element.
    RectTransform& middle = group.AddComponent<RectTransform>();  // centred in the right panel
    middle.SetSizeDelta({50, 50});
    // The right panel's centre is (900, 450), and half of 50 taken off both axes gives the corner
    // (875, 425) where the child sits.
    ExpectRect(child.screenRect(), {875, 425}, {885, 435});

    // Taken out of the right panel, the group stands on the screen itself.
    group.SetParent(nullptr);
    // The same 50 x 50 rectangle is now centred on the screen at (500, 250), so its corner is
    // (475, 225).
    ExpectRect(child.screenRect(), {475, 225}, {485, 235});
}

TEST(ButtonTest, ClickCallsTheHandlerOnlyWhenInteractableEnabledAndActive) {
    struct Case {
        bool interactable, enabled, selfActive, parentActive;
        bool called;
    };
    // One row with all conditions met, then one row per condition switched off alone, so a failing
    // row points at a single condition.
    const Case cases[] = {
        {true, true, true, true, true},   {false, true, true, true, false}, {true, false, true, true, false},
        {true, true, false, true, false}, {true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interactable << c.enabled << c.selfActive << c.parentActive);
        Ui ui;
        engine::GameObject& parent = ui.scene.CreateObject("popup");
        engine::Button& button = ui.scene.CreateObject("ok", &parent).AddComponent<engine::Button>();
        int clicks = 0;
        button.SetOnClick([&] { ++clicks; });
        button.SetInteractable(c.interactable);
        button.SetEnabled(c.enabled);
        button.gameObject().SetActive(c.selfActive);
        // The button's own active flag stays true in the last row, so Click() has to look at the
        // whole parent chain.
        parent.SetActive(c.parentActive);
        EXPECT_EQ(button.Click(), c.called);
        EXPECT_EQ(clicks, c.called ? 1 : 0);
    }
}

TEST(ButtonTest, ShowsTheTintOfThePointersStateUnlessItCannotReact) {
    Ui ui;
    engine::Button& button = ui.scene.CreateObject("ok").AddComponent<engine::Button>();
    // Four different tints, so returning the wrong one cannot pass unnoticed.
    const engine::Button::Tints tints{glm::vec4(1.0f), glm::vec4(1.2f), glm::vec4(0.8f), glm::vec4(0.5f)};
    button.SetTints(tints);
    EXPECT_EQ(button.Tint(engine::Button::State::Normal), tints.normal);
    EXPECT_EQ(button.Tint(engine::Button::State::Hovered), tints.hovered);
    EXPECT_EQ(button.Tint(engine::Button::State::Pressed), tints.pressed);
    button.SetInteractable(false);
    EXPECT_EQ(button.Tint(engine::Button::State::Pressed), tints.disabled);
    // Made interactable again so that the next check depends on the enabled flag alone. Either
    // condition overrides the pointer state passed in.
    button.SetInteractable(true);
    button.SetEnabled(false);
    EXPECT_EQ(button.Tint(engine::Button::State::Hovered), tints.disabled);
}

TEST(ButtonTest, HandlerMayReplaceItselfWhileRunning) {
    Ui ui;
    engine::Button& button = ui.scene.CreateObject("ok").AddComponent<engine::Button>();
    std::vector<std::string> heard;
    const std::string first = "first handler with a capture too long for small storage";
    button.SetOnClick([&, first] {
        // The replacement comes before the captured string is read. If Click() ran the stored
        // function in place, this assignment would destroy the closure and its string during the
        // call, so the running handler has to be kept alive until it returns.
        button.SetOnClick([&] { heard.push_back("second"); });
        heard.push_back(first);
    });
    button.Click();
    button.Click();
    // The replacement made during the first click takes effect from the second; it must not also
    // run within the first.
    EXPECT_EQ(heard, (std::vector<std::string>{first, "second"}));
}

TEST(InputFieldTest, LimitCountsHangulSyllablesAsOneCharacterEach) {
    Ui ui;
    engine::InputField& field = ui.scene.CreateObject("nickname").AddComponent<engine::InputField>();
    field.SetCharacterLimit(4);
    // A Hangul syllable takes three bytes in UTF-8, so these two characters are four bytes.
    // Counting bytes would already fill the limit of 4 here.
    field.AppendTyped("가a");
    field.AppendTyped("나다라마");  // room for two more only
    EXPECT_EQ(field.text(), "가a나다");
    EXPECT_EQ(field.length(), 4);
    field.AppendTyped("b");
    EXPECT_EQ(field.text(), "가a나다");

    // Removes a whole character; dropping a single byte would leave broken UTF-8 behind.
    field.Backspace();
    EXPECT_EQ(field.text(), "가a나");
    field.Backspace();
    field.Backspace();
    EXPECT_EQ(field.text(), "가");
    field.Backspace();
    // One press more than there are characters: on an empty field it does nothing.
    field.Backspace();
    EXPECT_EQ(field.text(), "");

    field.SetText("하나둘셋넷");
    EXPECT_EQ(field.text(), "하나둘셋");
    // Lowering the limit cuts the text already held, not just later input.
    field.SetCharacterLimit(2);
    EXPECT_EQ(field.text(), "하나");
    // Zero means no limit, so the two remaining characters can grow to five.
    field.SetCharacterLimit(0);
    field.AppendTyped("둘셋넷");
    EXPECT_EQ(field.text(), "하나둘셋넷");
}

TEST(InputFieldTest, PasswordShowsOneMaskPerCharacterAndEndEditReportsTheText) {
    Ui ui;
    engine::InputField& field = ui.scene.CreateObject("password").AddComponent<engine::InputField>();
    field.SetContentType(engine::InputField::ContentType::Password);
    std::vector<std::string> ended;
    field.SetOnEndEdit([&](const std::string& text) { ended.push_back(text); });
    field.AppendTyped("암호1");
    EXPECT_EQ(field.displayText(), "***");
    field.EndEdit();
    // An inactive field ignores typing and reports no end of editing, so the list keeps its single
    // entry. That entry is the real text, not the mask.
    field.gameObject().SetActive(false);
    field.AppendTyped("x");
    field.EndEdit();
    EXPECT_EQ(field.text(), "암호1");
    EXPECT_EQ(ended, (std::vector<std::string>{"암호1"}));
}

TEST(ImageTest, FillAmountIsClampedToZeroToOne) {
    Ui ui;
    engine::Image& image = ui.scene.CreateObject("bar").AddComponent<engine::Image>();
    // NaN compares false with both bounds, so an ordinary clamp can let it through; it has to end
    // up as 0.
    const struct {
        float given, kept;
    } cases[] = {{0.25f, 0.25f}, {-0.5f, 0.0f}, {1.5f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        image.SetFillAmount(c.given);
        EXPECT_EQ(image.fillAmount(), c.kept) << c.given;
    }
}

}  // namespace
