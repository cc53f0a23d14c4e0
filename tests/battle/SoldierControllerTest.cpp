/*
 * Runs the adjutant through single frames on a field with a player at the origin and hand-placed
 * enemies. It switches between following the player, which drops its aim and sets "Run", and
 * fighting, where it looks for a target in one frame and can attack it from the next. The tests
 * set positions and flags, call Begin, advance by frames and read the target and the animator
 * flags. Calls that come from outside the frame update, such as TargetCheck and DistanceCheck, are
 * made directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/EnemyController.h"
#include "battle/PlayerController.h"
#include "battle/SoftBar.h"
#include "battle/SoldierController.h"
#include "battle/Spawner.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/AudioSource.h"
#include "engine/Image.h"
#include "engine/MathUtil.h"
#include "support/ShooterField.h"
#include "ui/GameSystem.h"

namespace {

using testing_support::ShooterField;

// The player character standing at the origin and the first adjutant beside him; the test
// places the enemies in the spawner's living list itself.
class AdjutantField : public ShooterField {
public:
    AdjutantField() {
        player->SetEnabled(false);  // he only stands where the test puts him

        engine::GameObject& adjutantObject = scene().CreateObject("adjutant");
        anim = &adjutantObject.AddComponent<engine::Animator>(SoldierAnimator());
        adjutant = &adjutantObject.AddComponent<SoldierController>();
        adjutant->anim = anim;
        adjutant->moveSpeed = 2.0f;
        player->soldier = adjutant;
    }

    // Puts the adjutant at `position`, facing its formation place behind the player.
    void PlaceAdjutant(glm::vec3 position) {
        // Takes the player to be at the origin. The position must differ from this place, or there
        // would be no direction to look in.
        const glm::vec3 place(adjutant->xDistance, 0.0f, -adjutant->zDistance);
        adjutant->transform().SetPosition(position);
        adjutant->transform().SetRotation(engine::LookRotation(place - position));
    }
    // Measured from the origin and not from the player's transform, so it holds only while the
    // player stays there.
    float DistanceToPlayer() const { return engine::Distance(adjutant->transform().position(), glm::vec3(0.0f)); }

    engine::Animator* anim = nullptr;
    SoldierController* adjutant = nullptr;
};

// Between the two limits the adjutant keeps doing what it did, so it does not flicker between
// running and fighting. That is why 3.0 appears twice in the table, with opposite results.
TEST(SoldierControllerTest, StartsFollowingBeyond3Point5AndStopsWithin2Point5) {
    struct Case {
        const char* name;
        float distance;
        bool following;
        bool followingAfter;
        bool runs;
    };
    const Case cases[] = {
        {"standing more than 3.5 away starts following", 3.6f, false, true, true},
        {"standing exactly 3.5 away goes on fighting", 3.5f, false, false, false},
        {"standing 3.0 away goes on fighting", 3.0f, false, false, false},
        {"following 3.0 away goes on following", 3.0f, true, true, true},
        {"following reaches 2.5: stops, yet moves this frame", 2.5f, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdjutantField field;
        // More than 16 away in each case, so that no attack starts and only the following decides
        // the outcome.
        EnemyController& far = field.AddEnemy({0.0f, 0.0f, -20.0f});
        field.PlaceAdjutant({0.0f, 0.0f, -c.distance});
        field.adjutant->moveOn = c.following;
        field.adjutant->target = &far;
        field.Begin();
        field.Frames(1);

        EXPECT_EQ(field.adjutant->moveOn, c.followingAfter);
        EXPECT_EQ(field.anim->GetBool("Run"), c.runs);
        EXPECT_FALSE(field.anim->GetBool("Attack"));
        // An exact comparison works here: the cases that stand still are at 3.5 and 3.0, whose
        // squares and roots have no rounding error.
        EXPECT_EQ(field.DistanceToPlayer() != c.distance, c.runs);
        // A follower lets go of its aim; a fighter keeps a target out of range.
        EXPECT_EQ(field.adjutant->target, c.runs ? nullptr : &far);
    }
}

TEST(SoldierControllerTest, AFollowerKeepsFollowingUntilWithin2Point5ThenFights) {
    AdjutantField field;
    EnemyController& enemy = field.AddEnemy({-1.0f, 0.0f, -5.0f});
    field.PlaceAdjutant({0.0f, 0.0f, -3.0f});
    field.adjutant->moveOn = true;
    field.Begin();

    int frames = 0;
    float before = 0.0f;
    // The cap ends the loop if the adjutant never arrives; the assertion after it then reports the
    // failure.
    while (field.adjutant->moveOn && frames < 600) {
        // The decision to stop is made on the distance at the start of the frame, and the adjutant
        // still moves in that frame. The distance afterwards would therefore be the wrong one to
        // check.
        before = field.DistanceToPlayer();
        field.Frames(1);
        ++frames;
        // Still following: it was beyond 2.5 when the frame began.
        if (field.adjutant->moveOn) {
            ASSERT_GT(before, SoldierController::kFollowStopDistance) << frames;
        }
        ASSERT_EQ(field.adjutant->target, nullptr);
    }
    ASSERT_FALSE(field.adjutant->moveOn);
    EXPECT_LE(before, SoldierController::kFollowStopDistance);
    EXPECT_GT(frames, 1);

    field.Frames(1);  // fights: finds the enemy
    EXPECT_FALSE(field.anim->GetBool("Run"));
    EXPECT_EQ(field.adjutant->target, &enemy);
    // Finding a target and attacking it take separate frames.
    field.Frames(1);
    EXPECT_TRUE(field.anim->GetBool("Attack"));
}

TEST(SoldierControllerTest, FightsItsTargetOnlyWithinRangeAndKeepsItOutOfRange) {
    AdjutantField field;
    // At distance 2 it is the nearest of the three, so the search has to skip it for being dead.
    // The two living ones are both about 4.5 away, and the one placed first wins.
    field.AddEnemy({2.0f, 0.0f, -1.0f}, /*dead=*/true);
    EnemyController& target = field.AddEnemy({2.0f, 0.0f, 3.0f});
    field.AddEnemy({-2.0f, 0.0f, 3.0f});  // as near, placed later
    field.PlaceAdjutant({0.0f, 0.0f, -1.0f});
    field.adjutant->attackSpeed = 1.7f;
    field.Begin();

    field.Frames(1);  // no target yet: it searches and holds fire
    EXPECT_EQ(field.adjutant->target, &target);
    EXPECT_FALSE(field.anim->GetBool("Attack"));

    field.Frames(1);
    EXPECT_TRUE(field.anim->GetBool("Attack"));
    EXPECT_FLOAT_EQ(field.anim->GetFloat("AttackSpeed"), 1.7f);
    const glm::vec3 facing = field.adjutant->transform().forward();
    const glm::vec3 wanted = glm::normalize(target.transform().position() - field.adjutant->transform().position());
    EXPECT_NEAR(facing.x, wanted.x, 1e-5f);
    EXPECT_NEAR(facing.z, wanted.z, 1e-5f);

    // Now about 9.2 away: out of range, but still the target.
    target.transform().SetPosition({2.0f, 0.0f, 8.0f});
    field.Frames(5);
    EXPECT_EQ(field.adjutant->target, &target);
    EXPECT_FALSE(field.anim->GetBool("Attack"));

    target.transform().SetPosition({2.0f, 0.0f, 3.0f});
    field.Frames(1);
    EXPECT_TRUE(field.anim->GetBool("Attack"));
}

