/*
 * Checks the base defence's wave progression, its turret research and its daily entry limit by
 * driving the manager singleton inside a battle harness. The first tests call the manager
 * directly, let simulated seconds pass where an effect is delayed, and then compare labels, stored
 * progress, currency and the spawner's living enemies. The fixture further down adds a scripted
 * server clock, so that a test decides which day the server reports and whether it answers at all.
 * Stored levels, counters and iron are put in place before the call that reads them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "battle/EnemyController.h"
#include "battle/SoftBar.h"
#include "core/CurrencyManager.h"
#include "core/KeyValueStore.h"
#include "core/LevelSystem.h"
#include "core/NumberFormat.h"
#include "core/StoreKeys.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "server/ServerTimeManager.h"
#include "stages/BaseDefenseManager.h"
#include "support/BattleHarness.h"
#include "support/FakeGameServerClient.h"
#include "ui/WarningManager.h"

namespace {

using testing_support::BattleHarness;
using testing_support::FakeGameServerClient;

const std::string& Toast() { return WarningManager::instance().label->text(); }

// Expected figures for one zero-based wave. In both rows below the boss has 50 times the zombie's
// health less 5000 (9710 * 50 - 5000 = 480500) and 15 times its damage (62 * 15 = 930).
struct WaveStatistics {
    int wave;
    double zombieMaxHP;
    double zombieDamage;
    float zombieRunSpeed;
    double bossMaxHP;
    double bossDamage;
    float bossRunSpeed;
};

TEST(BaseDefenseManagerTest, StatisticsFollowTheWave) {
    const WaveStatistics cases[] = {
        {0, 9710.0, 62.0, 3.62f, 480500.0, 930.0, 3.31f},
        {1, 3346210.0, 8262.0, 4.62f, 167305500.0, 123930.0, 3.81f},
    };
    BattleHarness game;
    game.Begin();
    BaseDefenseManager& defense = BaseDefenseManager::instance();
    for (const WaveStatistics& expected : cases) {
        SCOPED_TRACE(expected.wave);
        // Refresh works the figures out from currentWave, so the wave must be set first. One
        // harness serves both rows, which also shows that nothing of wave 0 is left in wave 1.
        defense.currentWave = expected.wave;
        defense.Refresh();
        EXPECT_EQ(defense.zombieMaxHP, expected.zombieMaxHP);
        EXPECT_EQ(defense.zombieDamage, expected.zombieDamage);
        EXPECT_FLOAT_EQ(defense.zombieRunSpeed, expected.zombieRunSpeed);
        EXPECT_EQ(defense.bossMaxHP, expected.bossMaxHP);
        EXPECT_EQ(defense.bossDamage, expected.bossDamage);
        EXPECT_FLOAT_EQ(defense.bossRunSpeed, expected.bossRunSpeed);
    }
}

TEST(BaseDefenseManagerTest, TwentiethKillBringsTheBossASecondLaterAndItsDeathTheNextWave) {
    BattleHarness game;
    game.EnterNormalBattle();
    game.stages().currentType = StageType::기지방어전;
    BaseDefenseManager& defense = BaseDefenseManager::instance();
    defense.Refresh();
    Spawner& spawner = game.spawner();
    // With the mission off and the field cleared, the list of living enemies holds only what the
    // wave logic adds later.
    spawner.MissionOff();
    spawner.RemoveAll();

    for (int kill = 0; kill < 19; ++kill) defense.zombieKill();
    EXPECT_EQ(defense.t_ZombieCount->text(), "좀비 처치 ( 19/20 )");
    EXPECT_FALSE(defense.ZombieCheckMark->activeSelf());
    defense.zombieKill();
    EXPECT_EQ(defense.t_ZombieCount->text(), "좀비 처치 ( 20/20 )");
    EXPECT_TRUE(defense.ZombieCheckMark->activeSelf());
    // The counter is already back at 0 for the next wave, while the label keeps showing 20/20
    // until the boss falls.
    EXPECT_EQ(defense.zombieCount, 0);
    EXPECT_TRUE(spawner.bossHpBar->gameObject().activeSelf());
    EXPECT_EQ(spawner.bossHpBar->mainBar->fillAmount(), 1.0f);

    // Brackets the one-second delay: nothing at 0.9 s, the boss at 1.1 s. Its health is the wave 0
    // figure.
    game.Seconds(0.9f);
    EXPECT_TRUE(spawner.UsingEnemyList.empty());
    game.Seconds(0.2f);
    ASSERT_EQ(spawner.UsingEnemyList.size(), 1u);
    EXPECT_TRUE(spawner.UsingEnemyList.front()->boss);
    EXPECT_EQ(spawner.UsingEnemyList.front()->maxHp, 480500.0);

    // First clear of wave 1: 300 crystals and a map besides the iron the enemy pays.
    defense.BossClear();
    // currentWave counts from 0, the title and the stored record from 1. Clearing index 0
    // therefore stores a best of 1, moves to index 1 and titles it as wave 2, with the statistics
    // refreshed in the same call.
    EXPECT_EQ(defense.currentWave, 1);
    EXPECT_EQ(defense.t_MissionTitle->text(), "2 웨이브");
    EXPECT_EQ(defense.t_ZombieCount->text(), "좀비 처치 ( 0/20 )");
    EXPECT_EQ(game.progress().GetInt(StoreKey::BestBaseDefense), 1);
    EXPECT_EQ(CurrencyManager::instance().GetValue(Currency::크리스탈), 300.0);
    EXPECT_EQ(CurrencyManager::instance().GetValue(Currency::주인의지도), 1.0);
    EXPECT_EQ(defense.zombieMaxHP, 3346210.0);

    // The boss is taken off the field by hand, since BossClear was called without killing it, so
    // the 20 counted are the new wave alone.
    spawner.RemoveAll();
    game.Seconds(1.1f);
    EXPECT_EQ(spawner.UsingEnemyList.size(), 20u);

    // Beating wave 1 again in a later battle pays nothing extra.
    defense.currentWave = 0;
    // The stored best is already 1, so this clear sets no record, and both the balance and the
    // battle's running total stay at 300.
    defense.BossClear();
    EXPECT_EQ(CurrencyManager::instance().GetValue(Currency::크리스탈), 300.0);
    EXPECT_EQ(defense.total_TakeCristal, 300.0);
}

TEST(BaseDefenseManagerTest, ResearchPanelsShowTheLevelTheirNextStepAndItsCubedCost) {
    // Expected texts for a stored level. Damage is 5% + 0.5% * (level + 1), so level 9 gives
    // 10.00% now and 10.50% next. Fire rate is 1 + 0.02 * (level + 1), so 1.20 and 1.22. The cost
    // is (level + 1) cubed: 10 * 10 * 10 = 1000, printed as 1A.
    struct Case {
        int level;
        double cost;
        const char* costText;
        const char* damageTitle;
        const char* damageNow;
        const char* damageNext;
        const char* speedTitle;
        const char* speedNow;
        const char* speedNext;
    };
    const Case cases[] = {
        {0, 1.0, "1", "Lv.1 터렛 데미지 연구", "현재 레벨 : 플레이어 데미지의 5.50%",
         "다음 레벨 : 플레이어 데미지의 <color=#F3CE94>6.00%</color>", "Lv.1 터렛 사격속도 연구", "현재 레벨 : 1.02",
         "다음 레벨 : <color=#F3CE94>1.04</color>"},
        {9, 1000.0, "1A", "Lv.10 터렛 데미지 연구", "현재 레벨 : 플레이어 데미지의 10.00%",
         "다음 레벨 : 플레이어 데미지의 <color=#F3CE94>10.50%</color>", "Lv.10 터렛 사격속도 연구",
         "현재 레벨 : 1.20", "다음 레벨 : <color=#F3CE94>1.22</color>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        BattleHarness game;
        // The levels are stored before the scene begins, and one frame is enough to fill the
        // panels without a refresh call from the test.
        game.progress().SetInt(StoreKey::TurretDamage, c.level);
        game.progress().SetInt(StoreKey::TurretSpeed, c.level);
        game.Begin();
        game.Frames(1);
        const BaseDefenseManager::UpgradeUI& damage = BaseDefenseManager::instance().upgradeUI[0];
        const BaseDefenseManager::UpgradeUI& speed = BaseDefenseManager::instance().upgradeUI[1];
        for (const BaseDefenseManager::UpgradeUI* panel : {&damage, &speed}) {
            EXPECT_EQ(panel->totalConsomeIron, c.cost);
            EXPECT_EQ(panel->t_ConsomeIron->text(), c.costText);
        }
        EXPECT_EQ(damage.t_Title->text(), c.damageTitle);
        EXPECT_EQ(damage.t_CurrentLevel->text(), c.damageNow);
        EXPECT_EQ(damage.t_NextLevel->text(), c.damageNext);
        EXPECT_EQ(speed.t_Title->text(), c.speedTitle);
        EXPECT_EQ(speed.t_CurrentLevel->text(), c.speedNow);
        EXPECT_EQ(speed.t_NextLevel->text(), c.speedNext);
    }
}

TEST(BaseDefenseManagerTest, ResearchIsPaidInIronAndRefusedWhenShort) {
    BattleHarness game;
    game.Begin();
    game.Frames(1);
    BaseDefenseManager& defense = BaseDefenseManager::instance();
    CurrencyManager& ledger = CurrencyManager::instance();

    // Exactly the price: the level rises and the panel asks 8 for the next.
    ledger.Increase(Currency::철광석, 1.0);
    defense.DamageLevelUp();
    EXPECT_EQ(ledger.GetValue(Currency::철광석), 0.0);
    EXPECT_EQ(game.progress().GetInt(StoreKey::TurretDamage), 1);
    EXPECT_EQ(defense.upgradeUI[0].t_Title->text(), "Lv.2 터렛 데미지 연구");
    EXPECT_EQ(defense.upgradeUI[0].t_ConsomeIron->text(), "8");

    // One short.
    ledger.Increase(Currency::철광석, 7.0);
    // Level 1 asks 2 cubed, which is 8, against a balance of 7. A refused purchase must change
    // neither the iron, the level nor the panel.
    defense.DamageLevelUp();
    EXPECT_EQ(Toast(), "철광석이 부족합니다");
    EXPECT_EQ(ledger.GetValue(Currency::철광석), 7.0);
    EXPECT_EQ(game.progress().GetInt(StoreKey::TurretDamage), 1);
    EXPECT_EQ(defense.upgradeUI[0].t_Title->text(), "Lv.2 터렛 데미지 연구");

    // The fire-rate research has a price of its own.
    defense.SpeedLevelUp();
    // Fire rate is still at level 0, so it costs 1 and leaves 7 - 1 = 6, although the damage
    // research already asks 8.
    EXPECT_EQ(ledger.GetValue(Currency::철광석), 6.0);
    EXPECT_EQ(game.progress().GetInt(StoreKey::TurretSpeed), 1);
    EXPECT_EQ(defense.upgradeUI[1].t_CurrentLevel->text(), "현재 레벨 : 1.04");
}

TEST(BaseDefenseManagerTest, TheFireRateResearchStopsAtLevel900) {
    BattleHarness game;
    game.progress().SetInt(StoreKey::TurretSpeed, 899);
    game.Begin();
    game.Frames(1);
    BaseDefenseManager& defense = BaseDefenseManager::instance();
    CurrencyManager& ledger = CurrencyManager::instance();
    // Far more iron than two steps need, so only the level limit can refuse the second press. A
    // double holds whole numbers of this size exactly, which allows the equality checks.
    ledger.Increase(Currency::철광석, 1e12);

    defense.SpeedLevelUp();  // 900 cubed
    EXPECT_EQ(game.progress().GetInt(StoreKey::TurretSpeed), 900);
    EXPECT_EQ(ledger.GetValue(Currency::철광석), 1e12 - 729000000.0);

    defense.SpeedLevelUp();
    EXPECT_EQ(Toast(), "이미 최대 레벨입니다");
    EXPECT_EQ(game.progress().GetInt(StoreKey::TurretSpeed), 900);
    EXPECT_EQ(ledger.GetValue(Currency::철광석), 1e12 - 729000000.0);
}

// The daily entries against a scripted server clock. The phone's clock and the server's move
// together; each test chooses what is stored and whether the server answers.
class BaseDefenseDayTest : public ::testing::Test {
protected:
    BaseDefenseDayTest() { ServerTimeManager::instance().client = &service; }

    static LocalDateTime At(int year, int month, int day, int hour = 0) {
        return LocalDateTime{year, month, day, hour, 0, 0};
    }

    // Both clocks at `utc`; the server answers with it from now on.
    void ClocksAt(const LocalDateTime& utc) {
        // The device gets the same instant with a zone offset of nine hours, which is why 15:00
        // UTC is midnight for the player.
        game.runtime().device().SetFixedTime(engine::Device::UtcTime(NumberFormat::ToSysSeconds(utc)),
                                             std::chrono::hours(9));
        // Index 10 lies between the date and the time; putting T there and appending Z gives the
        // ISO 8601 form, for example 2026-12-22T12:00:00Z.
        std::string text = NumberFormat::FormatDateTime(utc);
        text[10] = 'T';
        service.AnswerAlways(FakeGameServerClient::Operation::ReadServerTime,
                             ServiceResult::Success(nlohmann::json{{"utcTime", text + "Z"}}.dump()));
    }
    void Offline() {
        service.AnswerAlways(FakeGameServerClient::Operation::ReadServerTime, ServiceResult::NoConnection("no route"));
    }
    // The scene begun at `level`, its creation step run.
    void Start(int level) {
        game.Begin();
        // The level has to be set between Begin and the first frame, because the creation step
        // already depends on it: below 50 it does not ask the server.
        LevelSystem::instance().level = level;
        game.Frames(1);
    }
    // What the file holds, read by a second store: only what was flushed is there.
    std::string SavedDay() {
        game.progress().Flush();
        KeyValueStore file(game.dataDir() / "progress.db");
        return file.GetString(StoreKey::BaseDefenseTIme, "none");
    }
    // The default of -1 tells a counter that was never stored from one stored as 0.
    int count() { return game.progress().GetInt(StoreKey::BaseDefenseCount, -1); }
    const std::string& countText() { return BaseDefenseManager::instance().t_CountofDay->text(); }
    // Counts the log entries that are exactly the reset message, which tells a real reset from a
    // counter that was 0 anyway.
    int resets() {
        int n = 0;
        for (const engine::LogEntry& entry : log.entries()) n += entry.text == "기지 방어전 횟수 초기화" ? 1 : 0;
        return n;
    }

    // Members are destroyed in reverse order, so the harness goes first, while the service that
    // the time manager points to and the log capture still exist.
    engine::LogCapture log;
    FakeGameServerClient service;
    BattleHarness game;
};

TEST_F(BaseDefenseDayTest, TheGateOpensTheWindowAtLevel50) {
    ClocksAt(At(2026, 12, 22, 12));
    Start(49);
    BaseDefenseManager& defense = BaseDefenseManager::instance();
    EXPECT_EQ(service.CallCount(FakeGameServerClient::Operation::ReadServerTime), 0);
    defense.PopupOn();
    EXPECT_EQ(Toast(), "기지 방어전은 레벨 50부터 이용 가능합니다");
    EXPECT_FALSE(defense.popup->activeSelf());
    EXPECT_FALSE(game.progress().HasKey(StoreKey::BaseDefenseTIme));

    LevelSystem::instance().level = 50;
    defense.PopupOn();
    EXPECT_TRUE(defense.popup->activeSelf());
    EXPECT_EQ(SavedDay(), "2026-12-22 00:00:00");
    EXPECT_EQ(countText(), "0 / 3");
    EXPECT_EQ(defense.t_BestWave->text(), "클리어 기록 없음");
}

TEST_F(BaseDefenseDayTest, TheEntriesOfADayStartAgainOnTheServersNextDay) {
    // 21:00 in Korea: the first start stores the day with its counter at 0.
    ClocksAt(At(2026, 12, 22, 12));
    // A counter left over without a stored day is cleared at the start, but storing the first day
    // is not logged as a reset.
    game.progress().SetInt(StoreKey::BaseDefenseCount, 2);
    Start(50);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(SavedDay(), "2026-12-22 00:00:00");
    EXPECT_EQ(resets(), 0);

    // Three entries later, the same day.
    game.progress().SetInt(StoreKey::BaseDefenseCount, 3);
    BaseDefenseManager::instance().PopupOn();
    EXPECT_EQ(countText(), "3 / 3");

    // 15:00 UTC is midnight in Korea: the first opening of the window starts the day anew.
    ClocksAt(At(2026, 12, 22, 15));
    BaseDefenseManager::instance().PopupOn();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(countText(), "0 / 3");
    EXPECT_EQ(SavedDay(), "2026-12-23 00:00:00");
    EXPECT_EQ(resets(), 1);
    game.progress().SetInt(StoreKey::BaseDefenseCount, 1);
    BaseDefenseManager::instance().PopupOn();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(resets(), 1);
}

TEST_F(BaseDefenseDayTest, WithoutTheServersDayTheEntriesStayUsedUntilItAnswers) {
    game.progress().SetInt(StoreKey::BaseDefenseCount, 3);
    game.progress().SetString(StoreKey::BaseDefenseTIme, "2026-12-21 00:00:00");
    game.progress().Save();
    // ClocksAt comes first so that the phone already shows the 22nd when the server stops
    // answering. The counter staying at 3 shows that the phone's date alone does not start a new
    // day.
    ClocksAt(At(2026, 12, 22, 12));
    Offline();
    Start(50);
    EXPECT_EQ(Toast(), "네트워크가 연결되어야 가능한 기능입니다");
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(countText(), "3 / 3");
    EXPECT_EQ(SavedDay(), "2026-12-21 00:00:00");
    EXPECT_EQ(resets(), 0);

    // The server answers again: the new day resets the counter once.
    ClocksAt(At(2026, 12, 22, 12));
    BaseDefenseManager::instance().PopupOn();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(SavedDay(), "2026-12-22 00:00:00");
    EXPECT_EQ(resets(), 1);
}

}  // namespace
