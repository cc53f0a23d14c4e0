#pragma once
// Puts the player straight into a normal battle at the selected stage, without the entry's fades
// and waits, for tests of the battle's rules: the statistics from the growth screens, the
// adjutant's share, the spawner's normal mission, the battle canvases and camera, and the pause
// lifted. The game itself enters through StageManager::GoToWar.

#include "battle/PlayerController.h"
#include "battle/SoldierController.h"
#include "battle/Spawner.h"
#include "battle/TurretController.h"
#include "core/GameStores.h"
#include "core/StoreKeys.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "growth/PlayerInfomation.h"
#include "growth/SoldierLab.h"
#include "stages/StageManager.h"
#include "ui/GameSystem.h"

namespace testing_support {

namespace direct_battle {

inline void SetCanvas(const char* name, bool enabled) {
    engine::GameObject* object = engine::Scene::Current().Find(name);
    if (object == nullptr) return;
    if (auto* canvas = object->GetComponent<engine::Canvas>()) canvas->SetEnabled(enabled);
}

inline void SetCamera(bool enabled) {
    if (engine::Camera* camera = GameSystem::instance().mainCam) camera->SetEnabled(enabled);
}

}  // namespace direct_battle

inline void EnterBattleDirectly() {
    StageManager& stages = StageManager::instance();
    stages.currentType = StageType::일반;
    stages.Refresh();
    GameStores::progress().SetInt(StoreKey::Stage, stages.currentStage);

    // The statistics, then the adjutant's share of them, then the adjutant itself.
    PlayerInfomation& statistics = PlayerInfomation::instance();
    statistics.SetPlayerStatus();
    if (statistics.soldierLab != nullptr) statistics.soldierLab->StatusRefresh();
    PlayerController& player = PlayerController::instance();
    if (player.soldier != nullptr) player.soldier->Initialize();
    if (player.turret != nullptr) player.turret->gameObject().SetActive(false);

    Spawner::instance().MissionOn();
    direct_battle::SetCamera(true);
    direct_battle::SetCanvas("BaseCanvas", false);
    direct_battle::SetCanvas("BattleCanvas", true);
    direct_battle::SetCanvas("ControllerCanvas", true);
    GameSystem::instance().UnPause();
}

}  // namespace testing_support
