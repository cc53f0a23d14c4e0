// The base's screens as the player meets them: each opened from its menu button lies over the
// base's own controls, every button on it can be pressed where it is drawn, and its close
// button closes it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "platform/UiHitTest.h"
#include "support/BattleHarness.h"

namespace {

// Every active button under `root`.
void Buttons(const engine::GameObject& root, std::vector<engine::Button*>& out) {
    if (!root.activeInHierarchy()) return;
    if (auto* button = root.GetComponent<engine::Button>()) out.push_back(button);
    for (const engine::Transform* child : root.transform().children()) Buttons(child->gameObject(), out);
}

bool Inside(const engine::RectTransform::Rect& rect, const engine::RectTransform::Rect& box) {
    return rect.min.x >= box.min.x && rect.min.y >= box.min.y && rect.max.x <= box.max.x && rect.max.y <= box.max.y;
}

bool OnScreen(const engine::RectTransform::Rect& rect) { return Inside(rect, {{0.0f, 0.0f}, {1280.0f, 720.0f}}); }

// A button in a scroll view's content that lies (even in part) outside the view's window: it
// is scrolled out of sight, and not meant to be pressed until it is scrolled back.
bool ScrolledOut(const engine::GameObject& button, const engine::RectTransform::Rect& rect) {
    for (const engine::Transform* up = button.transform().parent(); up != nullptr; up = up->parent()) {
        if (up->gameObject().GetComponent<engine::ScrollView>() == nullptr) continue;
        return !Inside(rect, up->gameObject().GetComponent<engine::RectTransform>()->screenRect());
    }
    return false;
}

TEST(BaseScreensLayoutTest, EveryButtonOfAnOpenScreenAndTheGrowthMenuCanBePressedWhereItIsDrawnAndCloseClosesIt) {
    testing_support::BattleHarness game;
    game.Begin();
    game.Frames(2);
    engine::Scene& scene = game.scene();
    platform::UiHitTest hits;
    const struct {
        const char* menu;
        const char* screen;
    } screens[] = {{"캐릭터Menu", "CharacterInfo"}, {"스텟Menu", "StatusScreen"},        {"무기 연구소Menu", "WeaponLabScreen"},
                   {"탄환 연구소Menu", "BulletLabScreen"}, {"병사 연구소Menu", "SoldierLabScreen"},
                   {"교본Menu", "TextbookScreen"},          {"MissionMenu", "MissionBoard"},
                   {"RankingMenu", "RankingBoard"}};
    for (const auto& s : screens) {
        engine::GameObject* menu = scene.Find(s.menu);
        ASSERT_NE(menu, nullptr) << s.menu;
        ASSERT_TRUE(menu->GetComponent<engine::Button>()->Click()) << s.menu;
        game.Frames(2);
        engine::GameObject* screen = scene.Find(s.screen);
        ASSERT_NE(screen, nullptr) << s.screen;
        ASSERT_TRUE(screen->activeInHierarchy()) << s.screen;

        std::vector<engine::Button*> buttons;
        Buttons(*screen, buttons);
        Buttons(*scene.Find("GrowthMenu"), buttons);  // the growth menu stays in reach beside a screen
        ASSERT_FALSE(buttons.empty()) << s.screen;
        for (engine::Button* button : buttons) {
            const auto rect = button->gameObject().GetComponent<engine::RectTransform>()->screenRect();
            if (ScrolledOut(button->gameObject(), rect)) continue;
            EXPECT_TRUE(OnScreen(rect)) << s.screen << ": " << button->gameObject().name();
            EXPECT_EQ(hits.ButtonAt(scene, rect.center()), button) << s.screen << ": " << button->gameObject().name()
                                                                 << " is covered";
        }
        // The base's own buttons under the screen are out of reach while it is open.
        const auto stageInfo = scene.Find("GoToBaseDefense")->GetComponent<engine::RectTransform>()->screenRect();
        EXPECT_NE(hits.ButtonAt(scene, stageInfo.center()), scene.Find("GoToBaseDefense")->GetComponent<engine::Button>())
            << s.screen;
        // Its close button, pressed where it is drawn, closes it.
        engine::GameObject* close = scene.Find(std::string(s.screen) + "Close");
        ASSERT_NE(close, nullptr) << s.screen;
        const auto closeRect = close->GetComponent<engine::RectTransform>()->screenRect();
        engine::Button* reached = hits.ButtonAt(scene, closeRect.center());
        ASSERT_EQ(reached, close->GetComponent<engine::Button>()) << s.screen;
        EXPECT_TRUE(reached->Click());
        EXPECT_FALSE(screen->activeInHierarchy()) << s.screen;
    }
}

}  // namespace
