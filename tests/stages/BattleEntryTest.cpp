/*
 * Presses the stage manager's entry and return buttons for the normal battle, the base defence and
 * the unknown area, and checks what has changed at each moment of the transitions. An entry swaps
 * the screens at its middle and lifts the pause when its second half is over; a return pauses at
 * once and clears the field at its middle. The fixture supplies the screen objects these steps
 * touch, and its helpers press a button and wait out both halves. Tests that enter a battle for
 * each case share one harness, so each pass ends back at the base.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "battle/EnemyController.h"
#include "battle/PlayerController.h"
#include "battle/SoftBar.h"
#include "battle/SoldierController.h"
#include "battle/Spawner.h"
#include "battle/TurretController.h"
#include "battle/WeaponController.h"
#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/StoreKeys.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/HeadlessAdvertising.h"
#include "engine/Text.h"
#include "settings/SaveMode.h"
#include "stages/BaseDefenseManager.h"
#include "stages/StageManager.h"
#include "stages/UnknownManager.h"
#include "support/BattleHarness.h"
#include "ui/GameSystem.h"
#include "ui/WarningController.h"
#include "ui/WarningManager.h"

namespace {

using testing_support::BattleHarness;

// A little less than one half of a transition, and a little more.
constexpr float kBeforeHalf = 0.4f;
// Meant to be added to the value above: 0.4 + 0.15 = 0.55 s crosses the middle of a transition,
// and the same pair once more, 1.1 s in total, crosses its end.
constexpr float kPastHalf = 0.15f;

class BattleEntryTest : public ::testing::Test {
protected:
    // Wiring comes after Begin because it fills only those manager fields that are still null once
    // the scene has begun.
    BattleEntryTest() {
        game.Begin();
        Wire();
    }

    // Screen objects that the main scene does not carry yet are made here, hidden.
    void Wire() {
        StageManager& s = stages();
        // Takes the field by reference, so the result lands in the manager itself. A field already
        // set is kept; otherwise the scene's object of that name is used if it has a canvas, and a
        // new object is made when either is missing.
        const auto canvas = [this](engine::Canvas*& field, const char* name) {
            if (field != nullptr) return;
            engine::GameObject* object = game.scene().Find(name);
            field = object != nullptr ? object->GetComponent<engine::Canvas>() : nullptr;
            if (field == nullptr) field = &game.scene().CreateObject(name).AddComponent<engine::Canvas>();
        };
        // Does not search the scene, unlike the canvas helper. The new object starts hidden, so a
        // later activeSelf() of true can only come from the code under test or from the test
        // itself.
        const auto panel = [this](engine::GameObject*& field, const char* name) {
            if (field != nullptr) return;
            field = &game.scene().CreateObject(name);
            field->SetActive(false);
        };
        const auto label = [this](engine::Text*& field, const char* name) {
            if (field == nullptr) field = &game.Label(name);
        };
        canvas(s.baseCanvas, "BaseCanvas");
        canvas(s.battleCanvas, "BattleCanvas");
        canvas(s.ControllerCavas, "ControllerCanvas");
        panel(s.baseFromFade, "BaseFromFade");
        panel(s.battleToFade, "BattleToFade");
        panel(s.battleFromFade, "BattleFromFade");
        panel(s.baseToFade, "BaseToFade");
        panel(s.pausePopup, "PausePopup");
        panel(s.unknownPopup, "UnknownPopup");
        panel(s.CharacterInfoPopup, "CharacterInfoPopup");
        if (s.bgm == nullptr) s.bgm = &game.scene().CreateObject("BGM").AddComponent<engine::AudioSource>();
        BaseDefenseManager& defense = BaseDefenseManager::instance();
        panel(defense.map, "BaseDefenseMap");
        label(defense.t_BestWave, "BestWave");
        label(defense.t_CountofDay, "CountofDay");
        // Power saving only where a test asks for it.
        SaveMode::instance().SaverTime = 3600.0f;
    }

    StageManager& stages() { return game.stages(); }
    GameSystem& system() { return GameSystem::instance(); }
    // The runtime hands out the general advertising interface. The unchecked cast relies on the
    // harness running with the headless implementation, whose results and readiness a test can
    // script.
    engine::HeadlessAdvertising& ads() { return static_cast<engine::HeadlessAdvertising&>(game.runtime().advertising()); }
    CurrencyManager& ledger() { return CurrencyManager::instance(); }
    bool cameraOn() { return system().mainCam->enabled(); }
    const std::string& toast() { return WarningManager::instance().label->text(); }
    // The alert is a popup with a label of its own, separate from the toast. It stays up once
    // shown, so tests hide it before they look for a new one.
    bool alertShown() { return WarningController::instance().popup->activeSelf(); }
    const std::string& alert() { return WarningController::instance().label->text(); }

    // An entry button pressed and both halves of the transition over.
    template <class Press>
    void Enter(Press press) {
        // 1.1 s covers two halves of about 0.5 s, so a battle has been running for roughly a tenth
        // of a second when this returns. If the press is refused, the time simply passes.
        press();
        game.Seconds(1.1f);
    }
    // A return button pressed and both halves of the transition over.
    template <class Press>
    void Return(Press press) {
        press();
        game.Seconds(1.1f);
    }

    // Sets what the battle is supposed to have earned so far. Only the totals change; the ledger's
    // balances are left alone, so a later difference in them comes from the bonus.
    void SetTotals(double gold, double blood, double force, double maps) {
        stages().total_TakeGold = gold;
        stages().total_TakeBlood = blood;
        stages().total_TakeInsignia = force;
        stages().total_TakeMap = maps;
    }
    void ExpectTotals(double gold, double blood, double force, double maps) {
        EXPECT_EQ(stages().total_TakeGold, gold);
        EXPECT_EQ(stages().total_TakeBlood, blood);
        EXPECT_EQ(stages().total_TakeInsignia, force);
        EXPECT_EQ(stages().total_TakeMap, maps);
    }

    BattleHarness game;
};

TEST_F(BattleEntryTest, ANormalBattleOpensInTwoHalvesAndTheReturnClosesItTheSameWay) {
    StageManager& s = stages();
    s.currentStage = 3;
    ASSERT_TRUE(system().pause);

    // These effects come with the press itself, before any time has passed: the battle's type, the
    // saved stage, the power-saving state and the hidden turret.
    s.GoToWar();
    EXPECT_EQ(s.currentType, StageType::일반);
    EXPECT_EQ(game.progress().GetInt(StoreKey::Stage), 3);
    EXPECT_FALSE(SaveMode::instance().inLobby);
    EXPECT_TRUE(SaveMode::instance().counting);
    EXPECT_FALSE(game.turret().gameObject().activeSelf());
    EXPECT_TRUE(s.baseFromFade->activeSelf());

    // Up to the middle the base is still on screen and only its fade runs. The camera and the
    // canvases change over together between 0.4 s and 0.55 s, when the second fade takes over.
    game.Seconds(kBeforeHalf);
    EXPECT_TRUE(s.baseFromFade->activeSelf());
    EXPECT_FALSE(cameraOn());
    EXPECT_TRUE(s.baseCanvas->enabled());
    game.Seconds(kPastHalf);
    EXPECT_FALSE(s.baseFromFade->activeSelf());
    EXPECT_TRUE(s.battleToFade->activeSelf());
    EXPECT_TRUE(cameraOn());
    EXPECT_FALSE(s.baseCanvas->enabled());
    EXPECT_TRUE(s.battleCanvas->enabled());
    EXPECT_TRUE(s.ControllerCavas->enabled());
    EXPECT_TRUE(system().pause);

    // The battle is visible during the second half but still paused; it starts to move only once
    // that half is over.
    game.Seconds(kBeforeHalf);
    EXPECT_TRUE(system().pause);
    game.Seconds(kPastHalf);
    EXPECT_FALSE(s.battleToFade->activeSelf());
    EXPECT_FALSE(system().pause);

    // Let the battle fill the field and move everyone away from home.
    game.Seconds(2.0f);
    ASSERT_FALSE(game.spawner().UsingEnemyList.empty());
    // Both are moved off their home positions and a popup is left open, so that the checks after
    // the return can tell a real reset from values that never changed.
    game.player().transform().SetPosition(glm::vec3(2.0f, 0.0f, 3.0f));
    game.adjutant().transform().SetPosition(glm::vec3(-1.0f, 0.0f, 4.0f));
    s.pausePopup->SetActive(true);
    SetTotals(120, 3, 2, 0);
    s.ReturnToBase_Popup(1);

    // The press empties the totals and pauses at once, whereas the popups, the positions and the
    // enemies wait for the middle of the transition, when the base covers the field.
    s.ReturnToBase();
    ExpectTotals(0, 0, 0, 0);
    EXPECT_TRUE(system().pause);
    EXPECT_TRUE(SaveMode::instance().inLobby);
    EXPECT_FALSE(SaveMode::instance().counting);
    EXPECT_TRUE(s.battleFromFade->activeSelf());

    game.Seconds(kBeforeHalf);
    EXPECT_TRUE(cameraOn());
    // The summary stays on screen through the first half and closes together with the change of
    // canvases.
    EXPECT_TRUE(s.returnPopup->activeSelf());
    game.Seconds(kPastHalf);
    EXPECT_FALSE(cameraOn());
    EXPECT_TRUE(s.baseCanvas->enabled());
    EXPECT_FALSE(s.battleCanvas->enabled());
    EXPECT_FALSE(s.ControllerCavas->enabled());
    EXPECT_FALSE(s.pausePopup->activeSelf());
    EXPECT_FALSE(s.returnPopup->activeSelf());
    EXPECT_FALSE(s.battleFromFade->activeSelf());
    EXPECT_TRUE(s.baseToFade->activeSelf());
    // The player goes back to the origin and the adjutant to a fixed place beside him, not to
    // wherever they stood when the battle began.
    EXPECT_EQ(game.player().transform().position(), glm::vec3(0.0f));
    EXPECT_EQ(game.adjutant().transform().position(), glm::vec3(1.2f, 0.0f, -1.2f));
    EXPECT_TRUE(game.spawner().UsingEnemyList.empty());

    game.Seconds(0.5f);
    EXPECT_FALSE(s.baseToFade->activeSelf());
    EXPECT_TRUE(system().pause);
    // The field stays empty at the base.
    game.Seconds(1.0f);
    EXPECT_TRUE(game.spawner().UsingEnemyList.empty());
}

TEST_F(BattleEntryTest, TheMusicFollowsTheBattleOnlyWhileItIsOn) {
    // With setting 0 the battle plays at 0.1 and the base at 0.3, whatever the volume was before;
    // with setting 1 the 0.7 is left alone throughout.
    struct Case {
        int bgmSetting;
        float inBattle;
        float atBase;
    };
    for (const Case c : {Case{0, 0.1f, 0.3f}, Case{1, 0.7f, 0.7f}}) {
        SCOPED_TRACE(c.bgmSetting);
        game.settings().SetInt(SettingKey::BGMSetting, c.bgmSetting);
        // Set again for each case, because the first one leaves the volume at 0.3.
        stages().bgm->SetVolume(0.7f);
        Enter([this] { stages().GoToWar(); });
        EXPECT_FLOAT_EQ(stages().bgm->volume(), c.inBattle);
        Return([this] { stages().ReturnToBase(); });
        EXPECT_FLOAT_EQ(stages().bgm->volume(), c.atBase);
    }
}

TEST_F(BattleEntryTest, AfterADeathTheBonusWithoutAdvertisementsCreditsEveryTotalAgainAndReturnsAtOnce) {
    // Both buttons of the popup give the bonus when advertisements are removed.
    for (const bool bonusButton : {false, true}) {
        SCOPED_TRACE(bonusButton);
        Enter([this] { stages().GoToWar(); });
        PlayerController& player = game.player();
        // A negative evasion keeps the hit from being dodged, and the damage is one point more
        // than health and defence together, so the player dies from this single hit.
        player.evasion = -1.0f;
        player.TakeDamage(player.maxHp + player.def + 1.0);
        // The popup follows the killing hit by 2 s. After a death it cannot be closed to go on
        // fighting, so its close button is hidden.
        game.Seconds(2.1f);
        ASSERT_TRUE(stages().returnPopup->activeSelf());
        EXPECT_EQ(stages().t_ReturnTitle->text(), "부상을 당해 베이스로 복귀합니다");
        EXPECT_FALSE(stages().returnCloseButton->activeSelf());

        // Set only now, after the popup has opened, so both buttons read the setting at the moment
        // they are pressed.
        game.progress().SetInt(StoreKey::ad_remove, 1);
        SetTotals(1000, 7, 5, 1);
        // Balances are read just before the press, since earlier passes have already added to
        // them; the checks then look at the difference alone.
        const double gold = ledger().GetValue(Currency::골드);
        const double blood = ledger().GetValue(Currency::혈액샘플);
        const double force = ledger().GetValue(Currency::응축된힘);
        const double maps = ledger().GetValue(Currency::주인의지도);
        if (bonusButton) {
            stages().ReturnToBase_AD();
        } else {
            stages().ReturnToBase();
        }
        // All four totals are credited here, including the condensed force and the maps, which a
        // watched video does not pay.
        EXPECT_EQ(ledger().GetValue(Currency::골드), gold + 1000);
        EXPECT_EQ(ledger().GetValue(Currency::혈액샘플), blood + 7);
        EXPECT_EQ(ledger().GetValue(Currency::응축된힘), force + 5);
        EXPECT_EQ(ledger().GetValue(Currency::주인의지도), maps + 1);
        ExpectTotals(0, 0, 0, 0);
        EXPECT_EQ(toast(), "추가 보상이 자동 지급 되었습니다");
        EXPECT_EQ(ads().showCount(), 0);
        EXPECT_TRUE(stages().battleFromFade->activeSelf());

        game.Seconds(1.1f);
        EXPECT_FALSE(stages().returnPopup->activeSelf());
        EXPECT_FALSE(player.death);
        // Taken back so that the next pass also enters and dies without the setting.
        game.progress().SetInt(StoreKey::ad_remove, 0);
    }
}

TEST_F(BattleEntryTest, OnlyAFinishedAdvertisementPaysTheBonusOfGoldAndBlood) {
    struct Case {
        engine::ShowResult result;
        bool paid;
    };
    for (const Case c : {Case{engine::ShowResult::Finished, true}, Case{engine::ShowResult::Skipped, false},
                         Case{engine::ShowResult::Failed, false}}) {
        SCOPED_TRACE(static_cast<int>(c.result));
        Enter([this] { stages().GoToWar(); });
        SetTotals(1000, 7, 5, 1);
        stages().ReturnToBase_Popup(1);
        const double gold = ledger().GetValue(Currency::골드);
        const double blood = ledger().GetValue(Currency::혈액샘플);
        const double force = ledger().GetValue(Currency::응축된힘);
        const double maps = ledger().GetValue(Currency::주인의지도);
        // The count of shown videos runs on across the cases, so each case compares against its
        // own starting value.
        const int shown = ads().showCount();
        // Hidden first, because the alert of the paid case would otherwise still be up when the
        // next case expects none.
        WarningController::instance().popup->SetActive(false);

        ads().QueueResult(c.result);
        stages().ReturnToBase_AD();
        EXPECT_TRUE(stages().watchingAds);
        EXPECT_EQ(ads().showCount(), shown + 1);
        EXPECT_EQ(ads().lastPlacement(), "rewardedVideo");
        // The queued result arrives within these two frames; until then watchingAds stays true.
        game.Frames(2);
        EXPECT_FALSE(stages().watchingAds);
        EXPECT_EQ(ledger().GetValue(Currency::응축된힘), force);
        EXPECT_EQ(ledger().GetValue(Currency::주인의지도), maps);
        if (c.paid) {
            EXPECT_EQ(ledger().GetValue(Currency::골드), gold + 1000);
            EXPECT_EQ(ledger().GetValue(Currency::혈액샘플), blood + 7);
            // A paid bonus empties all four totals, though only gold and blood were credited, and
            // begins the return by itself.
            ExpectTotals(0, 0, 0, 0);
            EXPECT_TRUE(alertShown());
            EXPECT_EQ(alert(), "추가 지급이 완료되었습니다");
            EXPECT_TRUE(system().pause);
            game.Seconds(1.1f);
            EXPECT_FALSE(stages().returnPopup->activeSelf());
        } else {
            EXPECT_EQ(ledger().GetValue(Currency::골드), gold);
            EXPECT_EQ(ledger().GetValue(Currency::혈액샘플), blood);
            // After a skipped or failed video the totals and the popup remain and the battle is
            // not paused, so the player can still choose. The plain return at the end brings this
            // case home for the next one.
            ExpectTotals(1000, 7, 5, 1);
            EXPECT_FALSE(alertShown());
            EXPECT_FALSE(system().pause);
            game.Seconds(1.1f);
            EXPECT_TRUE(stages().returnPopup->activeSelf());
            Return([this] { stages().ReturnToBase(); });
        }
    }
}

TEST_F(BattleEntryTest, NoVideoReadyOrOneStillRunningRefusesWithTheAlert) {
    Enter([this] { stages().GoToWar(); });
    SetTotals(1000, 7, 5, 0);
    stages().ReturnToBase_Popup(1);

    // Two separate refusals lead to the same alert: no video is ready, or one is marked as still
    // running. The first must not leave watchingAds set, or later presses would be refused as
    // well.
    ads().SetReady(false);
    stages().ReturnToBase_AD();
    EXPECT_TRUE(alertShown());
    EXPECT_EQ(alert(), "광고가 모두 소진 되었습니다. 잠시 후 시도 해주세요");
    EXPECT_FALSE(stages().watchingAds);

    ads().SetReady(true);
    WarningController::instance().popup->SetActive(false);
    stages().watchingAds = true;
    stages().ReturnToBase_AD();
    EXPECT_TRUE(alertShown());

    EXPECT_EQ(ads().showCount(), 0);
    // Long enough for a full transition, so a return begun by mistake would have closed the popup
    // by now.
    game.Seconds(1.1f);
    ExpectTotals(1000, 7, 5, 0);
    EXPECT_TRUE(stages().returnPopup->activeSelf());
    EXPECT_FALSE(system().pause);
}

TEST_F(BattleEntryTest, BaseDefenceSetsUpItsWaveAndTheFourthEntryOfTheDayIsRefused) {
    BaseDefenseManager& defense = BaseDefenseManager::instance();
    // Two entries already used make this the third and last of the day. The wave of 4 left in the
    // manager must not survive the entry, which begins at index 0 again.
    game.progress().SetInt(StoreKey::BaseDefenseCount, 2);
    defense.currentWave = 4;

    Enter([this] { stages().GoToBaseDefense(); });
    EXPECT_EQ(stages().currentType, StageType::기지방어전);
    EXPECT_EQ(game.progress().GetInt(StoreKey::BaseDefenseCount), 3);
    EXPECT_TRUE(game.turret().gameObject().activeSelf());
    EXPECT_TRUE(defense.map->activeSelf());
    EXPECT_FALSE(system().cameraController->enabled());
    EXPECT_EQ(defense.currentWave, 0);
    EXPECT_EQ(defense.zombieMaxHP, 9710.0);
    EXPECT_EQ(defense.t_MissionTitle->text(), "1 웨이브");
    EXPECT_EQ(defense.t_ZombieCount->text(), "좀비 처치 ( 0/20 )");
    EXPECT_EQ(game.spawner().UsingEnemyList.size(), 20u);
    // Research level 0 gives a share of 5.5%, and the product is rounded to a whole number before
    // it becomes the turret's damage.
    EXPECT_EQ(game.turret().weapon->damage, std::nearbyint(game.player().weapon->damage * 0.055f));

    // The boss is on its way when the player gives up.
    defense.zombieCount = 7;
    game.spawner().bossHpBar->gameObject().SetActive(true);
    defense.total_TakeIron = 40;
    defense.total_TakeMap = 1;
    defense.total_TakeCristal = 300;
    // The stage manager's popup call is the same as in a normal battle; the current type decides
    // that the defence's own popup opens.
    stages().ReturnToBase_Popup(1);
    EXPECT_TRUE(defense.returnPopup->activeSelf());
    Return([this] { stages().BaseDefenseToBase(); });
    EXPECT_EQ(defense.total_TakeIron, 0);
    EXPECT_EQ(defense.total_TakeMap, 0);
    EXPECT_EQ(defense.total_TakeCristal, 0);
    EXPECT_EQ(defense.zombieCount, 0);
    EXPECT_FALSE(game.spawner().bossHpBar->gameObject().activeSelf());
    EXPECT_TRUE(system().cameraController->enabled());
    EXPECT_FALSE(defense.returnPopup->activeSelf());
    EXPECT_EQ(defense.t_CountofDay->text(), "3 / 3");
    EXPECT_TRUE(game.spawner().UsingEnemyList.empty());

    // With three entries counted the press is refused before any transition begins: no fade, no
    // further entry counted, and the base stays paused with its camera off.
    stages().GoToBaseDefense();
    EXPECT_EQ(toast(), "일일 입장 횟수를 모두 사용했습니다");
    EXPECT_FALSE(stages().baseFromFade->activeSelf());
    game.Seconds(1.1f);
    EXPECT_EQ(game.progress().GetInt(StoreKey::BaseDefenseCount), 3);
    EXPECT_TRUE(system().pause);
    EXPECT_FALSE(cameraOn());
}

TEST_F(BattleEntryTest, TheUnknownAreaCostsOneMapPerBoostLevelPlusOne) {
    UnknownManager& unknown = UnknownManager::instance();
    // A boost of 2 sets the price at 2 + 1 = 3 maps. Two maps are refused without being spent and
    // without changing the current type; the third makes the entry possible and leaves 0.
    unknown.rewardBoost = 2;
    unknown.currentStage = 4;
    ledger().Increase(Currency::주인의지도, 2);

    stages().GoToUnknwonArea();
    EXPECT_EQ(toast(), "주인의 지도가 부족합니다");
    EXPECT_EQ(ledger().GetValue(Currency::주인의지도), 2);
    EXPECT_FALSE(stages().baseFromFade->activeSelf());
    EXPECT_EQ(stages().currentType, StageType::일반);

    ledger().Increase(Currency::주인의지도, 1);
    stages().unknownPopup->SetActive(true);
    stages().CharacterInfoPopup->SetActive(true);
    Enter([this] { stages().GoToUnknwonArea(); });
    EXPECT_EQ(ledger().GetValue(Currency::주인의지도), 0);
    EXPECT_EQ(stages().currentType, StageType::미확인구역);
    EXPECT_EQ(game.progress().GetInt(StoreKey::UnknownStage), 4);
    EXPECT_FALSE(stages().unknownPopup->activeSelf());
    EXPECT_FALSE(stages().CharacterInfoPopup->activeSelf());
    EXPECT_FALSE(game.turret().gameObject().activeSelf());
    EXPECT_FALSE(BaseDefenseManager::instance().map->activeSelf());
    EXPECT_FALSE(system().pause);

    Spawner& spawner = game.spawner();
    // Stands for a mission already won: counts, flags and totals are all set, so each of them has
    // to be cleared by the return for the checks below to hold.
    spawner.unknownZombieCount = 100;
    spawner.unknownBossCount = 1;
    spawner.unknownSubClear = true;
    spawner.unknownClear = true;
    unknown.total_TakeBlood = 30;
    unknown.total_TakeForce = 20;
    unknown.total_TakeInsignia = 2;
    unknown.ReturnToBase_Popup(1);
    Return([this] { stages().UnknownReturnToBase(); });
    EXPECT_EQ(unknown.total_TakeBlood, 0);
    EXPECT_EQ(unknown.total_TakeForce, 0);
    EXPECT_EQ(unknown.total_TakeInsignia, 0);
    EXPECT_EQ(spawner.unknownZombieCount, 0);
    EXPECT_EQ(spawner.unknownBossCount, 0);
    EXPECT_FALSE(spawner.unknownSubClear);
    EXPECT_FALSE(spawner.unknownClear);
    EXPECT_FALSE(unknown.returnPopup->activeSelf());
    EXPECT_TRUE(system().pause);
    // The type still names the last battle after the return, so it cannot be used to tell whether
    // a battle is running.
    EXPECT_EQ(stages().currentType, StageType::미확인구역);
}

TEST_F(BattleEntryTest, TheReturnLeavesPowerSavingAndStartsNoCountdownAtTheBase) {
    SaveMode& saveMode = SaveMode::instance();
    // A delay of 5 s replaces the fixture's long one. Entry and waiting add up to 7.1 s without
    // input, enough to bring power saving on and turn the camera off.
    saveMode.TimeSet(5.0f);
    Enter([this] { stages().GoToWar(); });
    game.Seconds(6.0f);
    ASSERT_TRUE(saveMode.saveMode);
    EXPECT_FALSE(cameraOn());

    Return([this] { stages().ReturnToBase(); });
    EXPECT_FALSE(saveMode.saveMode);
    EXPECT_FLOAT_EQ(game.runtime().listenerVolume(), 1.0f);
    // Leaving power saving must not switch the camera on here, because at the base it is off
    // anyway. The 10 s that follow are twice the delay and show that no countdown runs there.
    EXPECT_FALSE(cameraOn());
    game.Seconds(10.0f);
    EXPECT_FALSE(saveMode.saveMode);
}

TEST_F(BattleEntryTest, TheTurretTakesAShareOfThePlayersDamageAndItsResearchedFireRate) {
    // The share is 5% + 0.5% * (damage level + 1), so level 114 gives 62.5%; the fire rate is 1 +
    // 0.02 * (speed level + 1), so level 899 gives 19.
    struct Case {
        int damageLevel;
        int speedLevel;
        double playerDamage;
        double turretDamage;
        float attackSpeed;
    };
    // The share is a 32-bit float: 5.5% reads a hair below, so 100 gives 5, not 5.5 rounded to 6.
    const Case cases[] = {
        {0, 0, 1000.0, 55.0, 1.02f},
        {0, 0, 100.0, 5.0, 1.02f},
        {9, 9, 35.0, 3.0, 1.2f},
        {114, 899, 4.0, 2.0, 19.0f},  // a share of exactly 0.625: 2.5 goes to the even 2
    };
    PlayerController& player = game.player();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damageLevel);
        game.progress().SetInt(StoreKey::TurretDamage, c.damageLevel);
        game.progress().SetInt(StoreKey::TurretSpeed, c.speedLevel);
        player.weapon->damage = c.playerDamage;
        // The turret is set up without entering a battle, since the call needs only the stored
        // levels and the player's weapon damage.
        BaseDefenseManager::instance().SetTurret();
        EXPECT_EQ(game.turret().weapon->damage, c.turretDamage);
        EXPECT_FLOAT_EQ(game.turret().attackSpeed, c.attackSpeed);
    }
}

// Whatever a battle still has scheduled when the player leaves it, even due just after the return
// has brought him home, never happens at the base nor in the next battle.
TEST_F(BattleEntryTest, NothingOfABattleHappensAfterTheReturnFromIt) {
    struct Case {
        const char* what;
        std::function<void()> enter;
        std::function<void()> schedule;  // sets the late event going
        float returnAfter;               // seconds from then to the return's press
        std::function<void()> leave;
    };
    BaseDefenseManager& defense = BaseDefenseManager::instance();
    Spawner& spawner = game.spawner();
    const auto normal = [this] { Enter([this] { stages().GoToWar(); }); };
    const auto baseDefense = [this] {
        // Two cases enter the defence; clearing the counter keeps the daily limit out of this
        // test.
        game.progress().SetInt(StoreKey::BaseDefenseCount, 0);
        Enter([this] { stages().GoToBaseDefense(); });
    };
    const auto leaveNormal = [this] { stages().ReturnToBase(); };
    const auto leaveDefense = [this] { stages().BaseDefenseToBase(); };
    // The times make the late event fall after the middle of the return. The death popup, for
    // example, is due at 2 s; the press comes at 0.5 s, the base appears at about 1 s and the
    // transition ends at about 1.5 s. The last case has no separate entry, because the event is
    // the entry's own end: leaving at 0.7 s cuts into its second half.
    const Case cases[] = {
        {"the death popup, 2 s after the killing hit", normal,
         [this] {
             game.player().evasion = -1.0f;
             game.player().TakeDamage(game.player().maxHp + game.player().def + 1.0);
         },
         0.5f, leaveNormal},
        {"the won mission's summary, 2 s after the boss",
         [this] {
             ledger().Increase(Currency::주인의지도, 1.0);
             Enter([this] { stages().GoToUnknwonArea(); });
         },
         [&spawner] { spawner.UnknownBossKill(); }, 0.5f, [this] { stages().UnknownReturnToBase(); }},
        {"the defence's boss, 1 s after the 20th kill", baseDefense,
         [&defense] {
             for (int i = 0; i < BaseDefenseManager::kWaveZombies; ++i) defense.zombieKill();
         },
         0.2f, leaveDefense},
        {"the defence's next wave, 1 s after the boss", baseDefense,
         [&spawner, &defense] {
             spawner.RemoveAll();
             defense.BossClear();
         },
         0.2f, leaveDefense},
        {"the boss toggle's end of the pause", normal, [&spawner] { spawner.BossStart(); }, 0.2f, leaveNormal},
        {"the entry's end of the pause", [] {}, [this] { stages().GoToWar(); }, 0.7f, leaveNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.enter();
        c.schedule();
        game.Seconds(c.returnAfter);
        c.leave();
        // Longer than the longest delay in the table, so an event that was still scheduled would
        // have happened by the time of the checks.
        game.Seconds(3.0f);
        EXPECT_TRUE(system().pause);
        EXPECT_FALSE(cameraOn());
        EXPECT_TRUE(spawner.UsingEnemyList.empty());
        EXPECT_FALSE(spawner.boss);
        EXPECT_FALSE(spawner.bossHpBar->gameObject().activeSelf());
        EXPECT_FALSE(spawner.fade->activeSelf());
        EXPECT_FALSE(stages().baseFromFade->activeSelf());
        EXPECT_FALSE(stages().battleToFade->activeSelf());
        EXPECT_FALSE(stages().returnPopup->activeSelf());
        EXPECT_FALSE(UnknownManager::instance().returnPopup->activeSelf());
        EXPECT_FALSE(defense.returnPopup->activeSelf());

        // The next battle starts clean.
        Enter([this] { stages().GoToWar(); });
        // Together with the entry this is 3.6 s of the new battle, again more than the 2 s of the
        // latest popups, so one carried over from the old battle would show.
        game.Seconds(2.5f);
        EXPECT_FALSE(system().pause);
        EXPECT_FALSE(game.player().death);
        EXPECT_FALSE(stages().returnPopup->activeSelf());
        EXPECT_FALSE(UnknownManager::instance().returnPopup->activeSelf());
        Return(leaveNormal);
    }
}

TEST_F(BattleEntryTest, AnEntryButtonPressedAgainDuringATransitionIsIgnored) {
    BaseDefenseManager& defense = BaseDefenseManager::instance();
    stages().GoToBaseDefense();
    game.Seconds(kBeforeHalf);
    // The first entry is 0.4 s old. Neither the same button nor another one may restart it, change
    // its type or use up a second entry.
    stages().GoToBaseDefense();
    stages().GoToWar();
    game.Seconds(1.0f);
    EXPECT_EQ(stages().currentType, StageType::기지방어전);
    EXPECT_EQ(game.progress().GetInt(StoreKey::BaseDefenseCount), 1);
    EXPECT_EQ(game.spawner().UsingEnemyList.size(), 20u);

    // Entry buttons uncovered while the base comes back do nothing either.
    stages().BaseDefenseToBase();
    // Past the middle, so the base canvas with its buttons is visible again while the second half
    // still runs. The ignored press leaves the type as it was and the base paused.
    game.Seconds(0.7f);
    stages().GoToWar();
    game.Seconds(2.0f);
    EXPECT_TRUE(system().pause);
    EXPECT_EQ(stages().currentType, StageType::기지방어전);
    EXPECT_TRUE(game.spawner().UsingEnemyList.empty());
    EXPECT_EQ(defense.t_CountofDay->text(), "1 / 3");

    // Two maps would pay for two entries at one each. One map left shows that the second press,
    // made before any time had passed, charged nothing.
    ledger().Increase(Currency::주인의지도, 2.0);
    stages().GoToUnknwonArea();
    stages().GoToUnknwonArea();
    game.Seconds(1.1f);
    EXPECT_EQ(ledger().GetValue(Currency::주인의지도), 1.0);
}

TEST_F(BattleEntryTest, TheTurretTakesAFreshAimAtEachEntry) {
    Enter([this] { stages().GoToBaseDefense(); });
    Return([this] { stages().BaseDefenseToBase(); });
    // A target kept from the last defence, back in the pool now, standing right at the turret:
    // no zombie of the new wave could be nearer.
    EnemyController& pooled = *game.spawner().ReadyEnemyList.back();
    pooled.transform().SetPosition(game.turret().transform().position());
    game.turret().target = &pooled;

    Enter([this] { stages().GoToBaseDefense(); });
    const std::vector<EnemyController*>& living = game.spawner().UsingEnemyList;
    ASSERT_NE(game.turret().target, nullptr);
    // The check is membership of the living list, not just a target that is set: the pooled enemy
    // would satisfy the null check too.
    EXPECT_NE(std::find(living.begin(), living.end(), game.turret().target), living.end());
}

TEST_F(BattleEntryTest, TheBaseDefenceScreenShowsTheBestWaveAndTheEntriesOfTheDay) {
    BaseDefenseManager& defense = BaseDefenseManager::instance();
    defense.UIRefresh();
    EXPECT_EQ(defense.t_BestWave->text(), "클리어 기록 없음");
    EXPECT_EQ(defense.t_CountofDay->text(), "0 / 3");
    // The stored record is shown as it is, with no 1 added, because it already counts waves from
    // 1. The refresh reads both values from the store, so writing them there is enough to change
    // the labels.
    game.progress().SetInt(StoreKey::BestBaseDefense, 12);
    game.progress().SetInt(StoreKey::BaseDefenseCount, 2);
    defense.UIRefresh();
    EXPECT_EQ(defense.t_BestWave->text(), "12 웨이브");
    EXPECT_EQ(defense.t_CountofDay->text(), "2 / 3");
}

}  // namespace
