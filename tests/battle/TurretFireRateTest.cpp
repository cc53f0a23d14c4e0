#include <gtest/gtest.h>

#include <vector>

#include "battle/ProjectileMover.h"
#include "battle/TurretController.h"
#include "battle/WeaponController.h"
#include "engine/AudioSource.h"
#include "engine/Rigidbody.h"
#include "support/ShooterField.h"

namespace {

using testing_support::ShooterField;

// The turret at the origin with its gun, an enemy in range and the player character standing
// by out of the way. Each shot plays the gun's voice once.
class TurretRange : public ShooterField {
public:
    explicit TurretRange(float attackSpeed) {
        player->transform().SetPosition({0.0f, 0.0f, -3.0f});
        player->SetEnabled(false);

        engine::GameObject& bulletTemplate = scene().CreateObject("bullet");
        bulletTemplate.AddComponent<engine::Rigidbody>();
        auto& bullet = bulletTemplate.AddComponent<ProjectileMover>();
        bulletTemplate.SetActive(false);

        engine::GameObject& turretObject = scene().CreateObject("turret");
        turret = &turretObject.AddComponent<TurretController>();
        turret->attackSpeed = attackSpeed;
        engine::GameObject& head = scene().CreateObject("head", &turretObject);
        turret->head = &head.transform();
        engine::GameObject& gun = scene().CreateObject("gun", &head);
        auto& weapon = gun.AddComponent<WeaponController>();
        weapon.user = Users::터렛;
        weapon.FirePoint = &gun;
        weapon.BulletTemplates = {&bullet};
        voice = &gun.AddComponent<engine::AudioSource>();
        weapon.audioSources = {voice};
        weapon.audioClips = {"turret_shot"};
        turret->weapon = &weapon;
        player->turret = turret;

        AddEnemy({0.0f, 0.0f, 4.0f});
    }

    // The frames (counted from 1) in which the turret fired, over `count` frames.
    std::vector<int> FiringFrames(int count) {
        std::vector<int> frames;
        for (int frame = 1; frame <= count; ++frame) {
            const auto before = voice->playCount();
            Frames(1);
            if (voice->playCount() != before) frames.push_back(frame);
        }
        return frames;
    }

    TurretController* turret = nullptr;
    engine::AudioSource* voice = nullptr;
};

TEST(TurretFireRateTest, AReArmDelayOfAFrameOrLessFiresEverySecondFrame) {
    // Attack speed 10 gives a re-arm delay of 1 - 0.1 × 10 = 0 s, 12 and 25 give less, 9.9 gives
    // 0.01 s, less than a 1/60 s frame. The first frame finds the target; each shot re-arms in
    // the frame after it, so the next shot comes a frame later still.
    for (const float attackSpeed : {9.9f, 10.0f, 12.0f, 25.0f}) {
        SCOPED_TRACE(attackSpeed);
        TurretRange range(attackSpeed);
        range.Begin();
        EXPECT_EQ(range.FiringFrames(11), (std::vector<int>{2, 4, 6, 8, 10}));
    }
}

}  // namespace
