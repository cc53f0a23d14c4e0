/*
 * Checks how the turret finds, keeps and loses its target and how often it fires, on a small field
 * built by hand instead of the full battle scene. Searching and firing take separate frames: one
 * finds a target, a later one turns the head and shoots if the target is in range and shootReady
 * is set. After a shot the turret re-arms following a delay that shrinks with attack speed. The
 * tests add enemies, call Begin, step frames of known length and count shots through the gun's
 * audio source.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "battle/EnemyController.h"
#include "battle/PlayerController.h"
#include "battle/ProjectileMover.h"
#include "battle/SoftBar.h"
#include "battle/Spawner.h"
#include "battle/TurretController.h"
#include "battle/WeaponController.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/AudioSource.h"
#include "engine/Image.h"
#include "engine/MathUtil.h"
#include "engine/Rigidbody.h"
#include "support/ShooterField.h"
#include "ui/GameSystem.h"

namespace {

using testing_support::ShooterField;

// The turret at the origin with its head and gun, the player character standing by; the test
// places the enemies in the spawner's living list itself. Each shot plays the gun's one voice,
// which counts the shots.
class TurretField : public ShooterField {
public:
    // Builds the turret as a chain of objects: the gun hangs under the head, so it turns with the
    // aim, and the head sits 1.2 above the base. The player is switched off so that its own
    // shooting cannot disturb the test.
    TurretField() {
        player->transform().SetPosition({0.0f, 0.0f, -3.0f});
        player->SetEnabled(false);

        engine::GameObject& bulletTemplate = scene().CreateObject("bullet");
        bulletTemplate.AddComponent<engine::Rigidbody>();
        auto& bullet = bulletTemplate.AddComponent<ProjectileMover>();
        // The template is only a pattern for shots, so it stays inactive and takes no part in the
        // field itself.
        bulletTemplate.SetActive(false);

        engine::GameObject& turretObject = scene().CreateObject("turret");
        turret = &turretObject.AddComponent<TurretController>();
        head = &scene().CreateObject("head", &turretObject);
        head->transform().SetLocalPosition({0.0f, 1.2f, 0.0f});
        turret->head = &head->transform();
        engine::GameObject& gun = scene().CreateObject("gun", head);
        weapon = &gun.AddComponent<WeaponController>();
        weapon->user = Users::터렛;
        turret->weapon = weapon;
        weapon->FirePoint = &gun;
        weapon->BulletTemplates = {&bullet};
        voice = &gun.AddComponent<engine::AudioSource>();
        weapon->audioSources = {voice};
        weapon->audioClips = {"turret_shot"};
        player->turret = turret;
    }

    int Shots() const { return static_cast<int>(voice->playCount()); }
    // Steps frames of at most 50 ms until `seconds` of game time have passed.
    void Advance(double seconds) {
        // Subtracts the float step really used, so rounding does not pile up. For example, 0.8975
        // s becomes seventeen frames of 0.05 s and one of 0.0475 s. The 1e-9 limit keeps a
        // rounding remainder from adding one more tiny frame.
        double left = seconds;
        while (left > 1e-9) {
            const float step = static_cast<float>(std::min(left, 0.05));
            runtime().Frame(step);
            left -= static_cast<double>(step);
        }
    }

    TurretController* turret = nullptr;
    engine::GameObject* head = nullptr;
    WeaponController* weapon = nullptr;
    engine::AudioSource* voice = nullptr;
};

TEST(TurretControllerTest, FiresOnlyAfterAFrameSpentSearching) {
    TurretField field;
    EnemyController& enemy = field.AddEnemy({3.0f, 0.0f, 3.0f});
    field.Begin();

    field.Frames(1);
    EXPECT_EQ(field.turret->target, &enemy);
    EXPECT_EQ(field.Shots(), 0);
    EXPECT_TRUE(field.turret->shootReady);

    field.Frames(1);
    EXPECT_EQ(field.Shots(), 1);
    EXPECT_FALSE(field.turret->shootReady);
    const glm::vec3 facing = field.head->transform().forward();
    // The enemy at (3, 0, 3) gives a wanted direction of about (0.707, 0, 0.707). Matching both x
    // and z leaves no room for y, so the head must stay level although it sits above the enemy's
    // position.
    const glm::vec3 wanted = glm::normalize(enemy.transform().position());
    EXPECT_NEAR(facing.x, wanted.x, 1e-5f);
    EXPECT_NEAR(facing.z, wanted.z, 1e-5f);
}

TEST(TurretControllerTest, ReArmsAfterOneMinusATenthOfItsAttackSpeed) {
    struct Case {
        float attackSpeed;
        double delay;
    };
    // The delay is 1 - 0.1 × attack speed: 1.02 gives 0.898 s and 5 gives 0.5 s. The first two
    // cases differ by only 2 ms, so a rounded delay would fail one of them.
    const Case cases[] = {{1.02f, 0.898}, {1.0f, 0.9}, {5.0f, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attackSpeed);
        TurretField field;
        field.AddEnemy({0.0f, 0.0f, 4.0f});
        field.turret->attackSpeed = c.attackSpeed;
        field.Begin();
        field.Frames(1);                    // finds its target
        // The firing frame is kept to 0.1 ms so that its own length hardly matters to the measured
        // delay, whichever side of the shot it counts on.
        field.runtime().Frame(0.0001f);     // a short frame that fires
        ASSERT_EQ(field.Shots(), 1);

        // Stops half a millisecond before the delay ends; the next step of one millisecond crosses
        // it. Time has to be exact here, which whole 1/60 s frames could not give.
        field.Advance(c.delay - 0.0005);
        EXPECT_FALSE(field.turret->shootReady);
        EXPECT_EQ(field.Shots(), 1);
        field.Advance(0.001);
        EXPECT_TRUE(field.turret->shootReady);
        field.Frames(1);
        EXPECT_EQ(field.Shots(), 2);
    }
}

TEST(TurretControllerTest, ADelayOfAFrameOrLessReArmsInTheFrameAfterTheShot) {
    // Attack speed 10 gives a re-arm delay of 1 - 0.1 × 10 = 0 s, 12 and 25 give less, 9.9 gives
    // 0.01 s, less than a 1/60 s frame. The first frame finds the target; each shot re-arms in
    // the frame after it, so the next shot comes a frame later still: every second frame.
    for (const float attackSpeed : {9.9f, 10.0f, 12.0f, 25.0f}) {
        SCOPED_TRACE(attackSpeed);
        TurretField field;
        field.AddEnemy({0.0f, 0.0f, 4.0f});
        field.turret->attackSpeed = attackSpeed;
        field.Begin();
        std::vector<int> firing;
        for (int frame = 1; frame <= 11; ++frame) {
            const int before = field.Shots();
            field.Frames(1);
            if (field.Shots() != before) firing.push_back(frame);
            // Frame 3 follows the first shot: the turret is armed again but has not fired, which
            // separates re-arming from shooting.
            if (frame == 3) {
                EXPECT_TRUE(field.turret->shootReady);
            }
        }
        EXPECT_EQ(firing, (std::vector<int>{2, 4, 6, 8, 10}));
    }
}

TEST(TurretControllerTest, KeepsATargetOutOfRangeWithoutFiringOrTurning) {
    TurretField field;
    EnemyController& enemy = field.AddEnemy({0.0f, 0.0f, 8.0f});
    field.Begin();
    field.Frames(5);
    EXPECT_EQ(field.turret->target, &enemy);
    EXPECT_EQ(field.Shots(), 0);
    EXPECT_EQ(field.head->transform().localRotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

    // Exactly 5 units from the turret's base. Measured from the head, 1.2 higher, the distance
    // would be about 5.14, so this also fixes where the range is measured from. The target was
    // kept, so no search frame is needed and the shot comes at once.
    enemy.transform().SetPosition({0.0f, 0.0f, 5.0f});  // range is inclusive
    field.Frames(1);
    EXPECT_EQ(field.Shots(), 1);
}

TEST(TurretControllerTest, DoesNothingWhileThePlayerIsDeadOrTheGameIsPaused) {
    // The enemy stands well within range, so only the death or the pause can hold the turret back.
    // Either one stops the search as well as the shot, which is why the target stays null.
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused);
        TurretField field;
        field.AddEnemy({0.0f, 0.0f, 2.0f});
        field.Begin();
        if (paused) {
            GameSystem::instance().Pause();
        } else {
            field.player->death = true;
        }
        field.Frames(10);
        EXPECT_EQ(field.turret->target, nullptr);
        EXPECT_EQ(field.Shots(), 0);
    }
}

TEST(TurretControllerTest, ALostTargetIsSearchedForAgainOnTheNextFrame) {
    TurretField field;
    EnemyController& first = field.AddEnemy({0.0f, 0.0f, 2.0f});
    EnemyController& second = field.AddEnemy({0.0f, 0.0f, 3.0f});
    field.Begin();
    field.Frames(2);
    ASSERT_EQ(field.turret->target, &first);

    field.turret->TargetCheck(second);  // not its target
    EXPECT_EQ(field.turret->target, &first);

    // The death flag is set before the call, as the next search must pass over this enemy although
    // it is still the nearest, at 2 units against 3.
    first.death = true;
    field.turret->TargetCheck(first);
    EXPECT_EQ(field.turret->target, nullptr);
    field.Frames(1);
    EXPECT_EQ(field.turret->target, &second);

    field.turret->gameObject().SetActive(false);
    // An inactive turret leaves its target alone, even when the call names that very target.
    field.turret->TargetCheck(second);
    EXPECT_EQ(field.turret->target, &second);
}

TEST(TurretControllerTest, ANewlyPlacedEnemyTakesTheAimOnlyWhenStrictlyNearer) {
    TurretField field;
    // No frame is run in this test, so the aim can change only through DistanceCheck. The first
    // enemy is taken because there is no target yet, the second ties at 4 units and is refused,
    // and the third, at about 1.41, wins.
    field.Begin();
    EnemyController& first = field.AddEnemy({0.0f, 0.0f, 4.0f});
    field.turret->DistanceCheck(first);
    EXPECT_EQ(field.turret->target, &first);
    EnemyController& equal = field.AddEnemy({-4.0f, 0.0f, 0.0f});
    field.turret->DistanceCheck(equal);
    EXPECT_EQ(field.turret->target, &first);
    EnemyController& nearer = field.AddEnemy({1.0f, 0.0f, 1.0f});
    field.turret->DistanceCheck(nearer);
    EXPECT_EQ(field.turret->target, &nearer);
}

}  // namespace
