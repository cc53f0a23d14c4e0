/*
 * Runs battles in the harness and checks what the scene would draw: the model key, the tint and
 * scale of a boss, the adjutant's model, and where the fence and the ground stand. Each test moves
 * the game on by frames or seconds before it looks, because spawning, the boss's arrival and the
 * ground's movement happen while frames run. Enemies are read from the spawner's list of those in
 * use, and LookOf finds the visual of the costume an enemy is wearing.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "battle/EnemyController.h"
#include "battle/GroundFollower.h"
#include "battle/SoldierController.h"
#include "battle/SoldierType.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Visual.h"
#include "scenes/VisualContent.h"
#include "stages/BaseDefenseManager.h"
#include "support/BattleHarness.h"

namespace {

using testing_support::BattleHarness;

// The visual belongs to the costume object and not to the enemy itself, so cloth must already be a
// valid index into Cloths.
const engine::Visual* LookOf(const EnemyController& enemy) {
    const engine::GameObject* costume = enemy.Cloths[static_cast<std::size_t>(enemy.cloth)];
    return costume->GetComponent<engine::Visual>();
}

TEST(BattleLooksTest, EveryModelOfTheBattleFieldHasAKeyAndPosedOnesFollowTheirBody) {
    BattleHarness game;
    game.EnterNormalBattle();
    game.Frames(30);
    std::set<std::string> keys;
    for (const engine::Visual* visual : game.scene().registry().visuals()) {
        EXPECT_FALSE(visual->key().empty()) << visual->gameObject().name();
        keys.insert(visual->key());
        if (visual->animator() != nullptr) {
            // A posed model is its body or one of the body's costumes.
            const engine::GameObject& body = visual->animator()->gameObject();
            const engine::GameObject& object = visual->gameObject();
            // The parent is looked up only when the object is not the body itself, so a body
            // without a parent is never asked for one.
            EXPECT_TRUE(&object == &body || &object.transform().parent()->gameObject() == &body) << object.name();
        }
    }
    for (const char* key : {"player", "soldier_rifleman", "zombie_worker", "zombie_soldier", "zombie_patient",
                            "bullet_rifle", "flash_rifle", "turret_base", "turret_head", "target_marker", "coin",
                            "ground", "base_bunker", "base_wall", "sandbag", "fence"}) {
        EXPECT_EQ(keys.count(key), 1u) << key;
    }
}

TEST(BattleLooksTest, ABossWearsItsOwnTintAndTheSameBodyBackAsAZombieDoesNot) {
    BattleHarness game;
    game.EnterNormalBattle();
    game.Frames(10);
    const glm::vec4 bossTint = VisualContent::Load().bossTint;
    // Plain zombies are compared first, which shows that the boss tint is not simply everyone's
    // tint.
    for (const EnemyController* enemy : game.spawner().UsingEnemyList) EXPECT_NE(LookOf(*enemy)->tint(), bossTint);

    game.spawner().BossStart();  // a second behind the fade, then the boss comes
    game.Seconds(1.5f);
    const EnemyController* boss = nullptr;
    for (const EnemyController* enemy : game.spawner().UsingEnemyList) {
        if (enemy->boss) boss = enemy;
    }
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(LookOf(*boss)->tint(), bossTint);
    EXPECT_EQ(boss->transform().localScale(), glm::vec3(2.0f));

    // Ending the boss fight returns the body to the pool; placed again it is a plain zombie.
    game.spawner().BossClose();
    game.Seconds(2.0f);
    for (const EnemyController* enemy : game.spawner().UsingEnemyList) {
        // An enemy still flagged as boss is passed over; the check is that no plain zombie keeps
        // the boss's tint.
        if (!enemy->boss) {
            EXPECT_NE(LookOf(*enemy)->tint(), bossTint) << enemy->gameObject().name();
        }
    }
}

TEST(BattleLooksTest, TheAdjutantWearsTheModelOfHisKind) {
    BattleHarness game;
    game.Begin();
    SoldierController& adjutant = game.adjutant();
    const engine::Visual* look = adjutant.gameObject().GetComponent<engine::Visual>();
    ASSERT_NE(look, nullptr);
    struct Case {
        SoldierType type;
        const char* key;
    };
    // The rifleman comes last, so his model has to replace the sniper's and cannot just be left
    // over from the start. The visual was fetched once before the loop, so ShowKind must change
    // that same component.
    for (const Case& c : {Case{SoldierType::Medic, "soldier_medic"}, Case{SoldierType::Sniper, "soldier_sniper"},
                         Case{SoldierType::RifleMan, "soldier_rifleman"}}) {
        adjutant.soldierType = c.type;
        adjutant.ShowKind();
        EXPECT_EQ(look->key(), c.key);
    }
}

TEST(BattleLooksTest, TheFenceStandsOnThePlayersLimitsAndTheGroundFollowsHimInWholeTiles) {
    BattleHarness game;
    game.EnterNormalBattle();
    const engine::GameObject* map = BaseDefenseManager::instance().map;
    ASSERT_NE(map, nullptr);
    int segments = 0;
    for (const engine::Transform* child : map->transform().children()) {
        const glm::vec3 at = child->position();
        // A segment passes when it lies on one of four lines, x = -6, x = 4.5, z = -7.9 or z = 7,
        // within 0.0001. Its place along the line is not checked.
        const bool onSide = std::abs(at.x + 6.0f) < 1e-4f || std::abs(at.x - 4.5f) < 1e-4f ||
                            std::abs(at.z + 7.9f) < 1e-4f || std::abs(at.z - 7.0f) < 1e-4f;
        EXPECT_TRUE(onSide) << at.x << ", " << at.z;
        ++segments;
    }
    // Twelve is a total over the four sides, so it also keeps an empty map from passing.
    EXPECT_GE(segments, 4 * 3);

    const engine::GameObject* ground = game.scene().Find("Ground");
    ASSERT_NE(ground, nullptr);
    game.player().transform().SetPosition(glm::vec3(-14.0f, 0.0f, 123.0f));
    // The ground moves only when a frame runs. It lands on multiples of 10: x goes from -14 to -10
    // and z from 123 to 120. Plain rounding down would give -20 for x and fail.
    game.Frames(1);
    EXPECT_EQ(ground->transform().position(), glm::vec3(-10.0f, 0.0f, 120.0f));
}

}  // namespace
