#pragma once
// The selected normal stage and the statistics every zombie and boss of it receives, the mode
// of the battle in progress, and the stage-selection controls of the base screen (previous and
// next stage, the stage information popup). The statistics are pure functions of the stage
// index, recomputed whenever the selection changes. Entering and leaving battle are separate
// work built on this record.

#include <cstdint>

#include "engine/Behaviour.h"
#include "stages/StageType.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class StageManager : public engine::Behaviour {
public:
    // The information texts of one column of the stage information popup.
    struct zombieUI {
        engine::Text* t_MaxHp = nullptr;
        engine::Text* t_Damage = nullptr;
        engine::Text* t_RunSpeed = nullptr;
        engine::Text* t_TakeGold = nullptr;
        engine::Text* t_TakeExp = nullptr;
    };

    static StageManager& instance();

    // The statistics record, in this order.
    std::int32_t currentStage = 0;  // 0-based; shown as currentStage + 1
    StageType currentType = StageType::일반;
    double zombieMaxHP = 0;
    double zombieDamage = 0;
    float zombieRunSpeed = 0;
    double zombieTakeGold = 0;
    double zombieTakeExp = 0;
    double bossMaxHP = 0;
    double bossDamage = 0;
    float bossRunSpeed = 0;
    double bossTakeGold = 0;
    double bossTakeExp = 0;

    // Screen references set by the scene.
    engine::Text* t_CurrentStage = nullptr;
    engine::GameObject* info_Popup = nullptr;
    engine::Text* t_Info_Title = nullptr;
    zombieUI zombie_Info;
    zombieUI boss_Info;

    // Rewards of the normal battle in progress, summed as the enemies credit them; the return
    // popup shows them and the advertisement bonus credits them again.
    double total_TakeGold = 0;
    double total_TakeBlood = 0;
    double total_TakeInsignia = 0;  // condensed force
    double total_TakeMap = 0;
    engine::GameObject* returnPopup = nullptr;
    engine::Text* t_ReturnTitle = nullptr;
    engine::Text* t_ReturnGold = nullptr;
    engine::Text* t_ReturnBlood = nullptr;
    engine::Text* t_ReturnInsignia = nullptr;
    engine::Text* t_ReturMap = nullptr;
    engine::GameObject* returnCloseButton = nullptr;

    // At creation: starts the advertising service, selects the stage of the last normal battle.
    void Awake() override;

    void Refresh();
    void StageInfomation();
    void PrevButton();
    void NextButton();
    // The return popup of the current mode: type 1 the player asks to leave, 0 he died.
    void ReturnToBase_Popup(std::int32_t type);

    // "제 N 구역" for a 0-based stage index.
    static std::string StageTitle(std::int32_t stageIndex);
};
