#pragma once
// The unknown-area mode: the selected unknown-area stage and reward boost, the statistics and
// rewards its zombies and boss receive, the selection window with its information texts and its
// stage and boost browsing, the level gate of that window and of the special laboratory, the
// rewards earned in the running mission and its result popup. Counting the mission is the
// spawner's, paying the rewards the enemy's, entering and leaving the battle the stage manager's.

#include <cstdint>
#include <string>

#include "battle/EnemyRecord.h"
#include "engine/Behaviour.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class UnknownManager : public engine::Behaviour {
public:
    // The information texts of one column of the selection window.
    struct zombieUI {
        engine::Text* t_MaxHp = nullptr;
        engine::Text* t_Damage = nullptr;
        engine::Text* t_RunSpeed = nullptr;
        engine::Text* t_TakeBlood = nullptr;
        engine::Text* t_TakeForce = nullptr;
        engine::Text* t_TakeInsignia = nullptr;
    };

    // The player level from which the window and the special laboratory open.
    static constexpr std::int32_t kRequiredLevel = 20;

    static UnknownManager& instance();

    std::int32_t currentStage = 0;  // 0-based; shown as currentStage + 1
    std::int32_t rewardBoost = 0;   // the multiplier and map cost are rewardBoost + 1; 0 at every start
    engine::GameObject* popup = nullptr;
    engine::GameObject* special_Lab = nullptr;
    engine::GameObject* character_Info = nullptr;
    engine::GameObject* returnPopup = nullptr;
    double total_TakeBlood = 0.0;
    double total_TakeForce = 0.0;
    double total_TakeInsignia = 0.0;
    engine::Text* t_ReturnTitle = nullptr;
    engine::Text* t_ReturnBlood = nullptr;
    engine::Text* t_ReturnForce = nullptr;
    engine::Text* t_ReturnInsignia = nullptr;
    engine::GameObject* returnButton = nullptr;
    double zombieMaxHP = 0.0;
    double zombieDamage = 0.0;
    float zombieRunSpeed = 0.0f;
    double zombieTakeBlood = 0.0;
    double zombieTakeForce = 0.0;
    double zombieTakeInsignia = 0.0;  // zombies of the area never pay insignia
    double bossMaxHP = 0.0;
    double bossDamage = 0.0;
    float bossRunSpeed = 0.0f;
    double bossTakeBlood = 0.0;
    double bossTakeForce = 0.0;
    double bossTakeInsignia = 0.0;

    // What a zombie or the boss of this mode is placed with.
    EnemyRecord Record(bool boss) const;
    zombieUI zombie_Info;
    zombieUI boss_Info;
    engine::Text* t_Title = nullptr;
    engine::Text* t_AreaStage = nullptr;
    engine::Text* t_Boost = nullptr;
    engine::Text* t_ConsomeMap = nullptr;

    // At creation: selects the stage of the last mission and computes its statistics.
    void Awake() override;

    // The base's buttons of the window and of the special laboratory, both from level 20.
    void PopupOn();
    void SpecialLabOn();
    // The statistics of the selected stage and boost, and the stage label.
    void Refresh();
    // Every text of the window, and the title of the battle's mission panel.
    void StageInfomation();
    void PrevButton();
    void NextButton();
    void RewardPrevButton();
    void RewardNextButton();
    // type 0: the mission failed (the player died), 1: cleared, 2: the player abandons it.
    void ReturnToBase_Popup(std::int32_t type);

    // "미확인 제 N 구역" for a 0-based stage index.
    static std::string AreaTitle(std::int32_t stageIndex);
};
