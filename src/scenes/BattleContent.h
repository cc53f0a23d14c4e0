#pragma once
// The battle field's scene data as content/battle.json gives it: the enemy template, the
// player, adjutant and turret templates with their clips and weapons, the bullet kinds, the
// pool sizes, the physics layers and the camera offset. Loading is strict: the battle cannot run
// without any of these values.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/AnimationClip.h"

struct BattleClips {
    engine::AnimationClip idle;
    engine::AnimationClip run;
    engine::AnimationClip attack;
    engine::AnimationClip death;
};

struct WeaponContent {
    glm::vec3 firePoint{0.0f};
    std::int32_t effectNumber = 0;
    std::vector<std::string> voiceClips;
};

struct BulletContent {
    std::int32_t index = 0;
    std::string name;
    float speed = 15.0f;
    float radius = 0.15f;
    std::string flash;  // empty: no muzzle flash
    float flashDuration = 0.0f;
};

struct BattleContent {
    int enemyLayer = 8;
    int projectileLayer = 9;
    std::int32_t enemyPool = 20;
    std::int32_t healthBarPool = 20;
    std::int32_t coinPool = 10;
    glm::vec3 cameraOffset{0.0f};
    float cameraMoveSpeed = 5.0f;

    float enemyAttackDistance = 1.0f;
    float enemyRotSpeed = 1.0f;
    std::vector<std::string> enemyCostumes;
    float enemyColliderRadius = 0.5f;
    float enemyColliderHeight = 2.0f;
    glm::vec3 enemyColliderCenter{0.0f};
    float enemyMarkerHeight = 2.0f;
    BattleClips enemyClips;

    double playerMaxHp = 10.0;
    float playerAttackRange = 5.0f;
    float playerAttackSpeed = 1.0f;
    float playerRotspeed = 5.0f;
    float playerMoveSpeed = 0.5f;
    std::vector<std::string> playerFootstepClips;
    BattleClips playerClips;
    WeaponContent playerWeapon;

    float adjutantAttackRange = 5.0f;
    float adjutantAttackSpeed = 1.0f;
    float adjutantRotspeed = 5.0f;
    float adjutantMoveSpeed = 0.5f;
    float adjutantZDistance = 1.5f;
    float adjutantXDistance = -1.5f;
    glm::vec3 adjutantHome{0.0f};
    std::vector<std::string> adjutantFootstepClips;
    WeaponContent adjutantWeapon;

    float turretAttackRange = 5.0f;
    float turretAttackSpeed = 1.0f;
    glm::vec3 turretPosition{0.0f};
    float turretHeadHeight = 1.0f;
    WeaponContent turretWeapon;

    std::vector<BulletContent> bullets;

    // Reads content/battle.json of the content folder; throws ContentError naming the field.
    static BattleContent Load();
};
