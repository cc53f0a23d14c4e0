#pragma once
// Owns every enemy of the battle field: a fixed pool built from one template at creation, the
// ready and living lists, and the rules that keep the field filled (zombies up to the
// regeneration cap, one boss at a time in boss mode, base-defence waves on request). It also
// counts the unknown-area mission and starts its boss phase and its end, and clears the field
// on return to base and around the boss toggle. Fighting and dying are the enemy's own.

#include <cstdint>
#include <vector>

#include "battle/ObjectPool.h"
#include "engine/Behaviour.h"
#include "engine/Routine.h"

#include <glm/vec3.hpp>

namespace engine {
class GameObject;
class Text;
}  // namespace engine
class EnemyController;
class GameSystem;
class PlayerController;
class SoftBar;
class StageManager;

class Spawner : public engine::Behaviour {
public:
    // Living zombies allowed per regeneration level.
    static constexpr std::int32_t kZombiesPerRegenLevel = 3;
    static constexpr std::int32_t kMaxRegenStage = 5;
    // Zombies of one base-defence wave and of the unknown-area mission.
    static constexpr std::int32_t kWaveSize = 20;
    static constexpr std::int32_t kUnknownZombieGoal = 100;
    // Seconds of each half of the boss toggle, and from the unknown-area boss kill to the summary.
    static constexpr float kBossToggleHalf = 0.5f;
    static constexpr float kUnknownClearDelay = 2.0f;

    static Spawner& instance();

    bool boss = false;
    engine::GameObject* zombie = nullptr;  // the enemy template
    std::vector<EnemyController*> EnemyList;
    std::int32_t pool_Count = 20;
    std::vector<EnemyController*> ReadyEnemyList;
    std::vector<EnemyController*> UsingEnemyList;
    std::int32_t regenStage = 1;
    engine::Text* t_RegenStage = nullptr;
    SoftBar* bossHpBar = nullptr;
    engine::GameObject* fade = nullptr;
    engine::Text* bossButtonTitle = nullptr;
    engine::GameObject* regenStage_Go = nullptr;
    engine::GameObject* bossButton = nullptr;
    std::int32_t unknownZombieCount = 0;
    std::int32_t unknownBossCount = 0;
    bool unknownSubClear = false;
    bool unknownClear = false;
    engine::GameObject* UnknownMissionPopup = nullptr;
    engine::Text* t_UnknownTitle = nullptr;
    engine::Text* t_UnknownZombieCount = nullptr;
    engine::GameObject* UnknownZombieCheckMark = nullptr;
    engine::Text* t_UnknownBossCount = nullptr;
    engine::GameObject* UnknownBossCheckMark = nullptr;
    PlayerController* target = nullptr;

    // Builds the pool and restores the regeneration level.
    void Awake() override;
    // The placing rule.
    void Update() override;
    // The managers the placing rule reads are looked up again at the next Update.
    void OnDisable() override;

    void BaseDefSpawn();
    void BaseDefBossSpawn();
    void RegenStageNext();
    void RegenStagePrev();
    void MissionOn();
    void MissionOff();
    void UnknownMissionRefresh();
    void UnknownZombieKill();
    void UnknownBossKill();
    void BossStart();
    void BossClose();
    void RemoveAll();
    void ObjectReUse(EnemyController& enemy, bool wasBoss);
    // The player leaves the battle: a boss toggle under way and a won mission's summary still to
    // come end here, with the toggle's fade, so neither lifts the pause nor opens a popup later.
    void StopSequences();

    engine::Routine _BossStart();
    engine::Routine UnknownClearMotion();

private:
    // The game system and the stage manager that every Update reads, looked up at the first
    // Update after each activation: both live as long as the battle field.
    GameSystem* system_ = nullptr;
    StageManager* stages_ = nullptr;

    ObjectPool<EnemyController> Pool();
    // Places the first ready enemy at `position`; nothing when the pool is empty.
    void Place(glm::vec3 position, bool asBoss);
    void WriteStatistics(EnemyController& enemy, bool asBoss) const;
    void WriteRegenLabel();
};
