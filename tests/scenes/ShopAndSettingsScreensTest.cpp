// The shop and the settings as the main scene builds them: the base's buttons open and close the
// two screens, a press on a shop card buys what the battle then pays out, and an applied shadow
// setting reaches the main light now and at the next start.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "battle/EnemyController.h"
#include "core/CurrencyManager.h"
#include "core/StoreKeys.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Text.h"
#include "scenes/MainScene.h"
#include "shop/ShopManager.h"
#include "support/BattleHarness.h"
#include "ui/WarningController.h"

namespace {

using testing_support::BattleHarness;

// Draws that never drop blood or force with a kill.
constexpr double kNoDrop = 100;

void Press(const std::string& name) {
    engine::GameObject* object = engine::Scene::Current().Find(name);
    ASSERT_NE(object, nullptr) << name;
    ASSERT_TRUE(object->GetComponent<engine::Button>()->Click()) << name;
}

bool Shown(const std::string& name) { return engine::Scene::Current().Find(name)->activeInHierarchy(); }

TEST(ShopAndSettingsScreensTest, TheBasesButtonsOpenTheTwoScreensAndTheirCloseButtonsCloseThem) {
    BattleHarness game;
    game.settings().SetInt(SettingKey::ShadowSetting, 2);
    game.Begin();
    for (const std::string screen : {"ShopScreen", "SettingsScreen"}) {
        SCOPED_TRACE(screen);
        EXPECT_FALSE(Shown(screen));
        Press(screen == "ShopScreen" ? "ShopMenu" : "SettingsMenu");
        EXPECT_TRUE(Shown(screen));
        Press(screen + "Close");
        EXPECT_FALSE(Shown(screen));
    }
    // The settings screen opens on the stored levels.
    EXPECT_EQ(game.scene().Find("SettingValue3")->GetComponent<engine::Text>()->text(), "하");
}

TEST(ShopAndSettingsScreensTest, GoldDoublingBoughtWithGoldDoublesTheGoldOfAKill) {
    BattleHarness game;
    game.Begin();
    const auto& items = ShopManager::instance().items;
    const auto doubling = std::find_if(items.begin(), items.end(), [](const ShopItem* item) { return item->id == StoreKey::gold_x2; });
    ASSERT_NE(doubling, items.end());
    ASSERT_EQ((*doubling)->price.currency, Currency::골드);
    game.progress().SetDouble(StoreKey::Gold, (*doubling)->price.value);

    Press("ShopMenu");
    Press("ShopTab2");
    Press("ShopCard_NORMAL_gold_x2Buy");
    EXPECT_EQ(game.progress().GetDouble(StoreKey::Gold), 0.0);
    EXPECT_EQ(game.progress().GetInt(StoreKey::gold_x2), 1);
    EXPECT_TRUE(Shown("ShopCard_NORMAL_gold_x2Owned"));
    EXPECT_FALSE(Shown("ShopCard_NORMAL_gold_x2Buy"));
    Press("ShopScreenClose");

    // A zombie of stage 1 pays 20 gold.
    game.EnterNormalBattle(0);
    game.Frames(1);
    ASSERT_FALSE(game.spawner().UsingEnemyList.empty());
    EnemyController& zombie = *game.spawner().UsingEnemyList.front();
    game.runtime().random().Script({kNoDrop, kNoDrop});
    zombie.TakeDamage(zombie.currentHp, false);
    game.runtime().random().ClearScript();
    EXPECT_EQ(game.progress().GetDouble(StoreKey::Gold), 40.0);
}

TEST(ShopAndSettingsScreensTest, AnAppliedShadowSettingReachesTheMainLightNowAndAtTheNextStart) {
    BattleHarness game;
    game.Begin();
    ASSERT_NE(engine::Light::main(), nullptr);
    EXPECT_EQ(engine::Light::main()->shadows(), engine::LightShadows::Hard);
    EXPECT_EQ(engine::Light::main()->shadowResolution(), engine::ShadowResolution::VeryHigh);

    Press("SettingsMenu");
    for (int press = 0; press < 3; ++press) Press("SettingRight3");  // 상, 없음, 하, 중
    EXPECT_EQ(game.scene().Find("SettingValue3")->GetComponent<engine::Text>()->text(), "중");
    EXPECT_EQ(engine::Light::main()->shadowResolution(), engine::ShadowResolution::VeryHigh);
    Press("SettingsApply");
    EXPECT_EQ(WarningController::instance().label->text(), "설정이 저장 되었습니다");
    EXPECT_EQ(engine::Light::main()->shadows(), engine::LightShadows::Hard);
    EXPECT_EQ(engine::Light::main()->shadowResolution(), engine::ShadowResolution::Medium);

    engine::Scene& again = game.runtime().CreateScene(MainScene::kName);
    MainScene::Build(again);
    again.Begin();
    ASSERT_NE(engine::Light::main(), nullptr);
    EXPECT_EQ(engine::Light::main()->shadows(), engine::LightShadows::Hard);
    EXPECT_EQ(engine::Light::main()->shadowResolution(), engine::ShadowResolution::Medium);
}

}  // namespace
