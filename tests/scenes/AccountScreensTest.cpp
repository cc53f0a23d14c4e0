// The account and cloud screens as the scenes build them: every reference the managers use is
// set, the list of cloud-saved keys covers every key a load must restore, and a broken list is
// refused.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "core/GameContent.h"
#include "core/StoreKeys.h"
#include "engine/Button.h"
#include "scenes/CloudSaveContent.h"
#include "scenes/GrowthContent.h"
#include "scenes/LoginScene.h"
#include "scenes/MainScene.h"
#include "scenes/MissionContent.h"
#include "scenes/ShopContent.h"
#include "server/LoginManager.h"
#include "server/RankingManager.h"
#include "server/ServerManager.h"
#include "support/FakeGameServerClient.h"
#include "support/GameHarness.h"
#include "support/TempDir.h"

namespace {

using testing_support::FakeGameServerClient;
using testing_support::GameHarness;
using Operation = FakeGameServerClient::Operation;

// The fake service is handed to Build by address, so it has to outlive the scene's use of it, and
// the first check compares that same pointer with the manager's client.
TEST(AccountScreensTest, TheLoginSceneBindsEveryScreenTheFlowUses) {
    GameHarness game;
    FakeGameServerClient service;
    LoginScene::Build(game.scene(), &service, nullptr, "1.0.0.0");
    LoginManager& login = LoginManager::instance();
    EXPECT_EQ(login.client, &service);
    // The fields point to different types, so each is cast to a plain const void pointer to give
    // the braced list one element type; the loop then needs nothing but the null check.
    for (const void* reference : {static_cast<const void*>(login.t_loading), static_cast<const void*>(login.nicknamePanel),
                                  static_cast<const void*>(login.nicknameInput), static_cast<const void*>(login.blockAlert),
                                  static_cast<const void*>(login.blockReason), static_cast<const void*>(login.updatePopup),
                                  static_cast<const void*>(login.fade)}) {
        EXPECT_NE(reference, nullptr);
    }
    // No button is clicked here: starting the scene and running three frames must lead to one
    // password sign-in by itself, and the later frames must not send a second one.
    game.Begin();
    game.Frames(3);
    EXPECT_EQ(service.CallCount(Operation::SignInWithPassword), 1);
}

TEST(AccountScreensTest, TheMainSceneBindsTheCloudAndRankingScreensToTheService) {
    GameHarness game;
    // Stored before Build and Begin, so that the scene already finds a login count of one when it
    // starts.
    game.progress().SetInt(StoreKey::LoginCount, 1);
    FakeGameServerClient service;
    MainScene::Build(game.scene(), &service);
    game.Begin();
    ServerManager& server = ServerManager::instance();
    EXPECT_EQ(server.client, &service);
    EXPECT_EQ(server.key.size(), server.saveElements.size());
    // These objects must exist but start hidden. The null check is an ASSERT because the next line
    // dereferences the pointer.
    for (engine::GameObject* shown : {server.LoadAdvice, server.loading, server.load_loading, server.overlapLoginAlert}) {
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(shown->activeSelf());
    }
    EXPECT_EQ(RankingManager::instance().client, &service);

    // A player opens the cloud panel and saves; then opens the rankings.
    ASSERT_TRUE(game.scene().Find("CloudMenu")->GetComponent<engine::Button>()->Click());
    ASSERT_TRUE(game.scene().Find("CloudSave")->GetComponent<engine::Button>()->Click());
    // No frame has run since the click, so the save is still waiting here and the loading object
    // must be showing; it is hidden again after the single frame below.
    EXPECT_TRUE(server.loading->activeSelf());
    EXPECT_EQ(service.CallCount(Operation::SaveOwnRow), 1);
    ASSERT_TRUE(game.scene().Find("RankingMenu")->GetComponent<engine::Button>()->Click());
    EXPECT_EQ(service.CallCount(Operation::ReadRankingPage), 1);
    game.Frames(1);
    EXPECT_FALSE(server.loading->activeSelf());
}

// Every key that the game's records or rules store must travel with the cloud save, so that a
// load restores the whole game.
TEST(AccountScreensTest, TheCloudSaveListCoversEveryKeyOfTheGame) {
    // The directory is shared by the content loaders, so it has to be set before the first Load
    // below.
    GameContent::SetDirectory(OUTPOST_CONTENT_DIR);
    std::set<std::string> listed;
    for (const SaveElement& element : CloudSaveContent::Load()) listed.insert(element.saveKey);

    // These keys are fixed in code. Those named by content files are added below from the loaded
    // content, so a new upgrade, bullet, soldier, textbook or mission is checked without editing
    // this list.
    std::set<std::string> needed = {
        StoreKey::Gold, StoreKey::Cristal, StoreKey::Blood, StoreKey::Force, StoreKey::BossMap, StoreKey::Insignia,
        StoreKey::DamagePotion, StoreKey::Iron, StoreKey::Exp, StoreKey::Level, StoreKey::StatPoint,
        StoreKey::Shooting, StoreKey::Fighting, StoreKey::Concentration, StoreKey::GaneshaBlessing, StoreKey::Stage,
        StoreKey::BestStage, StoreKey::RegenStage, StoreKey::UnknownStage, StoreKey::BestUnknownStage,
        StoreKey::BaseDefenseCount, StoreKey::BaseDefenseTIme, StoreKey::BestBaseDefense, StoreKey::TurretDamage,
        StoreKey::TurretSpeed, StoreKey::BestTakeGold, StoreKey::ZombieCount, StoreKey::BossCount,
        StoreKey::Consecutive, StoreKey::EquipBullet, StoreKey::EquipSoldier, StoreKey::TextbookCount,
        StoreKey::ad_remove, StoreKey::gold_x2, StoreKey::blood_x2, StoreKey::force_x2, StoreKey::insignia_x2,
        StoreKey::attackpotion_auto, StoreKey::critical_20, StoreKey::glove_mod, StoreKey::attackspeed_1,
        StoreKey::gun_mod, StoreKey::boots_mod, StoreKey::T_Penetration,
    };
    const GrowthContent growth = GrowthContent::Load();
    for (const auto& upgrade : growth.upgradeUI) needed.insert(upgrade.SaveKey);
    for (const auto& bullet : growth.bullets) needed.insert(bullet.SaveKey);
    for (const auto& soldier : growth.soldiers) needed.insert(soldier.SaveKey);
    for (const auto& textbook : growth.textbooks) needed.insert(textbook.SaveKey);
    // A mission stores two things, its progress value and its reward state, and a load has to
    // bring back both.
    for (const Mission& mission : MissionContent::Load()) {
        needed.insert(mission.valueSaveKey);
        needed.insert(mission.rewardSaveKey);
    }
    // What the shop grants for good, paid offers above all: owned items and packages, and each
    // crystal pack's first-purchase mark. A timed offer's cool-down stays with the device.
    for (const ShopContent::Page& page : ShopContent::Load().pages) {
        for (const ShopContent::Offer& offer : page.offers) {
            // The mark may stand anywhere in the id, so this is a substring search and not a
            // prefix test.
            const bool crystalPack = offer.id.find(ShopItem::kCrystalPackMark) != std::string::npos;
            if (offer.action || offer.ablity || crystalPack) needed.insert(offer.id);
        }
    }
    // EXPECT rather than ASSERT lets one run report all the missing keys. The set holds each key
    // once, even when several sources name it.
    for (const std::string& key : needed) EXPECT_TRUE(listed.count(key)) << key << " is not cloud-saved";
    // The opposite check: these keys must stay out of the list, since a load would otherwise bring
    // in values that belong to another installation.
    for (const char* own : {StoreKey::Nickname, StoreKey::RowIndate, StoreKey::SaveTime, StoreKey::LoadTime,
                            StoreKey::LoginCount}) {
        EXPECT_FALSE(listed.count(own)) << own << " belongs to this installation";
    }
}

TEST(AccountScreensTest, ABrokenCloudSaveListIsRefusedNamingTheEntry) {
    testing_support::TempDir dir;
    GameContent::SetDirectory(dir.path());
    // Writes the text as the list, loads it and returns the refusal message; an empty result means
    // the list was accepted. Another type of exception is not caught and fails the test.
    const auto error = [&](const std::string& text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Load reads the file. Truncating removes the text of the previous case.
        std::ofstream(dir.path() / "cloudsave.json", std::ios::trunc) << text;
        try {
            CloudSaveContent::Load();
        } catch (const ContentError& refused) {
            return std::string(refused.what());
        }
        return std::string();
    };
    // Five valid ranking entries, at indexes 0 to 4, kept without the enclosing brackets so that a
    // case can append another entry after them.
    const std::string boards = R"({"name": "e", "type": "Double", "isRankingData": true, "saveKey": "Exp"},
        {"name": "s", "type": "Int", "isRankingData": true, "saveKey": "BestStage"},
        {"name": "u", "type": "Int", "isRankingData": true, "saveKey": "BestUnknownStage"},
        {"name": "t", "type": "Int", "isRankingData": true, "saveKey": "TextbookCount"},
        {"name": "b", "type": "Int", "isRankingData": true, "saveKey": "BestBaseDefense"})";
    EXPECT_EQ(error(R"({"saveElements": [)" + boards + "]}"), "");
    // The appended entry is the sixth, hence index 5, and it repeats the "Exp" key already used at
    // index 0.
    EXPECT_NE(error(R"({"saveElements": [)" + boards + R"(, {"name": "x", "type": "Int", "isRankingData": false, "saveKey": "Exp"}]})")
                  .find("saveElements[5]: \"saveKey\" \"Exp\" is listed twice"),
              std::string::npos);
    // This list also lacks the board columns, yet the message is about the type, so a bad entry is
    // reported ahead of a missing column.
    EXPECT_NE(error(R"({"saveElements": [{"name": "x", "type": "Float", "isRankingData": false, "saveKey": "Gold"}]})")
                  .find("saveElements[0]: \"type\" must be"),
              std::string::npos);
    EXPECT_NE(error(R"({"saveElements": []})").find("the board column \"Exp\""), std::string::npos);
    // The directory setting outlasts this test while the temporary directory does not, so the real
    // content path is put back for tests that run later in the same process.
    GameContent::SetDirectory(OUTPOST_CONTENT_DIR);
}

}  // namespace
