/*
 * Update does the swapping, and only while IsSpawned is false; OnEnable and LevelUp merely clear
 * that flag and set the level to show.
 */
#include "battle/SelectionBases_EffectList.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"

void SelectionBases_EffectList::OnEnable() {
    level = 0;
    IsSpawned = false;
}

void SelectionBases_EffectList::Update() {
    if (!IsActive || IsSpawned) return;
    // Set before the checks below, so a missing template or spawn point is tried once per request
    // rather than on each frame.
    IsSpawned = true;
    if (currentEffect != nullptr) {
        scene().Destroy(*currentEffect);
        currentEffect = nullptr;
    }
    const auto index = static_cast<std::size_t>(level);
    if (spawnPoint == nullptr || index >= levelEffects.size() || levelEffects[index] == nullptr) return;
    const engine::Transform& at = spawnPoint->transform();
    currentEffect = &scene().Instantiate(*levelEffects[index], at.position(), at.rotation());
    currentEffect->SetActive(true);
}

void SelectionBases_EffectList::LevelUp() {
    if (levelUpEffect != nullptr && spawnPoint != nullptr) {
        const engine::Transform& at = spawnPoint->transform();
        engine::GameObject& burst = scene().Instantiate(*levelUpEffect, at.position(), at.rotation());
        burst.SetActive(true);
        scene().Destroy(burst, kLevelUpSeconds);
    }
    // The next frame shows the new level's effect in place of the old one.
    IsSpawned = false;
    // The levels run 0, 1, 2 and back to 0.
    level = level >= kLastLevel ? 0 : level + 1;
}