TEST(SoldierControllerTest, ADyingTargetIsReplacedAtOnce) {
    AdjutantField field;
    EnemyController& near = field.AddEnemy({0.0f, 0.0f, 1.0f});
    EnemyController& next = field.AddEnemy({0.0f, 0.0f, 3.0f});
    field.Begin();
    field.adjutant->getClosestEnemy();
    ASSERT_EQ(field.adjutant->target, &near);

    field.adjutant->TargetCheck(next);  // not its target
    EXPECT_EQ(field.adjutant->target, &near);

    // The flag has to be set before the call, so that the new search passes over the dying enemy.
    near.death = true;
    field.adjutant->TargetCheck(near);
    EXPECT_EQ(field.adjutant->target, &next);

    // An adjutant that is not deployed keeps whatever it had.
    field.adjutant->gameObject().SetActive(false);
    next.death = true;
    field.adjutant->TargetCheck(next);
    // The kept target is dead by now, which shows that the call did nothing at all.
    EXPECT_EQ(field.adjutant->target, &next);
}

TEST(SoldierControllerTest, ANewlyPlacedEnemyTakesTheAimOnlyWhenStrictlyNearer) {
    AdjutantField field;
    field.Begin();
    EnemyController& first = field.AddEnemy({0.0f, 0.0f, 4.0f});
    field.adjutant->DistanceCheck(first);
    EXPECT_EQ(field.adjutant->target, &first);
    // Also 4 away, in another direction. A tie must not take the aim from the enemy that has it.
    EnemyController& equal = field.AddEnemy({4.0f, 0.0f, 0.0f});
    field.adjutant->DistanceCheck(equal);
    EXPECT_EQ(field.adjutant->target, &first);
    EnemyController& nearer = field.AddEnemy({0.0f, 0.0f, -1.0f});
    field.adjutant->DistanceCheck(nearer);
    EXPECT_EQ(field.adjutant->target, &nearer);
}

