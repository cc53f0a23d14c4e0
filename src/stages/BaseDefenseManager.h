#pragma once
// The base-defence mode in battle: the wave in progress, the statistics of its zombies and
// boss, the kill counter panel, the rewards earned and the result popup. Each wave is 20
// zombies, then a boss a second after the last of them, then the next wave a second after the
// boss. The entry gate, the daily counter and the turret research are base-screen work, built
// with the other modes.

#include <cstdint>

#include "engine/Behaviour.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class BaseDefenseManager : public engine::Behaviour {
public:
    // Zombies of one wave; seconds before the boss and before the next wave.
    static constexpr std::int32_t kWaveZombies = 20;
    static constexpr float kSpawnDelay = 1.0f;
    // First clear of a wave: crystals and maps paid.
    static constexpr double kFirstClearCristal = 300.0;
    static constexpr double kFirstClearMap = 1.0;

    static BaseDefenseManager& instance();

    std::int32_t currentWave = 0;
    std::int32_t zombieCount = 0;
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
    engine::GameObject* missionPopup = nullptr;
    engine::Text* t_MissionTitle = nullptr;
    engine::Text* t_ZombieCount = nullptr;
    engine::GameObject* ZombieCheckMark = nullptr;

    // Best-wave and entries-today texts.
    void UIRefresh();
    // Gives the turret its share of the player's damage and its researched fire rate.
    void SetTurret();
    // Statistics of the current wave.
    void Refresh();
    void MissionRefresh();
    void zombieKill();
    void ZombieClear();
    void BossClear();
    void ZombieSpawn();
    void BossSpawn();
    // type 0: the player died, 1: the player abandons the defence.
    void ReturnToBase_Popup(std::int32_t type);
};
