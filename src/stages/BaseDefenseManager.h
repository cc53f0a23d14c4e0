#pragma once
// The base-defence mode: at the base, the level gate of its window, the daily reset of the three
// entries on the server's day, the best-wave and entries texts and the two turret researches paid
// in iron; in battle, the wave in progress, the statistics of its zombies and boss, the kill
// counter panel, the rewards earned and the result popup. Each wave is 20 zombies, then a boss a
// second after the last of them, then the next wave a second after the boss. Placing the enemies
// is the spawner's, paying the iron the enemy's, entering and leaving the battle the stage manager's.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "battle/EnemyRecord.h"
#include "engine/Behaviour.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class BaseDefenseManager : public engine::Behaviour {
public:
    // One turret research's panel: its texts and the iron its next level costs.
    struct UpgradeUI {
        std::string name;
        engine::Text* t_Title = nullptr;
        engine::Text* t_CurrentLevel = nullptr;
        engine::Text* t_NextLevel = nullptr;
        engine::Text* t_ConsomeIron = nullptr;
        double totalConsomeIron = 0.0;
    };

    // The two researches, in the order of `upgradeUI`.
    static constexpr std::size_t kDamageResearch = 0;
    static constexpr std::size_t kSpeedResearch = 1;
    static constexpr std::size_t kResearchCount = 2;
    // The fire-rate research stops here; the damage research has no end.
    static constexpr std::int32_t kMaxSpeedLevel = 900;
    // The player level from which the window opens.
    static constexpr std::int32_t kRequiredLevel = 50;
    // Zombies of one wave; seconds before the boss and before the next wave.
    static constexpr std::int32_t kWaveZombies = 20;
    static constexpr float kSpawnDelay = 1.0f;
    // First clear of a wave: crystals and maps paid.
    static constexpr double kFirstClearCristal = 300.0;
    static constexpr double kFirstClearMap = 1.0;

    static BaseDefenseManager& instance();

    std::int32_t currentWave = 0;
    std::int32_t zombieCount = 0;
    std::array<UpgradeUI, kResearchCount> upgradeUI;
    engine::GameObject* popup = nullptr;
    engine::Text* t_BestWave = nullptr;
    engine::Text* t_CountofDay = nullptr;
    engine::GameObject* returnPopup = nullptr;
    double total_TakeIron = 0.0;
    double total_TakeMap = 0.0;
    double total_TakeCristal = 0.0;
    engine::Text* t_ReturnTitle = nullptr;
    engine::Text* t_ReturnIron = nullptr;
    engine::Text* t_ReturnMap = nullptr;
    engine::Text* t_ReturnCristal = nullptr;
    engine::GameObject* closeButton = nullptr;
    engine::GameObject* map = nullptr;
    double zombieMaxHP = 0.0;
    double zombieDamage = 0.0;
    float zombieRunSpeed = 0.0f;
    double bossMaxHP = 0.0;
    double bossDamage = 0.0;
    float bossRunSpeed = 0.0f;

    // What a zombie or the boss of this mode is placed with.
    EnemyRecord Record(bool boss) const;
    engine::GameObject* missionPopup = nullptr;
    engine::Text* t_MissionTitle = nullptr;
    engine::Text* t_ZombieCount = nullptr;
    engine::GameObject* ZombieCheckMark = nullptr;

    // The creation step, once every manager has woken (the level is known only then): the daily
    // reset from level 50, both research panels and the window's texts.
    void Start() override;

    // The base's button of the window, from level 50.
    void PopupOn();
    // Starts the day's three entries anew when the server's day has changed since the last reset.
    void TimeInit();
    // Best-wave and entries-today texts.
    void UIRefresh();
    // The two research buttons, paid in iron.
    void DamageLevelUp();
    void SpeedLevelUp();
    // Gives the turret its share of the player's damage, its researched fire rate and a fresh aim.
    void SetTurret();
    // Statistics of the current wave.
    void Refresh();
    void MissionRefresh();
    void zombieKill();
    void ZombieClear();
    void BossClear();
    void ZombieSpawn();
    void BossSpawn();
    // Drops the boss and the wave still to come: the battle they belong to is over.
    void StopWaves();
    // type 0: the player died, 1: the player abandons the defence.
    void ReturnToBase_Popup(std::int32_t type);

private:
    // Rewrites research panel `index` for its stored level: texts and the next level's cost.
    void ResearchRefresh(std::size_t index);
};