TEST(SoldierControllerTest, HoldsStillWhenThePlayerIsDeadOrTheGameIsPaused) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused);
        AdjutantField field;
        field.AddEnemy({0.0f, 0.0f, 2.0f});
        field.PlaceAdjutant({0.0f, 0.0f, -1.0f});
        field.Begin();
        // One frame to find the enemy and one to open fire.
        field.Frames(2);
        ASSERT_TRUE(field.anim->GetBool("Attack"));
        // Forces a state other than "Idle", so the later check proves that the animator was really
        // sent back.
        field.anim->Play("Shoot");

        if (paused) {
            GameSystem::instance().Pause();
        } else {
            field.player->death = true;
        }
        field.player->transform().SetPosition({0.0f, 0.0f, 10.0f});  // far enough to follow
        const glm::vec3 before = field.adjutant->transform().position();
        field.Frames(3);
        EXPECT_FALSE(field.anim->GetBool("Attack"));
        EXPECT_FALSE(field.anim->GetBool("Run"));
        EXPECT_EQ(field.anim->currentStateName(), "Idle");
        EXPECT_EQ(field.adjutant->transform().position(), before);
    }
}

TEST(SoldierControllerTest, InitializeDropsTheAimAndTakesThePlayersSpeed) {
    AdjutantField field;
    EnemyController& enemy = field.AddEnemy({0.0f, 0.0f, 2.0f});
    field.Begin();
    field.adjutant->target = &enemy;
    // The fixture gave the adjutant a speed of 2, so 3.25 can only come from the player.
    field.player->moveSpeed = 3.25f;
    field.adjutant->Initialize();
    EXPECT_EQ(field.adjutant->target, nullptr);
    EXPECT_EQ(field.adjutant->moveSpeed, 3.25f);
}

TEST(SoldierControllerTest, FootstepsPlayTheVoicesInTurn) {
    AdjutantField field;
    field.Begin();
    field.adjutant->OnAnimationEvent("FootstepSound");  // no voices: nothing
    EXPECT_EQ(field.adjutant->audioCount, 0);

    engine::GameObject& object = field.adjutant->gameObject();
    for (const char* clip : {"step_1", "step_2"}) {
        // Sources and clips are parallel lists: the clip at an index belongs to the source at the
        // same index.
        field.adjutant->footStepSources.push_back(&object.AddComponent<engine::AudioSource>());
        field.adjutant->footStepClips.emplace_back(clip);
    }
    // With two voices, three steps play 0, 1 and 0 again. That gives the counts 2 and 1 and leaves
    // voice 1 as the next in turn.
    for (int i = 0; i < 3; ++i) field.adjutant->OnAnimationEvent("FootstepSound");
    EXPECT_EQ(field.adjutant->footStepSources[0]->playCount(), 2u);
    EXPECT_EQ(field.adjutant->footStepSources[1]->playCount(), 1u);
    EXPECT_EQ(field.adjutant->footStepSources[1]->clip(), "step_2");
    EXPECT_EQ(field.adjutant->audioCount, 1);
}

}  // namespace
