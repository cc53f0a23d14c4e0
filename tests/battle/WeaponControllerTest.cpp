/*
 * Fires a weapon inside a small running scene and checks what comes out: projectile clones, muzzle
 * flashes, voices and camera shake. A test fills in the template and weapon fields, calls Begin,
 * then fires through Shooting, which asks whether the weapon's user has a target, or through
 * Shoot, which does not. Results are read back from the scene itself, by searching for active
 * clones and by comparing play counts, tween counts and positions. Time moves only through Frames
 * and Seconds, so a projectile can be inspected between firing and the next step. Spent clones
 * return to a pool, so a reference to one stays readable after its lifetime ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/EnemyController.h"
#include "battle/PlayerController.h"
#include "battle/ProjectileMover.h"
#include "battle/SoftBar.h"
#include "battle/SoldierController.h"
#include "battle/Spawner.h"
#include "battle/TurretController.h"
#include "battle/WeaponController.h"
#include "core/StoreKeys.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/Image.h"
#include "engine/MathUtil.h"
#include "engine/ParticleSystem.h"
#include "engine/Rigidbody.h"
#include "engine/Tween.h"
#include "support/ShooterField.h"
#include "ui/GameSystem.h"

namespace {

using testing_support::ShooterField;

// Marks the muzzle-flash clones so the test can find them.
class FlashTag : public engine::Cloneable<FlashTag> {};

// One weapon with a muzzle, a bullet template and three voices, beside the shooters whose
// targets it consults (the player character, both adjutant slots and the turret, all standing
// still) and the battle camera. The spawner places nothing.
class WeaponField : public ShooterField {
public:
    // The shooters exist only to hold targets. Each test sets the template's fields before firing,
    // because the clones take their speed, flash and stay values from it.
    WeaponField() {
        player->soldier = &Still<SoldierController>("adjutant");
        player->soldier_2 = &Still<SoldierController>("second adjutant");
        player->turret = &Still<TurretController>("turret");

        // The camera rests away from the origin, so a shake that put it back at zero instead of at
        // its own position would be noticed.
        engine::GameObject& cameraObject = scene().CreateObject("camera");
        cameraObject.transform().SetPosition({9.0f, 10.0f, 0.0f});
        camera = &cameraObject.AddComponent<engine::Camera>();
        scene().CreateObject("system").AddComponent<GameSystem>().mainCam = camera;

        // The template is switched off so that Flying, which counts only objects active in the
        // hierarchy, leaves it out while its clones are counted.
        bulletTemplate = &scene().CreateObject("bullet");
        bulletTemplate->AddComponent<engine::Rigidbody>();
        bullet = &bulletTemplate->AddComponent<ProjectileMover>();
        bulletTemplate->SetActive(false);

        engine::GameObject& gun = scene().CreateObject("gun");
        weapon = &gun.AddComponent<WeaponController>();
        // The muzzle has its own offset and facing, distinct from the gun's, so a shot placed by
        // the gun's transform would fail the position and direction checks.
        muzzle = &scene().CreateObject("muzzle", &gun);
        muzzle->transform().SetPosition({0.0f, 1.3f, 0.7f});
        muzzle->transform().SetRotation(engine::LookRotation({1.0f, 0.0f, 0.0f}));  // fires along +x
        weapon->FirePoint = muzzle;
        weapon->BulletTemplates = {bullet};
        // Voices and clips are added in pairs, so index i of audioSources belongs with index i of
        // audioClips.
        for (const char* clip : {"shot_1", "shot_2", "shot_3"}) {
            weapon->audioSources.push_back(&gun.AddComponent<engine::AudioSource>());
            weapon->audioClips.emplace_back(clip);
        }

        enemy = &scene().CreateObject("enemy").AddComponent<EnemyController>();
    }

    // The projectiles flying now (the template never flies).
    std::vector<ProjectileMover*> Flying() {
        // The callback returns false for every match so that the search goes on through the whole
        // scene instead of stopping at the first projectile. Inactive ones, both the template and
        // the pooled clones, are filtered out here.
        std::vector<ProjectileMover*> flying;
        scene().FindComponent<ProjectileMover>([&](ProjectileMover& p) {
            if (p.gameObject().activeInHierarchy()) flying.push_back(&p);
            return false;
        });
        return flying;
    }
    int Flashes() {
        int count = 0;
        scene().FindComponent<FlashTag>([&](const FlashTag& f) {
            count += f.gameObject().activeInHierarchy() ? 1 : 0;
            return false;
        });
        return count;
    }
    // Fires without asking for a target and returns the last projectile the search finds. With one
    // shot in flight that is the new one; with several, the answer depends on the search order, so
    // callers fire from an empty field. If nothing was fired, back() on the empty vector is
    // undefined behaviour.
    ProjectileMover& FireOne() {
        weapon->Shoot();
        return *Flying().back();
    }
    // A weapon has no target of its own: the target belongs to the shooter named by its user, so
    // each case writes to a different component. Passing null clears that shooter's target.
    void SetTarget(Users user, EnemyController* target) {
        switch (user) {
            case Users::플레이어: player->target = target; break;
            case Users::부관: player->soldier->target = target; break;
            case Users::부관2: player->soldier_2->target = target; break;
            case Users::터렛: player->turret->target = target; break;
        }
    }

    engine::Camera* camera = nullptr;
    engine::GameObject* bulletTemplate = nullptr;
    ProjectileMover* bullet = nullptr;
    WeaponController* weapon = nullptr;
    engine::GameObject* muzzle = nullptr;
    EnemyController* enemy = nullptr;

private:
    // Creates a shooter and disables it, so that its own updates neither pick a target nor fire
    // while a test sets the targets by hand.
    template <class T>
    T& Still(const std::string& name) {
        auto& shooter = scene().CreateObject(name).AddComponent<T>();
        shooter.SetEnabled(false);
        return shooter;
    }
};

constexpr Users kAllUsers[] = {Users::플레이어, Users::부관, Users::부관2, Users::터렛};

// Runs three stages for each user: nobody has a target, everybody except the owner has one, and
// finally the owner has one too. Only the last may produce a projectile.
TEST(WeaponControllerTest, ShootingFiresOnlyWhenTheWeaponsOwnerHasATarget) {
    for (Users user : kAllUsers) {
        SCOPED_TRACE(static_cast<int>(user));
        WeaponField field;
        field.Begin();
        field.weapon->user = user;

        field.weapon->Shooting();
        EXPECT_TRUE(field.Flying().empty());

        // Giving the target to the three other shooters catches a weapon that consults the wrong
        // one, which the first stage, with no targets at all, could not show.
        for (Users other : kAllUsers) {
            if (other != user) field.SetTarget(other, field.enemy);
        }
        field.weapon->Shooting();
        EXPECT_TRUE(field.Flying().empty());
        // A refused shot must be silent as well: the voice would already have played if the target
        // were checked too late.
        EXPECT_EQ(field.weapon->audioSources[0]->playCount(), 0u);

        field.SetTarget(user, field.enemy);
        field.weapon->Shooting();
        ASSERT_EQ(field.Flying().size(), 1u);
        EXPECT_EQ(field.Flying()[0]->user, user);
    }
}

// A shot is critical when the draw is at or below the chance. At a chance of 30 a draw of 30 is
// critical and 31 is not; at a chance of 0 a draw of 0 still is. The adjutant and turret rows use
// the same player field, since the chance belongs to the player and not to the shooter.
TEST(WeaponControllerTest, EveryShotRollsTheCriticalAgainstThePlayersChance) {
    struct Case {
        Users user;
        float critical;
        double draw;
        bool expected;
    };
    const Case cases[] = {
        {Users::플레이어, 0.0f, 0, true},   {Users::플레이어, 0.0f, 1, false},
        {Users::플레이어, 100.0f, 100, true}, {Users::플레이어, 30.0f, 30, true},
        {Users::플레이어, 30.0f, 31, false},  {Users::부관, 100.0f, 100, true},
        {Users::터렛, 0.0f, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.user) << " " << c.critical << " " << c.draw);
        WeaponField field;
        field.Begin();
        field.weapon->user = c.user;
        field.player->critical = c.critical;
        // The scripted draw replaces the random one. It is queued after Begin so that nothing
        // during start-up can use it, and the zero remaining at the end proves that the shot did
        // take it.
        field.runtime().random().Script({c.draw});

        ProjectileMover& shot = field.FireOne();
        EXPECT_EQ(shot.critical, c.expected);
        EXPECT_EQ(field.runtime().random().scriptedRemaining(), 0);
    }
}

// No frame runs between firing and checking, so the position is exactly the muzzle's and can be
// compared without a tolerance. The hit state and the body reference must also be ready at once,
// before any update.
TEST(WeaponControllerTest, ProjectilesLeaveTheMuzzleAlongItsFacing) {
    WeaponField field;
    field.Begin();
    ProjectileMover& shot = field.FireOne();
    EXPECT_EQ(shot.transform().position(), field.muzzle->transform().position());
    const glm::vec3 forward = shot.transform().forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-6f);
    EXPECT_EQ(shot.hitCount, 0);
    EXPECT_FALSE(shot.hit);
    EXPECT_EQ(shot.rb, shot.gameObject().GetComponent<engine::Rigidbody>());
}

// Four shots over three voices go to 0, 1, 2 and then 0 again, so the first voice has played
// twice. audioCount is the index of the next voice and stands at 1 afterwards.
TEST(WeaponControllerTest, VoicesPlayInTurn) {
    WeaponField field;
    field.Begin();
    for (int i = 0; i < 4; ++i) field.weapon->Shoot();
    const auto& voices = field.weapon->audioSources;
    EXPECT_EQ(voices[0]->playCount(), 2u);
    EXPECT_EQ(voices[1]->playCount(), 1u);
    EXPECT_EQ(voices[2]->playCount(), 1u);
    EXPECT_EQ(voices[0]->clip(), "shot_1");
    EXPECT_EQ(voices[1]->clip(), "shot_2");
    EXPECT_EQ(voices[2]->clip(), "shot_3");
    EXPECT_EQ(field.weapon->audioCount, 1);
}

// Each row after the first changes one condition of the shaking case. A stored screenMove of 0
// means that shaking is on and 1 that it is off. The voiceless row records that the shake depends
// on the weapon having voices, although the projectile is still fired.
TEST(WeaponControllerTest, OnlyThePlayersShotsShakeTheCameraAndOnlyWhenTheSettingsAllow) {
    struct Case {
        const char* name;
        Users user;
        bool voices;
        bool cameraEnabled;
        bool cameraActive;
        bool hasCamera;
        int screenMove;
        bool shakes;
    };
    const Case cases[] = {
        {"the player's shot", Users::플레이어, true, true, true, true, 0, true},
        {"screen shake switched off", Users::플레이어, true, true, true, true, 1, false},
        {"camera disabled", Users::플레이어, true, false, true, true, 0, false},
        {"camera object inactive", Users::플레이어, true, true, false, true, 0, false},
        {"no battle camera", Users::플레이어, true, true, true, false, 0, false},
        {"a weapon without voices", Users::플레이어, false, true, true, true, 0, false},
        {"an adjutant's shot", Users::부관, true, true, true, true, 0, false},
        {"the second adjutant's shot", Users::부관2, true, true, true, true, 0, false},
        {"the turret's shot", Users::터렛, true, true, true, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WeaponField field;
        field.Begin();
        field.weapon->user = c.user;
        if (!c.voices) field.weapon->audioSources.clear();
        field.camera->SetEnabled(c.cameraEnabled);
        field.camera->gameObject().SetActive(c.cameraActive);
        // The camera is taken away only after Begin, so the weapon has to look at the current
        // mainCam when it shoots and cope with null.
        if (!c.hasCamera) GameSystem::instance().mainCam = nullptr;
        field.settings().SetInt(SettingKey::ScreenMoveSetting, c.screenMove);

        field.weapon->Shoot();
        EXPECT_EQ(field.Flying().size(), 1u);
        // The shake is the one tween a shot starts here, so the number of active tweens right
        // after firing tells whether the camera is being shaken.
        EXPECT_EQ(field.scene().tweens().activeCount(), c.shakes ? 1 : 0);
    }
}

// One frame into the shake the camera may be off by at most kShakeAmount on x and y, and not at
// all on z. After a further 0.15 s it has to be back at exactly the old position, because any
// remainder would add up over many shots.
TEST(WeaponControllerTest, TheShakeJoltsTheCameraBrieflyAndPutsItBack) {
    WeaponField field;
    field.Begin();
    const glm::vec3 rest = field.camera->transform().position();
    field.weapon->Shoot();
    field.Frames(1);
    const glm::vec3 jolt = field.camera->transform().position() - rest;
    EXPECT_LE(std::abs(jolt.x), WeaponController::kShakeAmount);
    EXPECT_LE(std::abs(jolt.y), WeaponController::kShakeAmount);
    EXPECT_EQ(jolt.z, 0.0f);
    field.Seconds(0.15f);
    EXPECT_EQ(field.camera->transform().position(), rest);
}

TEST(ProjectileMoverTest, FliesAlongItsFacingAtItsSpeedEveryPhysicsStep) {
    WeaponField field;
    field.Begin();
    ProjectileMover& shot = field.FireOne();
    field.Frames(2);  // the first 1/60 s frame holds no physics step
    // The template's speed is left at its default of 15, and the muzzle faces +x, so the whole
    // velocity lies on x.
    EXPECT_NEAR(shot.rb->velocity.x, 15.0f, 1e-5f);
    EXPECT_NEAR(shot.rb->velocity.z, 0.0f, 1e-5f);

    // A redirection shows on the next physics step.
    shot.transform().SetRotation(engine::LookRotation({0.0f, 0.0f, -1.0f}));
    // Velocity is derived from the facing again in each physics step, so turning the transform is
    // enough to redirect a shot. Two frames are run so that at least one such step falls between
    // the turn and the check.
    field.Frames(2);
    EXPECT_NEAR(shot.rb->velocity.x, 0.0f, 1e-5f);
    EXPECT_NEAR(shot.rb->velocity.z, -15.0f, 1e-5f);
}

// Covers the two ways of standing still: the stay flag with a normal speed of 15, and no flag with
// a speed of 0.
TEST(ProjectileMoverTest, AProjectileThatStaysOrHasNoSpeedIsNotMovedByIt) {
    for (const bool stay : {true, false}) {
        SCOPED_TRACE(stay);
        WeaponField field;
        field.bullet->stay = stay;
        field.bullet->speed = stay ? 15.0f : 0.0f;
        field.Begin();
        ProjectileMover& shot = field.FireOne();
        // A staying projectile never gets its rb reference, while one with zero speed does. Code
        // that uses rb therefore has to allow for null, and the velocity check below fetches the
        // body from the object instead.
        EXPECT_EQ(shot.rb == nullptr, stay);
        field.Frames(3);
        EXPECT_EQ(shot.gameObject().GetComponent<engine::Rigidbody>()->velocity, glm::vec3(0.0f));
        EXPECT_EQ(shot.transform().position(), field.muzzle->transform().position());
    }
}

// The checks at 2.9 s and 3.1 s bracket the 3 s lifetime with room for frame rounding. The object
// is switched off and kept for reuse, which is why activeSelf can still be read through the old
// reference.
TEST(ProjectileMoverTest, IsGoneThreeSecondsAfterFiring) {
    WeaponField field;
    field.Begin();
    ProjectileMover& shot = field.FireOne();
    field.Seconds(2.9f);
    EXPECT_TRUE(shot.gameObject().activeSelf());
    field.Seconds(0.2f);
    EXPECT_FALSE(shot.gameObject().activeSelf());
    EXPECT_TRUE(field.Flying().empty());
}

// DirectionChange takes a point in the world, not a direction. Each call raises hitCount; the
// first two turn the shot toward the point, and the third ends it. No frame runs between the
// calls, so the shot is still at its start and the expected directions follow from the offsets: +4
// on z gives forward z = 1, and -3 on x gives forward x = -1.
TEST(ProjectileMoverTest, TwoRedirectionsTurnItAndTheThirdEndsIt) {
    WeaponField field;
    field.Begin();
    ProjectileMover& shot = field.FireOne();
    const glm::vec3 start = shot.transform().position();

    const glm::vec3 first = start + glm::vec3(0.0f, 0.0f, 4.0f);
    shot.DirectionChange(first);
    EXPECT_EQ(shot.hitCount, 1);
    EXPECT_NEAR(shot.transform().forward().z, 1.0f, 1e-6f);

    const glm::vec3 second = start + glm::vec3(-3.0f, 0.0f, 0.0f);
    shot.DirectionChange(second);
    EXPECT_EQ(shot.hitCount, 2);
    EXPECT_NEAR(shot.transform().forward().x, -1.0f, 1e-6f);
    EXPECT_FALSE(shot.gameObject().destroyPending());

    shot.DirectionChange(first);
    EXPECT_EQ(shot.hitCount, 3);
    EXPECT_NEAR(shot.transform().forward().x, -1.0f, 1e-6f);  // not turned again
    // Destruction is only requested by the third call and takes effect when the frame is finished,
    // so one frame has to pass before the object is inactive.
    field.Frames(1);
    EXPECT_FALSE(shot.gameObject().activeSelf());
}

// The lifetime comes from the flash's own effect if it has one, otherwise from its first child's,
// otherwise from the fallback. The first row gives both, 0.2 s and 0.5 s, to show that the flash's
// own value takes precedence over the longer one.
TEST(ProjectileMoverTest, TheFlashFacesTheShotAndLastsAsLongAsItsEffect) {
    struct Case {
        const char* name;
        float ownDuration;    // 0: none on the flash itself
        float childDuration;  // 0: no effect on its first child
        float lifetime;
    };
    const Case cases[] = {
        {"its own effect", 0.2f, 0.5f, 0.2f},
        {"its first child's effect", 0.0f, 0.5f, 0.5f},
        {"no effect at all", 0.0f, 0.0f, ProjectileMover::kFlashFallbackSeconds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WeaponField field;
        engine::GameObject& flash = field.scene().CreateObject("flash");
        flash.AddComponent<FlashTag>();
        if (c.ownDuration > 0.0f) flash.AddComponent<engine::ParticleSystem>().duration = c.ownDuration;
        engine::GameObject& child = field.scene().CreateObject("sparks", &flash);
        if (c.childDuration > 0.0f) child.AddComponent<engine::ParticleSystem>().duration = c.childDuration;
        // With the flash template switched off, Flashes counts the clone alone. The template must
        // be linked to the bullet before firing, since the clone is made as the shot starts.
        flash.SetActive(false);
        field.bullet->flash = &flash;
        field.Begin();

        ProjectileMover& shot = field.FireOne();
        ASSERT_EQ(field.Flashes(), 1);
        const engine::GameObject* clone = nullptr;
        field.scene().FindComponent<FlashTag>([&](const FlashTag& f) {
            if (f.gameObject().activeInHierarchy()) clone = &f.gameObject();
            return false;
        });
        EXPECT_EQ(clone->transform().position(), shot.transform().position());
        EXPECT_NEAR(clone->transform().forward().x, shot.transform().forward().x, 1e-6f);

        // Looks 0.05 s before and 0.05 s after the expected end: for a lifetime of 0.2 s the flash
        // must be there at 0.15 s and gone at 0.25 s.
        field.Seconds(c.lifetime - 0.05f);
        EXPECT_EQ(field.Flashes(), 1);
        field.Seconds(0.1f);
        EXPECT_EQ(field.Flashes(), 0);
    }
}

// Leaves marks on a projectile, sends it back to the pool and fires again. Every field that a
// flight can change has to be reset on firing, or the next shot would inherit it.
TEST(ProjectileMoverTest, ARecycledProjectileStartsClean) {
    WeaponField field;
    field.Begin();
    // A chance of 100 makes the first shot critical for any draw up to 100, so a flag left over
    // from it would show in the second shot, whose draw of 50 against a chance of 0 is not
    // critical.
    field.player->critical = 100.0f;
    ProjectileMover& first = field.FireOne();
    first.hit = true;
    first.hitCount = 2;
    // Two frames give the body a real velocity, without which the later check for zero velocity
    // would prove nothing.
    field.Frames(2);
    field.scene().Destroy(first.gameObject());
    field.Frames(1);
    ASSERT_TRUE(field.Flying().empty());

    field.player->critical = 0.0f;
    field.runtime().random().Script({50});
    field.weapon->user = Users::부관;
    ProjectileMover& again = field.FireOne();
    ASSERT_EQ(&again, &first);  // the pool handed the same bullet back
    EXPECT_FALSE(again.hit);
    EXPECT_EQ(again.hitCount, 0);
    EXPECT_FALSE(again.critical);
    EXPECT_EQ(again.user, Users::부관);
    EXPECT_EQ(again.rb, again.gameObject().GetComponent<engine::Rigidbody>());
    EXPECT_EQ(again.transform().position(), field.muzzle->transform().position());
    EXPECT_EQ(again.rb->velocity, glm::vec3(0.0f));

    // Its lifetime starts again at the second firing.
    field.Seconds(2.9f);
    EXPECT_TRUE(again.gameObject().activeSelf());
    field.Seconds(0.2f);
    EXPECT_FALSE(again.gameObject().activeSelf());
}

}  // namespace

namespace {

// The game's way of keeping templates: under an inactive shelf, the muzzle flash beside the
// bullet, and the gun set up asleep so that it wakes with its bullet known.
TEST(WeaponControllerTest, AWakingWeaponMakesItsShotsAndFlashesReadyUpFront) {
    ShooterField field;
    engine::Scene& scene = field.scene();
    engine::GameObject& shelf = scene.CreateObject("templates");
    shelf.SetActive(false);
    engine::GameObject& bulletObject = scene.CreateObject("bullet", &shelf);
    auto& bullet = bulletObject.AddComponent<ProjectileMover>();
    bulletObject.AddComponent<engine::Rigidbody>();
    engine::GameObject& flash = scene.CreateObject("flash", &shelf);
    flash.AddComponent<FlashTag>();
    flash.AddComponent<engine::ParticleSystem>().duration = 0.2f;
    bullet.flash = &flash;
    engine::GameObject& gun = scene.CreateObject("gun");
    // The gun sleeps while its fields are filled in. It prepares its clones on waking, so waking
    // it before BulletTemplates is set would leave it with nothing to copy.
    gun.SetActive(false);
    auto& weapon = gun.AddComponent<WeaponController>();
    weapon.BulletTemplates = {&bullet};
    weapon.FirePoint = &gun;
    gun.SetActive(true);
    field.Begin();
    field.Frames(1);  // the ready clones join the pool at the frame's end
    const int made = scene.objectCount();

    // Bullets live 3 s, flashes 0.2 s: each flash is back in the pool before the next shot.
    for (int shot = 1; shot <= WeaponController::kShotsReady; ++shot) {
        weapon.Shoot();
        field.Frames(1);
        // An unchanged object count means that both the bullet and the flash came from the pool. A
        // shot takes one frame plus 0.25 s, longer than the flash's 0.2 s, so a single flash can
        // serve them all.
        EXPECT_EQ(scene.objectCount(), made) << "shot " << shot;
        field.Seconds(0.25f);
    }
    EXPECT_EQ(scene.objectCount(), made);
    // One bullet more in flight is made anew.
    weapon.Shoot();
    // The count grows by one and not by two: the ready bullets are all in flight, but the flash is
    // back in the pool and is used again.
    EXPECT_EQ(scene.objectCount(), made + 1);
}

// A template lying loose in the scene is left without ready clones: a clone made beside it
// would be awake and on the field.
TEST(WeaponControllerTest, ATemplateOffAnInactiveShelfGetsNoReadyShots) {
    WeaponField field;
    field.Begin();
    field.Frames(1);
    int bullets = 0;
    // Unlike Flying, this count has no activity filter, so ready clones would be found even while
    // switched off.
    field.scene().FindComponent<ProjectileMover>([&bullets](const ProjectileMover&) {
        ++bullets;
        return false;
    });
    EXPECT_EQ(bullets, 1);  // the template alone
}

}  // namespace
