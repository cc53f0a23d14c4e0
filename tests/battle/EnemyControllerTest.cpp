/*
 * Tests what an enemy does on a battle field: taking hits from shots, showing health, dying,
 * paying rewards by battle mode, and chasing and striking the player. The fixture builds managers,
 * shooters and pools in a scene, begins the game, then leaves spawning to the tests. A typical
 * case places an enemy, changes the stage, flags or guns, delivers a hit through Touch or Kill,
 * and reads balances, counters and lists. Stored progress, balances and the pool last through a
 * test, so loops reset what they compare and let the dead return before the next round.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/Billboard.h"
#include "battle/EnemyController.h"
#include "battle/EnemyHpBar.h"
#include "battle/PlayerController.h"
#include "battle/ProjectileMover.h"
#include "battle/SoftBar.h"
#include "battle/SoldierController.h"
#include "battle/Spawner.h"
#include "battle/TurretController.h"
#include "battle/Users.h"
#include "battle/WeaponController.h"
#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/LevelSystem.h"
#include "core/StoreKeys.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/FloatingText.h"
#include "engine/Image.h"
#include "engine/MathUtil.h"
#include "engine/SphereCollider.h"
#include "stages/BaseDefenseManager.h"
#include "stages/MissionManager.h"
#include "stages/StageManager.h"
#include "stages/StageType.h"
#include "stages/UnknownManager.h"
#include "support/GameHarness.h"
#include "ui/GameSystem.h"

namespace {

using testing_support::GameHarness;

// Draws that never drop blood or force (a drop needs at most 4).
constexpr double kNoDrop = 100;

// Run and Attack flags, a speed parameter, and the two states played by name.
std::shared_ptr<const engine::AnimatorController> Animations(const char* speedParameter) {
    // The same layout serves player and zombie, which differ only in the name of the speed
    // parameter: AttackSpeed for one, RunSpeed for the other.
    engine::AnimatorControllerDefinition definition("soldier or zombie");
    definition.AddBool("Run").AddBool("Attack").AddFloat(speedParameter);
    engine::AnimationClip idle;
    idle.name = "idle";
    idle.loop = true;
    engine::AnimationClip death;
    death.name = "death";
    definition.AddState("Idle", idle);
    definition.AddState("Death", death);
    return std::make_shared<const engine::AnimatorController>(std::move(definition));
}

// A battle field built by hand: the managers, the player with a gun per shooter slot (the
// shooters' own behaviours switched off, so only the enemy's rules run), a pool of zombies
// and of health bars. The spawner's placing rule is switched off too: each test places the
// enemies it needs and keeps the field as it wants it.
class EnemyControllerTest : public ::testing::Test {
protected:
    static constexpr int kPool = 6;

    // The harness holds the scene in which the objects behind all these pointers live; the fixture
    // only borrows them and deletes nothing.
    GameHarness game;
    GameSystem* system = nullptr;
    CurrencyManager* ledger = nullptr;
    LevelSystem* levels = nullptr;
    StageManager* stages = nullptr;
    UnknownManager* unknown = nullptr;
    BaseDefenseManager* defense = nullptr;
    MissionManager* missions = nullptr;
    EnemyHpBar* bars = nullptr;
    SoftBar* bossBar = nullptr;
    PlayerController* player = nullptr;
    WeaponController* guns[4] = {};  // by Users value
    Spawner* spawner = nullptr;
    engine::GameObject* bullet = nullptr;

    // Everything is wired before Begin, with the spawner still enabled while the game starts. It
    // is disabled straight after, so frames stepped by a test add no enemies and the only spawns
    // are those made by Place and PlaceBoss.
    void SetUp() override {
        engine::Scene& scene = game.scene();
        engine::GameObject& managers = scene.CreateObject("managers");
        system = &managers.AddComponent<GameSystem>();
        ledger = &managers.AddComponent<CurrencyManager>();
        levels = &managers.AddComponent<LevelSystem>();
        stages = &managers.AddComponent<StageManager>();
        unknown = &managers.AddComponent<UnknownManager>();
        defense = &managers.AddComponent<BaseDefenseManager>();
        missions = &managers.AddComponent<MissionManager>();
        missions->Missions.resize(3);
        // The last value of each list is where the matching kill counter stops, so 10 zombies and
        // 3 bosses here.
        missions->Missions[MissionManager::kZombieMission].values = {5, 10};
        missions->Missions[MissionManager::kBossMission].values = {1, 3};

        engine::GameObject& barTemplate = BarObject("barTemplate");
        barTemplate.AddComponent<Billboard>();
        barTemplate.GetComponent<SoftBar>()->follow = barTemplate.GetComponent<Billboard>();
        // Templates are inactive, so they take no part in the battle themselves; a bar seen active
        // was handed out to an enemy.
        barTemplate.SetActive(false);
        bars = &scene.CreateObject("hpBars").AddComponent<EnemyHpBar>();
        bars->barTemplate = &barTemplate;
        bars->pool_Count = 4;
        bossBar = BarObject("bossBar").GetComponent<SoftBar>();
        bossBar->gameObject().SetActive(false);

        engine::GameObject& playerObject = scene.CreateObject("player");
        player = &playerObject.AddComponent<PlayerController>();
        player->SetEnabled(false);
        player->anim = &playerObject.AddComponent<engine::Animator>(Animations("AttackSpeed"));
        player->hpBar = BarObject("playerBar").GetComponent<SoftBar>();
        player->criticalDamage = 150.0;
        // The four guns deal different damage, 10, 20, 30 and 40, so the health an enemy loses
        // tells which gun was read.
        player->weapon = guns[0] = &Gun("playerGun", Users::플레이어, 10.0);
        player->soldier = &Shooter<SoldierController>("soldier");
        player->soldier->weapon = guns[1] = &Gun("soldierGun", Users::부관, 20.0);
        player->soldier_2 = &Shooter<SoldierController>("soldier2");
        player->soldier_2->weapon = guns[2] = &Gun("soldier2Gun", Users::부관2, 30.0);
        player->turret = &Shooter<TurretController>("turret");
        player->turret->weapon = guns[3] = &Gun("turretGun", Users::터렛, 40.0);

        spawner = &scene.CreateObject("spawner").AddComponent<Spawner>();
        spawner->zombie = &ZombieTemplate();
        spawner->pool_Count = kPool;
        spawner->target = player;
        spawner->bossHpBar = bossBar;

        bullet = &scene.CreateObject("bullet");
        // With speed zero a shot stays where it is put, and contacts happen only when a test
        // reports them through Touch.
        bullet->AddComponent<ProjectileMover>().speed = 0.0f;
        bullet->SetActive(false);

        game.progress().SetInt(StoreKey::RegenStage, 4);  // room for every enemy of the pool
        game.Begin();
        spawner->SetEnabled(false);
    }

    // The image serves as the bar's main part, so tests can read the shown health share from its
    // fillAmount.
    engine::GameObject& BarObject(const std::string& name) {
        engine::GameObject& object = game.scene().CreateObject(name);
        auto& image = object.AddComponent<engine::Image>();
        object.AddComponent<SoftBar>().mainBar = &image;
        return object;
    }

    WeaponController& Gun(const std::string& name, Users user, double damage) {
        auto& gun = game.scene().CreateObject(name).AddComponent<WeaponController>();
        gun.user = user;
        gun.damage = damage;
        return gun;
    }

    template <class T>
    T& Shooter(const std::string& name) {
        T& shooter = game.scene().CreateObject(name).AddComponent<T>();
        shooter.SetEnabled(false);
        return shooter;
    }

    engine::GameObject& ZombieTemplate() {
        engine::Scene& scene = game.scene();
        engine::GameObject& zombie = scene.CreateObject("zombie");
        auto& enemy = zombie.AddComponent<EnemyController>();
        enemy.anim = &zombie.AddComponent<engine::Animator>(Animations("RunSpeed"));
        enemy.collider = &zombie.AddComponent<engine::SphereCollider>();
        enemy.attackDistance = 1.5f;
        enemy.rotSpeed = 2.0f;
        // Both costumes start hidden, so one that is visible later was switched on by the enemy
        // itself. They are children of the zombie, as is the marker below.
        for (const char* name : {"clothA", "clothB"}) {
            engine::GameObject& cloth = scene.CreateObject(name, &zombie);
            cloth.SetActive(false);
            enemy.Cloths.push_back(&cloth);
        }
        enemy.targetUI = &scene.CreateObject("marker", &zombie);
        zombie.SetActive(false);
        return zombie;
    }

    // One zombie of the current mode, moved to `at`, with full health `hp`.
    EnemyController& Place(glm::vec3 at = {0.0f, 0.0f, -3.0f}, double hp = 1000.0) {
        // The spawner is disabled, so its Update is called by hand and is expected to add the
        // enemy at the back of UsingEnemyList. Position and health are set afterwards, replacing
        // what the spawner chose; maxHp and currentHp are set together so that bar shares start at
        // 1.
        spawner->Update();
        EnemyController& enemy = *spawner->UsingEnemyList.back();
        enemy.transform().SetPosition(at);
        enemy.maxHp = enemy.currentHp = hp;
        return enemy;
    }

    EnemyController& PlaceBoss(double hp = 1000.0) {
        // The boss keeps the position the spawner gives it; only its health is replaced.
        spawner->BaseDefBossSpawn();
        EnemyController& boss = *spawner->UsingEnemyList.back();
        boss.maxHp = boss.currentHp = hp;
        return boss;
    }

    // Deals exactly the remaining health, bypassing shots and guns, so no critical or potion
    // applies. The scripted draws are the blood roll and then the force roll. The script is
    // cleared afterwards because a kill that does not use both draws would leave one for whatever
    // draws next.
    void Kill(EnemyController& enemy, double roll1 = kNoDrop, double roll2 = kNoDrop) {
        game.runtime().random().Script({roll1, roll2});
        enemy.TakeDamage(enemy.currentHp, false);
        game.runtime().random().ClearScript();
    }

    // Copies the inactive template and so has to activate the copy. The critical flag is only what
    // the shot rolled; whether it counts is decided when it meets an enemy.
    ProjectileMover& Shot(Users user, bool critical = false) {
        engine::GameObject& shot = game.scene().Instantiate(*bullet);
        shot.SetActive(true);
        auto& mover = *shot.GetComponent<ProjectileMover>();
        mover.user = user;
        mover.critical = critical;
        return mover;
    }

    // Calls the enemy's handler directly with just the two fields set here, so no physics step is
    // needed and positions play no part in whether a hit happens.
    static void Touch(EnemyController& enemy, engine::GameObject& other) {
        engine::Contact contact;
        contact.self = enemy.collider;
        contact.otherObject = &other;
        enemy.OnContact(contact);
    }

    // Needs at least one number on screen: with none, count() - 1 would not be a valid index.
    const engine::FloatingTextSystem::Entry& LastNumber() {
        const engine::FloatingTextSystem& texts = game.scene().floatingTexts();
        return texts.at(texts.count() - 1);
    }

    // Exactly one entry is asked for, so an enemy listed twice fails the check just as a missing
    // one does.
    bool Ready(const EnemyController& enemy) const {
        return std::count(spawner->ReadyEnemyList.begin(), spawner->ReadyEnemyList.end(), &enemy) == 1;
    }
    bool Living(const EnemyController& enemy) const {
        return std::count(spawner->UsingEnemyList.begin(), spawner->UsingEnemyList.end(), &enemy) == 1;
    }
};

struct ShotCase {
    Users user;
    bool rolledCritical;
    bool potion;
    double dealt;
    const char* style;
};

TEST_F(EnemyControllerTest, HitTakesTheShootersWeaponCriticalOnlyForThePlayerAndPotionForAll) {
    // 150 % through the single-precision 0.01: 1.4999999664723873 times.
    const double critical = 10.0 * 1.4999999664723873;
    const ShotCase cases[] = {
        {Users::플레이어, false, false, 10.0, "default"},
        {Users::플레이어, true, false, critical, "critical"},
        {Users::플레이어, true, true, critical * 2.0, "critical"},
        {Users::부관, true, false, 20.0, "default"},
        {Users::부관2, false, true, 60.0, "default"},
        {Users::터렛, true, true, 80.0, "default"},
    };
    // One enemy takes all six hits. They add up to about 215 of its 1000 health, so it survives,
    // and each case compares with the health just before its own hit.
    EnemyController& enemy = Place();
    for (const ShotCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.user));
        player->damageX2 = c.potion;
        const double before = enemy.currentHp;
        Touch(enemy, Shot(c.user, c.rolledCritical).gameObject());
        EXPECT_DOUBLE_EQ(before - enemy.currentHp, c.dealt);
        EXPECT_EQ(LastNumber().style, c.style);
        EXPECT_EQ(LastNumber().text, CurrencyManager::ToCurrencyString(c.dealt));
    }
    // Guards the expected value itself: it lies about 0.0000003 below 15, far more than
    // EXPECT_DOUBLE_EQ tolerates, so a plain factor of 1.5 would fail the cases above.
    EXPECT_NE(critical, 15.0);
}

TEST_F(EnemyControllerTest, WeaponDamageIsReadAtContactNotAtFiring) {
    EnemyController& enemy = Place();
    ProjectileMover& shot = Shot(Users::부관);
    // The shot already exists when the gun changes: 1000 - 55 leaves 945, whereas the gun's damage
    // at firing, 20, would have left 980.
    guns[1]->damage = 55.0;
    Touch(enemy, shot.gameObject());
    EXPECT_DOUBLE_EQ(enemy.currentHp, 945.0);
}

TEST_F(EnemyControllerTest, FirstSurvivedHitShowsABarThatFollowsTheZombie) {
    EnemyController& enemy = Place({0.0f, 0.0f, -3.0f}, 100.0);
    enemy.TakeDamage(25.0, false);
    ASSERT_TRUE(enemy.hit);
    ASSERT_NE(enemy.hpBar, nullptr);
    EXPECT_TRUE(enemy.hpBar->gameObject().activeSelf());
    EXPECT_EQ(enemy.hpBar->follow->target, &enemy.transform());
    EXPECT_FLOAT_EQ(enemy.hpBar->mainBar->fillAmount(), 0.75f);
    EXPECT_EQ(bars->UsingList.size(), 1u);

    // The second hit must keep using the same bar. Taking another from the pool would leave the
    // first one assigned to nobody and raise the count in UsingList to 2.
    SoftBar* first = enemy.hpBar;
    enemy.TakeDamage(25.0, false);
    EXPECT_EQ(enemy.hpBar, first);
    EXPECT_EQ(bars->UsingList.size(), 1u);
    EXPECT_FLOAT_EQ(first->mainBar->fillAmount(), 0.5f);
    EXPECT_FALSE(bossBar->gameObject().activeSelf());
}

TEST_F(EnemyControllerTest, AKillingFirstHitShowsNoBar) {
    EnemyController& enemy = Place({0.0f, 0.0f, -3.0f}, 100.0);
    game.runtime().random().Script({kNoDrop, kNoDrop});
    // The comparison includes equality: 100 damage against 100 health is a death. The hit flag
    // stays false because it marks a survived hit, and no bar is taken from the pool.
    enemy.TakeDamage(100.0, false);  // equal to the health: kills
    EXPECT_TRUE(enemy.death);
    EXPECT_FALSE(enemy.hit);
    EXPECT_EQ(enemy.hpBar, nullptr);
    EXPECT_TRUE(bars->UsingList.empty());
}

TEST_F(EnemyControllerTest, BossUsesTheBattleScreenBarAndHidesItAtDeath) {
    EnemyController& boss = PlaceBoss(200.0);
    boss.TakeDamage(50.0, false);
    EXPECT_TRUE(boss.hit);
    // A boss never fills its own hpBar, so code that handles a hit enemy has to allow for null
    // there. The shared bar shows 150 of 200, that is 0.75.
    EXPECT_EQ(boss.hpBar, nullptr);
    EXPECT_TRUE(bars->UsingList.empty());
    EXPECT_TRUE(bossBar->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(bossBar->mainBar->fillAmount(), 0.75f);

    Kill(boss);
    EXPECT_FALSE(bossBar->gameObject().activeSelf());
}

TEST_F(EnemyControllerTest, DeadEnemyLeavesTheFieldAndReturnsToThePoolAfterTheDelay) {
    EnemyController& enemy = Place({0.0f, 0.0f, -3.0f}, 100.0);
    enemy.TakeDamage(10.0, false);
    engine::GameObject& bar = enemy.hpBar->gameObject();
    // Aiming at the enemy and showing its marker beforehand gives the death something to undo;
    // otherwise both checks below would pass without any work done.
    player->target = &enemy;
    enemy.targetUI->SetActive(true);

    Kill(enemy);
    EXPECT_TRUE(enemy.death);
    EXPECT_FALSE(enemy.collider->enabled());
    EXPECT_EQ(enemy.anim->currentStateName(), "Death");
    EXPECT_FALSE(enemy.targetUI->activeSelf());
    EXPECT_FALSE(Living(enemy));
    EXPECT_FALSE(Ready(enemy));
    EXPECT_EQ(player->target, nullptr);  // no living enemy left to aim at
    EXPECT_FALSE(bar.activeSelf());       // the bar went back at once
    EXPECT_TRUE(bars->UsingList.empty());
    EXPECT_EQ(enemy.hpBar, bar.GetComponent<SoftBar>());  // kept until the pool takes the enemy

    // The two waits bracket the delay: the body still lies there after 1.1 seconds and is in the
    // pool by 1.3. Other tests step 1.3 seconds between rounds for this reason.
    game.Seconds(1.1f);
    EXPECT_TRUE(enemy.gameObject().activeSelf());
    EXPECT_FALSE(Ready(enemy));

    game.Seconds(0.2f);
    EXPECT_FALSE(enemy.gameObject().activeSelf());
    EXPECT_TRUE(Ready(enemy));
    // The enemy joins at the back of the ready list with its flags, bar, collider and animation
    // reset, so its next use does not start as a dead or already hit one.
    EXPECT_EQ(spawner->ReadyEnemyList.back(), &enemy);
    EXPECT_FALSE(enemy.death);
    EXPECT_FALSE(enemy.hit);
    EXPECT_EQ(enemy.hpBar, nullptr);
    EXPECT_TRUE(enemy.collider->enabled());
    EXPECT_EQ(enemy.anim->currentStateName(), "Idle");
}

TEST_F(EnemyControllerTest, InitializeShowsOneRandomCostume) {
    EnemyController& enemy = Place();
    // The scripted draw is the index of the costume. Calling Initialize again with the other index
    // must also hide the costume shown before, since pooled enemies are initialized more than
    // once.
    game.runtime().random().Script({1});
    enemy.Initialize();
    EXPECT_EQ(enemy.cloth, 1);
    EXPECT_FALSE(enemy.Cloths[0]->activeSelf());
    EXPECT_TRUE(enemy.Cloths[1]->activeSelf());
    EXPECT_DOUBLE_EQ(enemy.currentHp, enemy.maxHp);
    EXPECT_FLOAT_EQ(enemy.anim->GetFloat("RunSpeed"), enemy.runSpeed);

    game.runtime().random().Script({0});
    enemy.Initialize();
    EXPECT_TRUE(enemy.Cloths[0]->activeSelf());
    EXPECT_FALSE(enemy.Cloths[1]->activeSelf());
}

// The rolls are the scripted draws in the order the kill uses them, and the X2 fields are the
// stored flags, of which only the value 1 doubles. The last two fields are the amounts expected
// after one kill.
struct DropCase {
    int stage;
    double bloodRoll, forceRoll;
    int bloodX2, forceX2;
    double blood, force;
};

TEST_F(EnemyControllerTest, NormalKillDropsBloodAndForceOnIndependentRolls) {
    const DropCase cases[] = {
        {0, 4, 4, 0, 0, 1, 1},     // both on one kill
        {0, 0, 5, 1, 0, 2, 0},     // blood doubled, force missed
        {0, 5, 3, 2, 1, 0, 2},     // a flag of 2 is no doubling; the force one is
        {0, 4, 100, 2, 0, 1, 0},
        {4, 101, 0, 0, 1, 0, 10},  // stage 5: 5, doubled 10
        {4, 2, 0, 1, 0, 10, 5},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + " rolls " + std::to_string(c.bloodRoll) + "/" +
                     std::to_string(c.forceRoll));
        // Balances, flags and totals would otherwise carry over from the case before, and the
        // expected amounts are those of a single kill.
        game.progress().SetDouble(StoreKey::Blood, 0.0);
        game.progress().SetDouble(StoreKey::Force, 0.0);
        game.progress().SetInt(StoreKey::blood_x2, c.bloodX2);
        game.progress().SetInt(StoreKey::force_x2, c.forceX2);
        // The stage is counted from zero and a drop is worth one more than it: stage 0 gives 1,
        // and stage 4 gives 5, or 10 when doubled.
        stages->currentStage = c.stage;
        stages->total_TakeBlood = stages->total_TakeInsignia = 0.0;
        Kill(Place(), c.bloodRoll, c.forceRoll);
        EXPECT_DOUBLE_EQ(ledger->GetValue(Currency::혈액샘플), c.blood);
        EXPECT_DOUBLE_EQ(ledger->GetValue(Currency::응축된힘), c.force);
        EXPECT_DOUBLE_EQ(stages->total_TakeBlood, c.blood);
        EXPECT_DOUBLE_EQ(stages->total_TakeInsignia, c.force);
        game.Seconds(1.3f);  // back to the pool
    }
}

TEST_F(EnemyControllerTest, DropMarksCompareTheBalanceNotTheStoredMark) {
    stages->currentStage = 2;
    // A normal balance is at least the drop after the credit: no mark, though the mark is 0.
    Kill(Place(), 0, 0);
    EXPECT_EQ(game.progress().GetInt(StoreKey::BestBlood, 0), 0);
    EXPECT_EQ(game.progress().GetInt(StoreKey::BestForce, 0), 0);

    // The negative balance is what lets a mark be written: -10 plus the drop of 3 gives -7, which
    // is below 3, so the mark becomes 3. From zero the balance reaches 3, is not below the drop,
    // and the mark stays.
    game.progress().SetDouble(StoreKey::Blood, -10.0);
    game.progress().SetDouble(StoreKey::Force, -10.0);
    Kill(Place(), 0, kNoDrop);
    EXPECT_EQ(game.progress().GetInt(StoreKey::BestBlood, 0), 3);
    EXPECT_EQ(game.progress().GetInt(StoreKey::BestForce, 0), 0);  // no drop, no mark
    Kill(Place(), kNoDrop, 0);
    EXPECT_EQ(game.progress().GetInt(StoreKey::BestForce, 0), 3);
}

TEST_F(EnemyControllerTest, GoldRecordFollowsZombiesOnlyAndBossRaisesBestStage) {
    stages->currentStage = 4;
    game.progress().SetInt(StoreKey::gold_x2, 1);
    game.progress().SetDouble(StoreKey::BestTakeGold, 50.0);

    EnemyController& zombie = Place();
    // Doubling comes before the record is compared: 40 becomes 80, which beats the stored 50,
    // while the plain 40 would not.
    zombie.takeGold = 40.0;
    Kill(zombie);
    EXPECT_DOUBLE_EQ(ledger->GetValue(Currency::골드), 80.0);
    EXPECT_DOUBLE_EQ(stages->total_TakeGold, 80.0);
    EXPECT_DOUBLE_EQ(game.progress().GetDouble(StoreKey::BestTakeGold, 0.0), 80.0);
    EXPECT_EQ(game.progress().GetInt(StoreKey::BestStage, 0), 0);

    game.progress().SetInt(StoreKey::gold_x2, 0);
    EnemyController& boss = PlaceBoss();
    // The boss's 500 is credited in full, 80 + 500 = 580, yet the gold record stays at 80 although
    // 500 is higher. BestStage takes the stage counted from one, so currentStage 4 is stored as 5.
    boss.takeGold = 500.0;
    Kill(boss);
    EXPECT_DOUBLE_EQ(ledger->GetValue(Currency::골드), 580.0);
    EXPECT_DOUBLE_EQ(game.progress().GetDouble(StoreKey::BestTakeGold, 0.0), 80.0);
    EXPECT_EQ(game.progress().GetInt(StoreKey::BestStage, 0), 5);

    game.Seconds(1.3f);
    stages->currentStage = 1;  // an earlier stage never lowers the record
    Kill(PlaceBoss());
    EXPECT_EQ(game.progress().GetInt(StoreKey::BestStage, 0), 5);
}

TEST_F(EnemyControllerTest, ExperienceStopsAtLevel220GoldDoesNot) {
    // The two levels sit on either side of the limit. At 219 the kill adds its 7 experience; at
    // 220 it adds none, while the 3 gold arrives both times.
    for (const int level : {219, 220}) {
        SCOPED_TRACE(level);
        levels->level = level;
        levels->exp = 0.0;
        game.progress().SetDouble(StoreKey::Gold, 0.0);
        EnemyController& enemy = Place();
        enemy.takeExp = 7.0;
        enemy.takeGold = 3.0;
        Kill(enemy);
        EXPECT_DOUBLE_EQ(levels->exp, level == 219 ? 7.0 : 0.0);
        EXPECT_DOUBLE_EQ(ledger->GetValue(Currency::골드), 3.0);
    }
}

struct CounterCase {
    bool boss;
    std::vector<std::int32_t> targets;
    int stored;
    int expected;
};

TEST_F(EnemyControllerTest, KillCountersStopAtTheLastMissionTarget) {
    // A counter below the last target goes up by one, 9 to 10, and one that has reached it stays.
    // An empty target list has no last element to compare with, and the counter must then stay at
    // 0 rather than count without limit.
    const CounterCase cases[] = {
        {false, {5, 10}, 9, 10}, {false, {5, 10}, 10, 10}, {false, {}, 0, 0},
        {true, {1, 3}, 2, 3},    {true, {1, 3}, 3, 3},     {true, {}, 0, 0},
    };
    for (const CounterCase& c : cases) {
        SCOPED_TRACE(std::string(c.boss ? "boss " : "zombie ") + std::to_string(c.stored));
        const std::size_t mission = c.boss ? MissionManager::kBossMission : MissionManager::kZombieMission;
        const char* key = c.boss ? StoreKey::BossCount : StoreKey::ZombieCount;
        missions->Missions[mission].values = c.targets;
        game.progress().SetInt(key, c.stored);
        Kill(c.boss ? PlaceBoss() : Place());
        EXPECT_EQ(game.progress().GetInt(key, 0), c.expected);
        game.Seconds(1.3f);
    }
}

TEST_F(EnemyControllerTest, OnlyNormalBattlesCountKillsAndPayGoldOrExperience) {
    for (const StageType mode : {StageType::미확인구역, StageType::기지방어전}) {
        SCOPED_TRACE(static_cast<int>(mode));
        EnemyController& enemy = Place();
        // The mode is switched only after the zombie is placed, because the spawner chooses by the
        // current mode, and it is set back below so that the next round spawns under normal rules
        // too.
        stages->currentType = mode;
        enemy.takeGold = 10.0;
        enemy.takeExp = 10.0;
        Kill(enemy);
        stages->currentType = StageType::일반;
        EXPECT_EQ(game.progress().GetInt(StoreKey::ZombieCount, 0), 0);
        EXPECT_DOUBLE_EQ(ledger->GetValue(Currency::골드), 0.0);
        EXPECT_DOUBLE_EQ(levels->exp, 0.0);
        game.Seconds(1.3f);
    }
}

TEST_F(EnemyControllerTest, UnknownAreaPaysBloodAndForceAndOnlyTheBossPaysInsignia) {
    game.progress().SetInt(StoreKey::blood_x2, 1);
    game.progress().SetInt(StoreKey::insignia_x2, 1);
    EnemyController& zombie = Place();
    stages->currentType = StageType::미확인구역;
    zombie.takeBlood = 3.0;
    zombie.takeForce = 4.0;
    zombie.takeInsignia = 5.0;
    // Kill scripts rolls that miss, so the blood and force here come from the enemy's own amounts
    // and not from a drop. Blood doubles from 3 to 6; force has no flag set and stays 4; the
    // zombie's 5 insignia are not paid even though their flag is set.
    Kill(zombie);
    EXPECT_DOUBLE_EQ(ledger->GetValue(Currency::혈액샘플), 6.0);
    EXPECT_DOUBLE_EQ(ledger->GetValue(Currency::응축된힘), 4.0);
    EXPECT_DOUBLE_EQ(ledger->GetValue(Currency::주인의휘장), 0.0);
    EXPECT_DOUBLE_EQ(unknown->total_TakeBlood, 6.0);
    EXPECT_DOUBLE_EQ(unknown->total_TakeForce, 4.0);
    EXPECT_DOUBLE_EQ(stages->total_TakeBlood, 0.0);
    EXPECT_EQ(spawner->unknownZombieCount, 1);
    EXPECT_EQ(spawner->unknownBossCount, 0);

    // This boss is spawned while the unknown area is already the current mode. Its 5 insignia
    // double to 10, and its death raises only the boss count and marks the area cleared.
    EnemyController& boss = PlaceBoss();
    boss.takeBlood = 1.0;
    boss.takeForce = 1.0;
    boss.takeInsignia = 5.0;
    Kill(boss);
    EXPECT_DOUBLE_EQ(ledger->GetValue(Currency::주인의휘장), 10.0);
    EXPECT_DOUBLE_EQ(unknown->total_TakeInsignia, 10.0);
    EXPECT_EQ(spawner->unknownZombieCount, 1);
    EXPECT_EQ(spawner->unknownBossCount, 1);
    EXPECT_TRUE(spawner->unknownClear);
}

TEST_F(EnemyControllerTest, BaseDefencePaysIronByTheWaveAndReportsTheKill) {
    game.progress().SetInt(StoreKey::gold_x2, 1);  // no doubling in this mode
    EnemyController& zombie = Place();
    // Both enemies are placed before the mode changes, so they come from the normal battle's
    // spawning and only their deaths follow the defence rules.
    EnemyController& boss = PlaceBoss();
    stages->currentType = StageType::기지방어전;
    defense->currentWave = 3;

    Kill(zombie);
    EXPECT_DOUBLE_EQ(ledger->GetValue(Currency::철광석), 4.0);
    EXPECT_DOUBLE_EQ(defense->total_TakeIron, 4.0);
    EXPECT_EQ(defense->zombieCount, 1);

    Kill(boss);
    // The boss adds 400 to the zombie's 4. The payment belongs to wave 3, the one it died in, so
    // it has to be worked out before the clear moves the wave to 4.
    EXPECT_DOUBLE_EQ(ledger->GetValue(Currency::철광석), 404.0);
    EXPECT_DOUBLE_EQ(defense->total_TakeIron, 404.0);
    EXPECT_EQ(defense->currentWave, 4);  // the boss clear moved the defence on
}

TEST_F(EnemyControllerTest, ContactIsIgnoredByTheDeadAndFromNonProjectiles) {
    EnemyController& enemy = Place();
    // The player's object carries no ProjectileMover, so the enemy has nothing to read a shooter
    // or damage from and must leave its health alone.
    Touch(enemy, player->gameObject());
    EXPECT_DOUBLE_EQ(enemy.currentHp, 1000.0);

    Kill(enemy);
    ProjectileMover& shot = Shot(Users::플레이어);
    Touch(enemy, shot.gameObject());
    // A body must not use up the shot: it stays unspent and can still reach a living enemy behind.
    EXPECT_FALSE(shot.hit);
    EXPECT_FALSE(shot.gameObject().destroyPending());
}

TEST_F(EnemyControllerTest, PlainBulletSpendsItselfOnTheFirstEnemy) {
    EnemyController& first = Place({0.0f, 0.0f, -3.0f});
    EnemyController& second = Place({0.5f, 0.0f, -3.0f});
    ProjectileMover& shot = Shot(Users::플레이어);
    Touch(first, shot.gameObject());
    // Destruction takes effect only with a later frame, so the shot's hit flag has to stop this
    // second contact. Without it the second enemy would drop to 990 as well.
    Touch(second, shot.gameObject());  // reported before the destruction takes effect
    EXPECT_TRUE(shot.hit);
    EXPECT_DOUBLE_EQ(first.currentHp, 990.0);
    EXPECT_DOUBLE_EQ(second.currentHp, 1000.0);
    game.Frames(1);
    EXPECT_FALSE(shot.gameObject().activeSelf());
}

TEST_F(EnemyControllerTest, PenetratingBulletHitsOnForHalfASecondAfterItsFirstContact) {
    guns[0]->penetration = true;
    EnemyController& first = Place({0.0f, 0.0f, -3.0f});
    EnemyController& second = Place({0.0f, 0.0f, -5.0f});
    ProjectileMover& shot = Shot(Users::플레이어);
    Touch(first, shot.gameObject());
    // The half second runs from the first contact. At 0.45 seconds the shot is still there and at
    // 0.55 it is gone; had the contact at 0.3 restarted the time, it would last until 0.8.
    game.Seconds(0.3f);
    Touch(second, shot.gameObject());  // a later contact does not prolong it
    EXPECT_DOUBLE_EQ(first.currentHp, 990.0);
    EXPECT_DOUBLE_EQ(second.currentHp, 990.0);
    // The hit flag marks a spent plain bullet. Set on a penetrating one, it would stop the later
    // enemies from being hit.
    EXPECT_FALSE(shot.hit);
    game.Seconds(0.15f);
    EXPECT_TRUE(shot.gameObject().activeSelf());
    game.Seconds(0.1f);
    EXPECT_FALSE(shot.gameObject().activeSelf());
}

TEST_F(EnemyControllerTest, ChainBulletTurnsTowardARandomLivingEnemy) {
    guns[1]->chain = true;
    EnemyController& hitOne = Place({0.0f, 0.0f, -3.0f});
    Place({-4.0f, 0.0f, -3.0f});
    EnemyController& next = Place({4.0f, 0.0f, -3.0f});
    ProjectileMover& shot = Shot(Users::부관);
    shot.transform().SetPosition({0.0f, 0.0f, -2.0f});
    // The draw is an index into the living enemies in the order they were placed, so 2 picks the
    // one on the right. The one on the left is there to show that the choice follows the draw.
    game.runtime().random().Script({2});
    Touch(hitOne, shot.gameObject());
    EXPECT_DOUBLE_EQ(hitOne.currentHp, 980.0);
    EXPECT_EQ(shot.hitCount, 1);
    const glm::vec3 toward = glm::normalize(next.transform().position() - shot.transform().position());
    EXPECT_NEAR(glm::dot(shot.transform().forward(), toward), 1.0f, 1e-4f);
    EXPECT_FALSE(shot.gameObject().destroyPending());

    // The enemy just hit may be drawn too; penetration adds its half-second end.
    guns[1]->penetration = true;
    ProjectileMover& second = Shot(Users::부관);
    // Index 0 draws the enemy being hit, which must be accepted without a second hit at once: its
    // health falls by a single 20, from 980 to 960.
    game.runtime().random().Script({0});
    Touch(hitOne, second.gameObject());
    EXPECT_DOUBLE_EQ(hitOne.currentHp, 960.0);
    EXPECT_EQ(second.hitCount, 1);
    game.Seconds(0.55f);
    EXPECT_FALSE(second.gameObject().activeSelf());
}

TEST_F(EnemyControllerTest, ChasesTurnsAndAttacksAndHaltsWhenPausedOrThePlayerIsDead) {
    EnemyController& enemy = Place({0.0f, 0.0f, -10.0f});
    enemy.transform().SetRotation(engine::Euler(0.0f, 180.0f, 0.0f));  // facing away
    // The zombie stands behind the origin on the z axis, so kForward points from it to the player.
    // The dot product starts near -1, and a rise means it has begun to turn.
    const float awayBefore = glm::dot(enemy.transform().forward(), engine::kForward);
    game.Frames(1);
    EXPECT_TRUE(enemy.anim->GetBool("Run"));
    EXPECT_FALSE(enemy.anim->GetBool("Attack"));
    EXPECT_GT(glm::dot(enemy.transform().forward(), engine::kForward), awayBefore);

    enemy.transform().SetPosition({0.0f, 0.0f, -1.5f});  // exactly at attack distance
    game.Frames(1);
    EXPECT_TRUE(enemy.anim->GetBool("Attack"));
    EXPECT_TRUE(enemy.anim->GetBool("Run"));  // attacking leaves Run as it was

    system->Pause();
    // The rotation is taken after pausing and compared exactly, so even a small turn during the
    // pause would show.
    const glm::quat held = enemy.transform().rotation();
    game.Frames(1);
    EXPECT_FALSE(enemy.anim->GetBool("Attack"));
    EXPECT_FALSE(enemy.anim->GetBool("Run"));
    EXPECT_EQ(enemy.transform().rotation(), held);

    system->UnPause();
    game.Frames(1);
    EXPECT_TRUE(enemy.anim->GetBool("Attack"));
    // A dead player halts the enemy just as a pause does, clearing both flags, though the enemy
    // still stands within attack distance.
    player->death = true;
    game.Frames(1);
    EXPECT_FALSE(enemy.anim->GetBool("Attack"));
    EXPECT_FALSE(enemy.anim->GetBool("Run"));
}

TEST_F(EnemyControllerTest, AZombieThatHasFacedThePlayerTurnsAgainWhenTurnedAwayOrCarriedAside) {
    EnemyController& enemy = Place({0.0f, 0.0f, -1.5f});  // at attack distance: it stands and turns
    // Thirty seconds let the turn settle until further steps barely change anything. The checks
    // after it show that a settled zombie still notices when its own rotation or its place
    // changes.
    game.Seconds(30.0f);
    const glm::vec3 toPlayer = engine::kForward;
    EXPECT_GT(glm::dot(enemy.transform().forward(), toPlayer), 0.9999f);

    enemy.transform().SetRotation(engine::Euler(0.0f, 90.0f, 0.0f));
    const float turnedAway = glm::dot(enemy.transform().forward(), toPlayer);
    game.Frames(1);
    EXPECT_GT(glm::dot(enemy.transform().forward(), toPlayer), turnedAway);

    // Moving the pool carries the zombie aside, facing as it did: it turns toward the player from
    // where it stands now.
    game.Seconds(30.0f);
    engine::Transform* pool = enemy.transform().parent();
    ASSERT_NE(pool, nullptr);
    // Only the parent moves, so the zombie's local position stays the same and the change shows in
    // its world position alone.
    pool->SetPosition(pool->position() + glm::vec3(1.0f, 0.0f, 0.0f));
    glm::vec3 away = player->transform().position() - enemy.transform().position();
    // Height is left out because the comparison is about the turn on the ground.
    away.y = 0.0f;
    const glm::vec3 toPlayerNow = glm::normalize(away);
    const float poolTurned = glm::dot(enemy.transform().forward(), toPlayerNow);
    // Makes sure there is something to turn: from (1, 0, -1.5) the player lies along (-1, 0, 1.5),
    // and a zombie still facing straight ahead has a dot product of about 0.83 with that.
    ASSERT_LT(poolTurned, 0.9f);
    game.Frames(1);
    EXPECT_GT(glm::dot(enemy.transform().forward(), toPlayerNow), poolTurned);
}

TEST_F(EnemyControllerTest, AttackEventHitsThePlayerWhereverHeIs) {
    player->maxHp = player->currentHp = 100.0;
    // Zero defence lets the full 7 through, and an evasion below zero keeps a random dodge from
    // spoiling the result.
    player->def = 0.0;
    player->evasion = -1.0f;
    EnemyController& enemy = Place({0.0f, 0.0f, -12.0f});
    enemy.damage = 7.0;
    // The enemy is 12 away with an attack distance of 1.5, yet the event takes 7 from the player:
    // distance matters when the attack begins, not when the blow lands. Other event names must
    // leave the player's health untouched.
    enemy.OnAnimationEvent("Attack");
    EXPECT_DOUBLE_EQ(player->currentHp, 93.0);
    enemy.OnAnimationEvent("FootstepSound");
    EXPECT_DOUBLE_EQ(player->currentHp, 93.0);
}

}  // namespace
