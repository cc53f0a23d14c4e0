#pragma once
// A level effect shown at a spawn point that cycles through three levels: each LevelUp plays
// the level-up burst and replaces the shown effect with the next level's.

#include <cstdint>
#include <vector>

#include "engine/Behaviour.h"

namespace engine {
class GameObject;
}

class SelectionBases_EffectList : public engine::Behaviour {
public:
    // Seconds the level-up burst lives; the last level index before the cycle starts again.
    static constexpr float kLevelUpSeconds = 5.0f;
    static constexpr std::int32_t kLastLevel = 2;

    bool IsActive = true;
    std::vector<engine::GameObject*> levelEffects;  // templates, one per level
    engine::GameObject* levelUpEffect = nullptr;    // template
    engine::GameObject* spawnPoint = nullptr;
    std::int32_t level = 0;
    bool IsSpawned = false;
    engine::GameObject* currentEffect = nullptr;    // the instance of the current level's effect

    void OnEnable() override;
    void Update() override;
    void LevelUp();
};
