#include "core/LevelSystem.h"

#include <algorithm>

#include "core/GameStores.h"
#include "core/StoreKeys.h"
#include "engine/Scene.h"

LevelSystem& LevelSystem::instance() { return engine::Scene::Current().Instance<LevelSystem>(); }

void LevelSystem::Awake() {
    KeyValueStore& progress = GameStores::progress();
    exp = progress.GetDouble(StoreKey::Exp, 0.0);
    level = std::clamp(progress.GetInt(StoreKey::Level, 1), 1, kMaxLevel);
}

void LevelSystem::OnEnemyKilled(double Exp) {
    exp += Exp;
    UpdateXP();
}

void LevelSystem::UpdateXP() {
    if (level >= kMaxLevel) return;
    KeyValueStore& progress = GameStores::progress();
    progress.SetDouble(StoreKey::Exp, exp);
    progress.Save();
}
