/*
 * Checks how a scroll view limits its offset, moves its content, measures its rows and survives
 * cloning. Each test builds its own List, drives the view through ScrollTo, ScrollBy or
 * SetContentHeight, and then reads back the offset, the limit or the content's anchored position.
 * The content starts at y = -5 rather than 0, so a view that overwrote the starting place instead
 * of adding to it would fail.
 */
#include <gtest/gtest.h>

#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"

namespace {

using engine::RectTransform;

constexpr float kFrame = 1.0f / 60.0f;

// A 400 px window at the top of the screen with a content node hung from its top edge, the
// way the textbook list is built.
struct List {
    // Declaration order matters: members initialise from top to bottom, so the runtime must exist
    // before the scene, the scene before the objects, and the window before the rows and the view
    // made from it.
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("test");
    engine::GameObject& window = scene.CreateObject("window");
    engine::GameObject& rows = scene.CreateObject("rows", &window);
    engine::ScrollView& view = window.AddComponent<engine::ScrollView>();

    explicit List(float contentHeight) {
        runtime.screen() = {1000, 1000};
        auto& frame = window.AddComponent<RectTransform>();
        frame.SetSizeDelta({600.0f, 400.0f});
        auto& content = rows.AddComponent<RectTransform>();
        content.SetAnchorMin({0.5f, 1.0f});
        content.SetAnchorMax({0.5f, 1.0f});
        content.SetPivot({0.5f, 1.0f});
        content.SetAnchoredPosition({0.0f, -5.0f});
        content.SetSizeDelta({600.0f, contentHeight});
        // Handed over once the content has its anchors, place and size, so the -5 set above is the
        // resting place the tests measure from.
        view.SetContent(content);
    }
    // A row of the content, `top` pixels below the content's top edge.
    engine::GameObject& Row(float top, float height) {
        engine::GameObject& row = scene.CreateObject("row", &rows);
        auto& rect = row.AddComponent<RectTransform>();
        rect.SetAnchorMin({0.5f, 1.0f});
        rect.SetAnchorMax({0.5f, 1.0f});
        rect.SetPivot({0.5f, 1.0f});
        // Negated because y grows upward: a row with `top` 460 sits at y = -460 under the
        // content's top edge.
        rect.SetAnchoredPosition({0.0f, -top});
        rect.SetSizeDelta({600.0f, height});
        return row;
    }
    glm::vec2 contentPosition() const { return rows.GetComponent<RectTransform>()->anchoredPosition(); }
};

TEST(ScrollViewTest, OffsetStaysBetweenTheTopAndTheLastRowAndMovesTheContentUp) {
    // 690 px of rows in a 400 px window: 290 px can scroll.
    const struct {
        const char* name;
        float scrollTo;
        float scrollBy;
        float offset;
    } cases[] = {
        {"before the top", -50.0f, 0.0f, 0.0f},
        {"inside", 120.0f, 0.0f, 120.0f},
        {"exactly the last row", 290.0f, 0.0f, 290.0f},
        {"past the last row", 1000.0f, 0.0f, 290.0f},
        {"back up from inside", 120.0f, -40.0f, 80.0f},
        {"back up past the top", 120.0f, -500.0f, 0.0f},
        {"down past the last row", 250.0f, 41.0f, 290.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        List list(690.0f);
        EXPECT_FLOAT_EQ(list.view.maxOffset(), 290.0f);
        list.view.ScrollTo(c.scrollTo);
        // Starts from the offset ScrollTo has already limited: 250 + 41 = 291 ends at 290. Cases
        // with a zero step check ScrollTo alone.
        list.view.ScrollBy(c.scrollBy);
        EXPECT_FLOAT_EQ(list.view.offset(), c.offset);
        EXPECT_FLOAT_EQ(list.contentPosition().x, 0.0f);
        EXPECT_FLOAT_EQ(list.contentPosition().y, -5.0f + c.offset);  // from where the builder put it
    }
}

TEST(ScrollViewTest, ContentNoTallerThanTheWindowNeverScrolls) {
    // One height below the window's and one equal to it: 100 - 400 would be negative, 400 - 400 is
    // exactly 0, and both must give a limit of 0.
    for (const float height : {100.0f, 400.0f}) {
        SCOPED_TRACE(height);
        List list(height);
        list.view.ScrollBy(30.0f);
        EXPECT_FLOAT_EQ(list.view.maxOffset(), 0.0f);
        EXPECT_FLOAT_EQ(list.view.offset(), 0.0f);
        EXPECT_FLOAT_EQ(list.contentPosition().y, -5.0f);
    }
}

TEST(ScrollViewTest, UnsetContentHeightReachesTheLowestActiveRow) {
    List list(50.0f);  // the content's own rectangle is shorter than its rows
    list.Row(0.0f, 46.0f);
    list.Row(460.0f, 46.0f);
    engine::GameObject& hidden = list.Row(900.0f, 46.0f);
    hidden.SetActive(false);
    // The lowest active row ends at 460 + 46 = 506, leaving 506 - 400 = 106 to scroll. Counting
    // the hidden row would give 946.
    EXPECT_FLOAT_EQ(list.view.contentHeight(), 506.0f);
    EXPECT_FLOAT_EQ(list.view.maxOffset(), 106.0f);

    // Scrolled, the rows move with the content: the measure does not change.
    list.view.ScrollTo(60.0f);
    EXPECT_FLOAT_EQ(list.view.contentHeight(), 506.0f);

    // A height set explicitly wins over the measured 506: 700 - 400 = 300.
    list.view.SetContentHeight(700.0f);
    EXPECT_FLOAT_EQ(list.view.maxOffset(), 300.0f);
}

TEST(ScrollViewTest, TheRegistryListsItUntilItsObjectGoesAndACloneScrollsItsOwnContent) {
    List list(690.0f);
    list.scene.Begin();
    ASSERT_EQ(list.scene.registry().scrollViews().size(), 1u);
    EXPECT_EQ(list.scene.registry().scrollViews().front(), &list.view);

    engine::GameObject& copy = list.scene.Instantiate(list.window);
    auto* copyView = copy.GetComponent<engine::ScrollView>();
    ASSERT_NE(copyView, nullptr);
    ASSERT_EQ(list.scene.registry().scrollViews().size(), 2u);
    ASSERT_NE(copyView->content(), list.view.content());
    // The clone's content hangs under the clone itself, so the reference was redirected into the
    // copied hierarchy.
    EXPECT_EQ(&copyView->content()->gameObject().transform().parent()->gameObject(), &copy);
    copyView->ScrollTo(100.0f);
    EXPECT_FLOAT_EQ(list.contentPosition().y, -5.0f);  // the original's rows stay put

    list.scene.Destroy(list.window);
    // The registry is checked after a frame has followed Destroy. From here on only the clone's
    // view is used, not the list's window, rows or view.
    list.runtime.Frame(kFrame);
    ASSERT_EQ(list.scene.registry().scrollViews().size(), 1u);
    EXPECT_EQ(list.scene.registry().scrollViews().front(), copyView);
}

}  // namespace
