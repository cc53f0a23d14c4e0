#pragma once
// An adjutant: follows the player character in a fixed formation place and, once close enough
// to him, stops, aims at the closest living enemy and shoots it through its attack clip. It
// starts following when more than 3.5 units away and stops within 2.5, so it does not
// oscillate at one distance. Its kind and statistics are the soldier lab's.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "battle/RunAttackFlags.h"
#include "battle/SoldierType.h"
#include "engine/Behaviour.h"

namespace engine {
class Animator;
class AudioSource;
class Visual;
}  // namespace engine
class EnemyController;
class WeaponController;

class SoldierController : public engine::Behaviour {
public:
    // Distances to the player character, in world units: start and stop following.
    static constexpr float kFollowStartDistance = 3.5f;
    static constexpr float kFollowStopDistance = 2.5f;

    WeaponController* weapon = nullptr;
    SoldierType soldierType = SoldierType::RifleMan;
    float attackRange = 5.0f;
    float attackSpeed = 1.0f;
    float rotspeed = 5.0f;
    float moveSpeed = 0.5f;
    bool moveOn = false;
    float zDistance = 1.5f;
    float xDistance = -1.5f;
    std::int32_t audioCount = 0;
    std::vector<engine::AudioSource*> footStepSources;
    std::vector<std::string> footStepClips;
    engine::Animator* anim = nullptr;
    EnemyController* target = nullptr;
    float targetDistance = 0.0f;

    // The model of each kind (rifleman, medic, sniper, in SoldierType order) and the soldier's
    // own model, which wears the one of his kind.
    struct KindLook {
        std::string key;
        glm::vec4 tint{1.0f};
    };
    std::vector<KindLook> kindLooks;
    engine::Visual* visual = nullptr;

    void Initialize();
    // Dresses the model as the soldier's kind (kinds without a look keep the current one).
    void ShowKind();
    // Follow and fight.
    void Update() override;
    // Clip events: "Shooting" (attack) and "FootstepSound" (run).
    void OnAnimationEvent(std::string_view name) override;

    void getClosestEnemy();
    void DistanceCheck(EnemyController& enemy);
    void TargetCheck(EnemyController& enemy);
    void FootstepSound();

private:
    // Runs toward the formation place beside the player standing at `playerPosition`.
    void Follow(glm::vec3 playerPosition);
    void Fight();

    RunAttackFlags flags_;
};
