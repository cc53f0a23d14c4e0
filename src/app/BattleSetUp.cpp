/*
 * Switches the game between the base and a normal battle. Both directions work on the same shared
 * singletons and flip the same camera and three canvases in opposite ways. Entering prepares
 * stage, statistics and enemies before it unpauses, while returning pauses first and then clears
 * what the battle left behind.
 */
#include "app/BattleSetUp.h"

#include "battle/PlayerController.h"
#include "battle/SoldierController.h"
#include "battle/Spawner.h"
#include "battle/TurretController.h"
#include "battle/WeaponController.h"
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

namespace {

// Where the adjutant waits at the base.
constexpr glm::vec3 kAdjutantHome{1.2f, 0.0f, -1.2f};

// A canvas that the current scene lacks is skipped silently, so a renamed object shows up only as
// a screen that fails to switch.
void SetCanvas(const char* name, bool enabled) {
    engine::GameObject* object = engine::Scene::Current().Find(name);
    if (object == nullptr) return;
    if (auto* canvas = object->GetComponent<engine::Canvas>()) canvas->SetEnabled(enabled);
}

void SetCamera(bool enabled) {
    if (engine::Camera* camera = GameSystem::instance().mainCam) camera->SetEnabled(enabled);
}

}  // namespace

void BattleSetUp::EnterNormalBattle() {
    StageManager& stages = StageManager::instance();
    stages.currentType = StageType::일반;
    stages.Refresh();
    // Saved after Refresh, so the stored stage is the one Refresh leaves in currentStage.
    GameStores::progress().SetInt(StoreKey::Stage, stages.currentStage);

    // The statistics, then the adjutant's share of them, then the adjutant itself.
    PlayerInfomation& statistics = PlayerInfomation::instance();
    statistics.SetPlayerStatus();
    if (statistics.soldierLab != nullptr) statistics.soldierLab->StatusRefresh();
    PlayerController& player = PlayerController::instance();
    if (player.soldier != nullptr) player.soldier->Initialize();
    // A normal battle is fought without the turret, so it is switched off here if there is one.
    if (player.turret != nullptr) player.turret->gameObject().SetActive(false);

    Spawner::instance().MissionOn();
    SetCamera(true);
    SetCanvas("BaseCanvas", false);
    SetCanvas("BattleCanvas", true);
    SetCanvas("ControllerCanvas", true);
    // Comes last, so the game resumes only once the spawner, camera and canvases are set.
    GameSystem::instance().UnPause();
}

void BattleSetUp::ReturnToBase() {
    PlayerController& player = PlayerController::instance();
    player.StopHealing();
    GameSystem::instance().Pause();

    player.transform().SetPosition(glm::vec3(0.0f));
    if (player.soldier != nullptr) player.soldier->transform().SetPosition(kAdjutantHome);
    player.DamageX2_Stop();
    Spawner& spawner = Spawner::instance();
    // Exactly one of the two clean-ups runs: BossClose when the spawner's boss is set, RemoveAll
    // otherwise.
    if (spawner.boss) {
        spawner.BossClose();
    } else {
        spawner.RemoveAll();
    }
    player.death = false;

    StageManager& stages = StageManager::instance();
    // The battle's takings are zeroed here, so anything that shows or pays them out has to read
    // them before this call.
    stages.total_TakeGold = 0;
    stages.total_TakeBlood = 0;
    stages.total_TakeInsignia = 0;
    stages.total_TakeMap = 0;
    if (stages.returnPopup != nullptr) stages.returnPopup->SetActive(false);
    SetCamera(false);
    SetCanvas("BaseCanvas", true);
    SetCanvas("BattleCanvas", false);
    SetCanvas("ControllerCanvas", false);
}
