#pragma once
// A battle test's world: GameHarness plus the main scene built from the game's own content
// (managers, battle field, pools, canvases), not yet begun. Accessors reach the battle's
// pieces; EnterNormalBattle puts the player straight into a normal battle at the selected stage
// (without the entry's waits) with the statistics the growth screens compute.

#include "battle/EnemyHpBar.h"
#include "battle/PlayerController.h"
#include "battle/SoldierController.h"
#include "battle/Spawner.h"
#include "battle/TurretController.h"
#include "scenes/BattleContent.h"
#include "scenes/MainScene.h"
#include "stages/StageManager.h"
#include "support/DirectBattle.h"
#include "support/GameHarness.h"

namespace testing_support {

class BattleHarness : public GameHarness {
public:
    BattleHarness() {
        content_ = BattleContent::Load();
        MainScene::Build(scene());
    }

    const BattleContent& content() const { return content_; }
    PlayerController& player() { return PlayerController::instance(); }
    Spawner& spawner() { return Spawner::instance(); }
    SoldierController& adjutant() { return *player().soldier; }
    TurretController& turret() { return *player().turret; }
    EnemyHpBar& hpBars() { return EnemyHpBar::instance(); }
    StageManager& stages() { return StageManager::instance(); }

    // Begins the scene if needed and enters a normal battle at `stage` (0-based).
    void EnterNormalBattle(int stage = 0) {
        if (!scene().begun()) Begin();
        stages().currentStage = stage;
        EnterBattleDirectly();
    }

private:
    BattleContent content_;
};

}  // namespace testing_support
