// The base's screens as the player meets them: each opened from its menu button lies over the
// base's own controls, and every button on it can be pressed where it is drawn.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "platform/UiHitTest.h"
#include "support/BattleHarness.h"

namespace {

// Every active button under `root`.
void Buttons(const engine::GameObject& root, std::vector<engine::Button*>& out) {
    if (!root.activeInHierarchy()) return;
    if (auto* button = root.GetComponent<engine::Button>()) out.push_back(button);
    for (const engine::Transform* child : root.transform().children()) Buttons(child->gameObject(), out);
}

bool OnScreen(const engine::RectTransform::Rect& rect) {
    return rect.min.x >= 0.0f && rect.min.y >= 0.0f && rect.max.x <= 1280.0f && rect.max.y <= 720.0f;
}

TEST(BaseScreensLayoutTest, EveryButtonOfAnOpenScreenAndTheGrowthMenuCanBePressedWhereItIsDrawn) {
    testing_support::BattleHarness game;
    game.Begin();
    game.Frames(2);
    engine::Scene& scene = game.scene();
    platform::UiHitTest hits;
    // The textbook list is longer than its panel until it scrolls: its rows are left out here.
    const struct {
        const char* menu;
        const char* screen;
    } screens[] = {{"캐릭터Menu", "CharacterInfo"}, {"스텟Menu", "StatusScreen"},        {"무기 연구소Menu", "WeaponLabScreen"},
                   {"탄환 연구소Menu", "BulletLabScreen"}, {"병사 연구소Menu", "SoldierLabScreen"},
                   {"MissionMenu", "MissionBoard"}, {"RankingMenu", "RankingBoard"}};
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
            EXPECT_TRUE(OnScreen(rect)) << s.screen << ": " << button->gameObject().name();
            EXPECT_EQ(hits.ButtonAt(scene, rect.center()), button) << s.screen << ": " << button->gameObject().name()
                                                                 << " is covered";
        }
        // The base's own buttons under the screen are out of reach while it is open.
        const auto stageInfo = scene.Find("GoToBaseDefense")->GetComponent<engine::RectTransform>()->screenRect();
        EXPECT_NE(hits.ButtonAt(scene, stageInfo.center()), scene.Find("GoToBaseDefense")->GetComponent<engine::Button>())
            << s.screen;
        screen->SetActive(false);
    }
}

}  // namespace
