/*
 * Runs the spawner inside a whole simulated battle and checks what it puts on the field, when and
 * where, and how the field is cleared again. The fixture enters a normal battle with the shooters
 * switched off, then each test steps frames or calls the spawner directly and reads its lists.
 * Enemies come from a fixed pool: a placed one moves from ReadyEnemyList to UsingEnemyList, a
 * killed one leaves the living list at once but plays its death before it is free, and RemoveAll
 * returns them all together. The mission tests set the stage type before calling MissionOff,
 * because the spawner chooses popups, statistics and placement by that type.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "battle/EnemyController.h"
#include "battle/EnemyHpBar.h"
#include "battle/PlayerController.h"
#include "battle/SoftBar.h"
#include "battle/SoldierController.h"
#include "battle/Spawner.h"
#include "core/StoreKeys.h"
#include "engine/Text.h"
#include "stages/BaseDefenseManager.h"
#include "stages/StageManager.h"
#include "stages/StageType.h"
#include "stages/UnknownManager.h"
#include "support/BattleHarness.h"
#include "ui/GameSystem.h"

namespace {

// Draws that never drop blood or force (a drop needs at most 4).
constexpr double kNoDrop = 100;
// Scripted float draws are clamped into the asked range: these pick its two ends.
constexpr double kLowEnd = -1e9;
constexpr double kHighEnd = 1e9;

// The main scene's battle field in a normal battle. The player and the adjutant stand still and
// hold their fire (their behaviours are off) and cannot die, so the field changes only through
// the spawner and the kills a test makes.
class SpawnerTest : public ::testing::Test {
protected:
    testing_support::BattleHarness game;
    Spawner* spawner = nullptr;
    PlayerController* player = nullptr;

    // The level has to be stored before the battle is entered, because the spawner reads it on
    // creation. Storage counts from zero while regenStage counts from one, so the default 0 starts
    // at level 1 and a cap of 3 zombies. No frame is run here, so a test decides itself when the
    // first zombie appears.
    void Enter(int storedRegenStage = 0) {
        game.progress().SetInt(StoreKey::RegenStage, storedRegenStage);
        game.EnterNormalBattle();
        spawner = &game.spawner();
        player = &game.player();
        player->SetEnabled(false);
        if (player->soldier != nullptr) player->soldier->SetEnabled(false);
        player->maxHp = player->currentHp = 1e12;
        player->transform().SetPosition(glm::vec3(0.0f));
    }

    GameSystem& system() { return GameSystem::instance(); }
    StageManager& stages() { return StageManager::instance(); }
    int living() const { return static_cast<int>(spawner->UsingEnemyList.size()); }

    // Deals exactly the remaining health, so one call kills at any maximum. The script covers the
    // two drop draws made on death; clearing it afterwards lets later placements draw freely again
    // instead of reading leftovers.
    void Kill(EnemyController& enemy) {
        game.runtime().random().Script({kNoDrop, kNoDrop});
        enemy.TakeDamage(enemy.currentHp, false);
        game.runtime().random().ClearScript();
    }

    // Every enemy of the pool is free, once, in pool order.
    void ExpectAllFree() const {
        EXPECT_TRUE(spawner->UsingEnemyList.empty());
        // Comparing whole lists checks the order as well as the contents, so a missing, repeated
        // or misplaced enemy fails here. Tests that place enemies after RemoveAll can therefore
        // count on the same starting order.
        EXPECT_EQ(spawner->ReadyEnemyList, spawner->EnemyList);
        for (const EnemyController* enemy : spawner->EnemyList) {
            EXPECT_FALSE(enemy->gameObject().activeSelf());
            EXPECT_FALSE(enemy->death);
            EXPECT_EQ(enemy->hpBar, nullptr);
        }
    }
};

// The cap is level × 3 living zombies and each frame adds at most one, so level 1 fills in three
// frames and then holds. A kill opens one place, which the next frame fills with another enemy
// from the pool.
TEST_F(SpawnerTest, FieldHoldsThreeZombiesPerLevelPlacingOneAFrame) {
    Enter();
    game.Frames(1);
    EXPECT_EQ(living(), 1);
    game.Frames(2);
    EXPECT_EQ(living(), 3);
    for (int frame = 0; frame < 30; ++frame) {
        game.Frames(1);
        ASSERT_LE(living(), 3);
    }

    // Take the reference before the kill: the kill removes the entry from UsingEnemyList, while
    // the enemy itself lives on in the pool.
    EnemyController& dead = *spawner->UsingEnemyList.front();
    Kill(dead);
    EXPECT_EQ(living(), 2);
    game.Frames(1);
    EXPECT_EQ(living(), 3);
    EXPECT_TRUE(dead.gameObject().activeSelf());  // still playing its death
    EXPECT_EQ(std::count(spawner->UsingEnemyList.begin(), spawner->UsingEnemyList.end(), &dead), 0);

    for (const int stored : {2, 4}) {
        SCOPED_TRACE(stored);
        // MissionOn reads the stored level again, so writing the store alone would leave the old
        // cap. Stored 2 becomes level 3 and 9 zombies, stored 4 becomes level 5 and 15; twenty
        // frames are enough for either at one a frame.
        game.progress().SetInt(StoreKey::RegenStage, stored);
        spawner->MissionOn();
        spawner->RemoveAll();
        game.Frames(20);
        EXPECT_EQ(living(), (stored + 1) * 3);
    }
}

TEST_F(SpawnerTest, CreationRestoresTheStoredRegenerationLevel) {
    Enter(2);
    EXPECT_EQ(spawner->regenStage, 3);
    EXPECT_EQ(spawner->t_RegenStage->text(), "3단계");
    EXPECT_EQ(static_cast<int>(spawner->EnemyList.size()), spawner->pool_Count);
    // The pool must hold at least one full base defence wave, since that wave is placed in a
    // single call.
    EXPECT_GE(spawner->pool_Count, Spawner::kWaveSize);
}

TEST_F(SpawnerTest, RegenerationButtonsStayWithinOneToFive) {
    struct Step {
        bool next;
        int level;
    };
    // Starts at level 1 with a step down that must stay at 1, climbs to 5, tries to pass it, then
    // comes down to 4. The repeated 5 and the step after it show that the extra press is not
    // remembered.
    const Step steps[] = {{false, 1}, {true, 2}, {true, 3}, {true, 4}, {true, 5}, {true, 5}, {false, 4}};
    Enter();
    EXPECT_EQ(spawner->t_RegenStage->text(), "1단계");
    for (const Step& step : steps) {
        if (step.next) {
            spawner->RegenStageNext();
        } else {
            spawner->RegenStagePrev();
        }
        SCOPED_TRACE(step.level);
        EXPECT_EQ(spawner->regenStage, step.level);
        EXPECT_EQ(spawner->t_RegenStage->text(), std::to_string(step.level) + "단계");
        // The default of -1 lies outside the stored range of 0 to 4, so a key that was never
        // written fails instead of passing as level 1.
        EXPECT_EQ(game.progress().GetInt(StoreKey::RegenStage, -1), step.level - 1);
    }
}

TEST_F(SpawnerTest, MissionBattlesRunFifteenAndANormalBattleReturnsToTheStoredLevel) {
    Enter(1);
    BaseDefenseManager& defense = BaseDefenseManager::instance();

    // The type is set first because MissionOff picks the popup from it: the unknown area shows its
    // own, base defence shows the manager's, and each hides the other.
    stages().currentType = StageType::미확인구역;
    spawner->RemoveAll();
    spawner->MissionOff();
    // A mission raises only the working level, to 5 and so 15 zombies. The label keeps showing the
    // stored level, 1 + 1 = 2, and MissionOn goes back to that.
    EXPECT_EQ(spawner->regenStage, 5);
    EXPECT_EQ(spawner->t_RegenStage->text(), "2단계");
    EXPECT_FALSE(spawner->regenStage_Go->activeSelf());
    EXPECT_FALSE(spawner->bossButton->activeSelf());
    EXPECT_TRUE(spawner->UnknownMissionPopup->activeSelf());
    EXPECT_FALSE(defense.missionPopup->activeSelf());
    game.Frames(20);
    EXPECT_EQ(living(), 15);

    stages().currentType = StageType::기지방어전;
    spawner->RemoveAll();
    spawner->MissionOff();
    EXPECT_FALSE(spawner->UnknownMissionPopup->activeSelf());
    EXPECT_TRUE(defense.missionPopup->activeSelf());
    game.Frames(5);
    EXPECT_EQ(living(), 0);  // base defence places waves on request only

    stages().currentType = StageType::일반;
    spawner->MissionOn();
    EXPECT_EQ(spawner->regenStage, 2);
    EXPECT_TRUE(spawner->regenStage_Go->activeSelf());
    EXPECT_TRUE(spawner->bossButton->activeSelf());
    EXPECT_FALSE(spawner->UnknownMissionPopup->activeSelf());
    EXPECT_FALSE(defense.missionPopup->activeSelf());
    // Ten frames leave room to overshoot, so stopping at 6 shows that the cap is again 2 × 3 and
    // not the mission's 15.
    game.Frames(10);
    EXPECT_EQ(living(), 6);
}

TEST_F(SpawnerTest, ZombiesComeInTheBandBehindThePlayer) {
    Enter();
    player->transform().SetPosition({2.0f, 0.0f, 3.0f});
    // The first draw is x and the second z. Around the player at (2, 3) the band spans x from 2 -
    // 15 to 2 + 15 and z from 3 - 12 to 3 - 5, so low and high give (-13, -2), then high and low
    // give (17, -9).
    game.runtime().random().Script({kLowEnd, kHighEnd});
    // Update is called directly, so nothing else in a frame can take the scripted draws.
    spawner->Update();
    game.runtime().random().Script({kHighEnd, kLowEnd});
    spawner->Update();
    ASSERT_EQ(living(), 2);
    const glm::vec3 first = spawner->UsingEnemyList[0]->transform().position();
    const glm::vec3 second = spawner->UsingEnemyList[1]->transform().position();
    EXPECT_FLOAT_EQ(first.x, -13.0f);
    EXPECT_FLOAT_EQ(first.z, -2.0f);
    EXPECT_FLOAT_EQ(second.x, 17.0f);
    EXPECT_FLOAT_EQ(second.z, -9.0f);
    EXPECT_EQ(first.y, 0.0f);
    // The first zombie is about 15.8 units from the player and the second about 19.2, so the
    // later, farther one must not take the aim.
    EXPECT_EQ(player->target, spawner->UsingEnemyList[0]);  // the shooters were told
}

// One battle mode and enemy kind with the values a placed enemy must carry. A reward the mode does
// not give is expected to be 0, not left over from an earlier use of the pooled enemy.
struct RecordCase {
    StageType mode;
    bool boss;
    double maxHp, damage;
    float runSpeed;
    double gold, exp, blood, force, insignia;
};

TEST_F(SpawnerTest, PlacedEnemiesTakeTheStatisticsOfTheBattleMode) {
    Enter();
    system().Pause();  // placing by hand below
    StageManager& stage = stages();
    // The tens digit names the source and the units digit the field: 1x and 2x are the stage's
    // zombie and boss, 3x and 4x the unknown area's, 5x and 6x base defence's. A value copied from
    // the wrong record shows at once in the failure message.
    stage.zombieMaxHP = 11;
    stage.zombieDamage = 12;
    stage.zombieRunSpeed = 1.1f;
    stage.zombieTakeGold = 13;
    stage.zombieTakeExp = 14;
    stage.bossMaxHP = 21;
    stage.bossDamage = 22;
    stage.bossRunSpeed = 2.1f;
    stage.bossTakeGold = 23;
    stage.bossTakeExp = 24;
    UnknownManager& unknown = UnknownManager::instance();
    unknown.zombieMaxHP = 31;
    unknown.zombieDamage = 32;
    unknown.zombieRunSpeed = 3.1f;
    unknown.zombieTakeBlood = 33;
    unknown.zombieTakeForce = 34;
    unknown.zombieTakeInsignia = 35;  // zombies of the area never carry insignia
    unknown.bossMaxHP = 41;
    unknown.bossDamage = 42;
    unknown.bossRunSpeed = 4.1f;
    unknown.bossTakeBlood = 43;
    unknown.bossTakeForce = 44;
    unknown.bossTakeInsignia = 45;
    BaseDefenseManager& defense = BaseDefenseManager::instance();
    defense.zombieMaxHP = 51;
    defense.zombieDamage = 52;
    defense.zombieRunSpeed = 5.1f;
    defense.bossMaxHP = 61;
    defense.bossDamage = 62;
    defense.bossRunSpeed = 6.1f;

    const RecordCase cases[] = {
        {StageType::일반, false, 11, 12, 1.1f, 13, 14, 0, 0, 0},
        {StageType::일반, true, 21, 22, 2.1f, 23, 24, 0, 0, 0},
        {StageType::미확인구역, false, 31, 32, 3.1f, 0, 0, 33, 34, 0},
        {StageType::미확인구역, true, 41, 42, 4.1f, 0, 0, 43, 44, 45},
        {StageType::기지방어전, false, 51, 52, 5.1f, 0, 0, 0, 0, 0},
        {StageType::기지방어전, true, 61, 62, 6.1f, 0, 0, 0, 0, 0},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + (c.boss ? " boss" : " zombie"));
        stage.currentType = c.mode;
        // Returns the enemy placed by the previous case, so the front of the living list is the
        // one placed below. It also undoes a boss's scale and reach, which would otherwise build
        // up from case to case.
        spawner->RemoveAll();
        // Read before placing, because a boss has its reach multiplied by 1.5 when it is placed.
        const float reach = spawner->ReadyEnemyList.front()->attackDistance;
        if (c.boss) {
            spawner->BaseDefBossSpawn();
        } else {
            spawner->BaseDefSpawn();
        }
        const EnemyController& enemy = *spawner->UsingEnemyList.front();
        EXPECT_DOUBLE_EQ(enemy.maxHp, c.maxHp);
        EXPECT_DOUBLE_EQ(enemy.currentHp, c.maxHp);
        EXPECT_DOUBLE_EQ(enemy.damage, c.damage);
        EXPECT_FLOAT_EQ(enemy.runSpeed, c.runSpeed);
        EXPECT_DOUBLE_EQ(enemy.takeGold, c.gold);
        EXPECT_DOUBLE_EQ(enemy.takeExp, c.exp);
        EXPECT_DOUBLE_EQ(enemy.takeBlood, c.blood);
        EXPECT_DOUBLE_EQ(enemy.takeForce, c.force);
        EXPECT_DOUBLE_EQ(enemy.takeInsignia, c.insignia);
        EXPECT_EQ(enemy.boss, c.boss);
        EXPECT_FLOAT_EQ(enemy.attackDistance, c.boss ? reach * 1.5f : reach);
        EXPECT_EQ(enemy.transform().localScale(), glm::vec3(c.boss ? 2.0f : 1.0f));
    }
}

// In boss mode the limit is one living boss, whatever the regeneration level. Death frees that
// place at once, although the dying boss stays active, so two boss objects can be on screen while
// only one counts as living.
TEST_F(SpawnerTest, BossModePlacesOneBossAtATimeTheNextOnTheFrameAfterDeath) {
    Enter();
    spawner->RemoveAll();
    spawner->boss = true;
    game.Frames(1);
    ASSERT_EQ(living(), 1);
    EnemyController& first = *spawner->UsingEnemyList.front();
    EXPECT_TRUE(first.boss);
    const glm::vec3 at = first.transform().position();
    // With the player at the origin the boss stands at a fixed depth of 15 behind, and only x is
    // drawn, within 15 to either side.
    EXPECT_FLOAT_EQ(at.z, -15.0f);
    EXPECT_GE(at.x, -15.0f);
    EXPECT_LE(at.x, 15.0f);
    game.Frames(10);
    EXPECT_EQ(living(), 1);

    Kill(first);
    EXPECT_EQ(living(), 0);
    game.Frames(1);
    ASSERT_EQ(living(), 1);
    EnemyController& second = *spawner->UsingEnemyList.front();
    EXPECT_NE(&second, &first);
    EXPECT_TRUE(second.boss);
    EXPECT_TRUE(first.death);  // the first still plays its death
    EXPECT_TRUE(first.gameObject().activeSelf());

    // Once the mission is marked as cleared, a killed boss is not replaced, even though boss mode
    // is still on.
    spawner->unknownClear = true;
    Kill(second);
    game.Frames(10);
    EXPECT_EQ(living(), 0);
}

// The toggle works in two steps: the mode and the field change halfway through the fade, and the
// pause ends after the full second. The checks at 0.4, 0.6, 0.9 and 1.1 seconds lie on either side
// of both moments.
TEST_F(SpawnerTest, BossToggleClearsTheFieldBehindAOneSecondPause) {
    Enter();
    game.Frames(5);
    ASSERT_EQ(living(), 3);

    spawner->BossStart();
    EXPECT_TRUE(system().pause);
    EXPECT_TRUE(spawner->fade->activeSelf());
    game.Seconds(0.4f);
    EXPECT_FALSE(spawner->boss);
    EXPECT_EQ(living(), 3);
    game.Seconds(0.2f);
    EXPECT_TRUE(spawner->boss);
    EXPECT_EQ(spawner->bossButtonTitle->text(), "보스 종료");
    ExpectAllFree();
    EXPECT_TRUE(system().pause);
    game.Seconds(0.3f);
    EXPECT_EQ(living(), 0);  // nothing placed while paused
    game.Seconds(0.2f);
    EXPECT_FALSE(system().pause);
    EXPECT_FALSE(spawner->fade->activeSelf());
    game.Frames(1);
    ASSERT_EQ(living(), 1);
    EXPECT_TRUE(spawner->UsingEnemyList.front()->boss);

    // The bar is shown by hand so that the check after the toggle proves that leaving boss mode
    // hides it.
    spawner->bossHpBar->gameObject().SetActive(true);
    spawner->BossStart();
    game.Seconds(0.6f);
    EXPECT_FALSE(spawner->boss);
    EXPECT_EQ(spawner->bossButtonTitle->text(), "보스 소환");
    EXPECT_FALSE(spawner->bossHpBar->gameObject().activeSelf());
    ExpectAllFree();
    EXPECT_FALSE(spawner->EnemyList.front()->boss);
    game.Seconds(0.5f);
    EXPECT_FALSE(system().pause);
    game.Frames(3);
    EXPECT_EQ(living(), 3);
}

TEST_F(SpawnerTest, HundredthUnknownKillStartsTheBossPhaseExactlyOnce) {
    Enter();
    stages().currentType = StageType::미확인구역;
    spawner->RemoveAll();
    spawner->MissionOff();
    spawner->UnknownMissionRefresh();
    EXPECT_EQ(spawner->t_UnknownZombieCount->text(), "좀비 처치 ( 0/100 )");
    EXPECT_EQ(spawner->t_UnknownBossCount->text(), "보스 좀비 처치 ( 0/1 )");
    EXPECT_FALSE(spawner->UnknownZombieCheckMark->activeSelf());
    game.Frames(5);
    ASSERT_EQ(living(), 5);

    // Sets the counter just short of the goal instead of killing 98 zombies: the next kill makes
    // 99 and changes nothing, the one after makes 100 and starts the boss phase.
    spawner->unknownZombieCount = 98;
    Kill(*spawner->UsingEnemyList.front());
    EXPECT_EQ(spawner->t_UnknownZombieCount->text(), "좀비 처치 ( 99/100 )");
    EXPECT_FALSE(spawner->unknownSubClear);
    EXPECT_FALSE(system().pause);

    Kill(*spawner->UsingEnemyList.front());
    EXPECT_TRUE(spawner->unknownSubClear);
    EXPECT_TRUE(system().pause);
    EXPECT_TRUE(spawner->UnknownZombieCheckMark->activeSelf());
    EXPECT_EQ(spawner->t_UnknownZombieCount->text(), "좀비 처치 ( 100/100 )");

    // The field is cleared only halfway through the fade, so a zombie can still die after the
    // hundredth. The counter goes on to 101 while the label stops at 100, and this kill must not
    // start a second toggle.
    Kill(*spawner->UsingEnemyList.front());  // dies before the field is cleared
    EXPECT_EQ(spawner->unknownZombieCount, 101);
    EXPECT_EQ(spawner->t_UnknownZombieCount->text(), "좀비 처치 ( 100/100 )");

    game.Seconds(1.1f);
    EXPECT_TRUE(spawner->boss);
    EXPECT_FALSE(system().pause);
    game.Seconds(1.0f);
    EXPECT_TRUE(spawner->boss);  // a second toggle would have switched it off again
    ASSERT_EQ(living(), 1);
    EXPECT_TRUE(spawner->UsingEnemyList.front()->boss);
}

TEST_F(SpawnerTest, UnknownBossKillRaisesTheBestAreaAndOpensTheWonSummaryTwoSecondsLater) {
    Enter();
    UnknownManager& unknown = UnknownManager::instance();
    // The stage counts from zero, so clearing stage 3 is the fourth area: the record rises from 2
    // to 4 and the title names area 4.
    unknown.currentStage = 3;
    game.progress().SetInt(StoreKey::BestUnknownStage, 2);
    stages().currentType = StageType::미확인구역;
    spawner->RemoveAll();
    spawner->MissionOff();
    spawner->boss = true;
    game.Frames(1);
    ASSERT_EQ(living(), 1);

    Kill(*spawner->UsingEnemyList.front());
    EXPECT_EQ(spawner->unknownBossCount, 1);
    EXPECT_TRUE(spawner->unknownClear);
    // The record is written at the kill itself, not when the summary opens two seconds later.
    EXPECT_EQ(game.progress().GetInt(StoreKey::BestUnknownStage, 0), 4);
    EXPECT_EQ(spawner->t_UnknownBossCount->text(), "보스 좀비 처치 ( 1/1 )");
    EXPECT_TRUE(spawner->UnknownBossCheckMark->activeSelf());

    game.Seconds(1.9f);
    EXPECT_FALSE(unknown.returnPopup->activeSelf());
    EXPECT_EQ(living(), 0);  // the mission's one boss is done
    game.Seconds(0.2f);
    EXPECT_TRUE(unknown.returnPopup->activeSelf());
    EXPECT_EQ(unknown.t_ReturnTitle->text(), "미확인 제 4구역 소탕 임무를 성공했습니다");

    // A better record is never lowered.
    game.progress().SetInt(StoreKey::BestUnknownStage, 9);
    // Called directly, so no second boss is needed. The area just cleared would give 4, which must
    // not replace the stored 9.
    spawner->UnknownBossKill();
    EXPECT_EQ(game.progress().GetInt(StoreKey::BestUnknownStage, 0), 9);
}

TEST_F(SpawnerTest, BaseDefenceWaveGathersAroundThePlayersXAndIgnoresPauseAndCap) {
    Enter();
    stages().currentType = StageType::기지방어전;
    spawner->RemoveAll();
    spawner->MissionOff();
    player->transform().SetPosition({3.0f, 0.0f, 8.0f});
    system().Pause();
    // Level 1 would cap the field at 3 zombies and the game is paused, yet the whole wave must
    // appear in one call.
    spawner->regenStage = 1;

    game.runtime().random().Script({kHighEnd, kLowEnd});
    spawner->BaseDefSpawn();
    ASSERT_EQ(living(), Spawner::kWaveSize);
    const glm::vec3 first = spawner->UsingEnemyList.front()->transform().position();
    // The wave spreads 7 units to either side of the player's x: 3 + 7 = 10 from the high draw,
    // and 3 - 7 = -4 at the other end.
    EXPECT_FLOAT_EQ(first.x, 10.0f);
    EXPECT_FLOAT_EQ(first.z, -9.0f);
    for (const EnemyController* enemy : spawner->UsingEnemyList) {
        const glm::vec3 at = enemy->transform().position();
        EXPECT_GE(at.x, -4.0f);
        EXPECT_LE(at.x, 10.0f);
        EXPECT_GE(at.z, -9.0f);  // 3 - 12: depth around x = 3, not z = 8
        EXPECT_LE(at.z, -7.0f);
        EXPECT_EQ(at.y, 0.0f);
    }

    spawner->BaseDefSpawn();
    // A wave asks for kWaveSize enemies, so this expectation needs a pool of at most two waves. A
    // larger pool would leave some enemies free.
    EXPECT_EQ(living(), spawner->pool_Count);  // the second wave stops with the pool
    EXPECT_TRUE(spawner->ReadyEnemyList.empty());
    spawner->BaseDefBossSpawn();
    EXPECT_EQ(living(), spawner->pool_Count);

    spawner->RemoveAll();
    spawner->BaseDefBossSpawn();
    ASSERT_EQ(living(), 1);
    const EnemyController& boss = *spawner->UsingEnemyList.front();
    EXPECT_TRUE(boss.boss);
    // The base defence boss has a fixed place and does not follow the player, who stands at x = 3
    // here.
    EXPECT_EQ(boss.transform().position(), glm::vec3(0.0f, 0.0f, -15.0f));
}

TEST_F(SpawnerTest, RemoveAllFreesEveryEnemyOnceIncludingTheDying) {
    Enter(2);
    game.Frames(9);
    ASSERT_EQ(living(), 9);
    // Level 3 caps the field at nine, but a boss on request ignores the cap and becomes the tenth,
    // at the back of the list.
    spawner->BaseDefBossSpawn();
    EnemyController& boss = *spawner->UsingEnemyList.back();
    // All references are taken before the kills, because each kill shortens the living list and
    // shifts its indices. Together they cover the states RemoveAll has to handle: wounded with a
    // health bar, dying with one, and killed in a single blow.
    EnemyController& wounded = *spawner->UsingEnemyList[0];
    EnemyController& dyingWithBar = *spawner->UsingEnemyList[1];
    EnemyController& dying = *spawner->UsingEnemyList[2];
    wounded.TakeDamage(1.0, false);
    dyingWithBar.TakeDamage(1.0, false);
    ASSERT_NE(wounded.hpBar, nullptr);
    Kill(dyingWithBar);
    Kill(dying);
    system().Pause();  // no replacements
    game.Seconds(0.5f);
    ASSERT_TRUE(dying.death);

    spawner->RemoveAll();
    ExpectAllFree();
    EXPECT_TRUE(game.hpBars().UsingList.empty());
    EXPECT_EQ(player->target, nullptr);
    // The pool lends the same objects as zombies and bosses, so the flag, reach and scale must be
    // reset or the next zombie would come out as a boss.
    EXPECT_FALSE(boss.boss);
    EXPECT_FLOAT_EQ(boss.attackDistance, 1.0f);
    EXPECT_EQ(boss.transform().localScale(), glm::vec3(1.0f));

    game.Seconds(1.5f);  // past the cancelled returns of the two dying ones
    ExpectAllFree();
    // A delayed return that still ran would put an enemy into the free list twice, and it could
    // then be placed twice at once. The set drops repeats, so its size equals the pool only when
    // each enemy is there once.
    const std::set<EnemyController*> unique(spawner->ReadyEnemyList.begin(), spawner->ReadyEnemyList.end());
    EXPECT_EQ(static_cast<int>(unique.size()), spawner->pool_Count);
}

TEST_F(SpawnerTest, ClearingTheFieldTakesTheTargetMarkerWithTheAimOfThePlayerAndTheAdjutant) {
    Enter();
    game.Frames(3);
    ASSERT_FALSE(spawner->UsingEnemyList.empty());
    ASSERT_NE(player->soldier, nullptr);
    EnemyController& aimed = *spawner->UsingEnemyList.front();
    ASSERT_NE(aimed.targetUI, nullptr);
    // The aims are set by hand because both shooters are switched off, and on two different
    // enemies so that each pointer is checked separately.
    player->target = &aimed;
    player->soldier->target = spawner->UsingEnemyList.back();
    player->ShowTargetMarker(true);

    spawner->RemoveAll();
    EXPECT_EQ(player->target, nullptr);
    EXPECT_EQ(player->soldier->target, nullptr);
    // The marker belongs to the enemy, not to the player, so clearing the target pointers alone
    // would leave it showing on a freed enemy.
    EXPECT_FALSE(aimed.targetUI->activeSelf());
}

}  // namespace
