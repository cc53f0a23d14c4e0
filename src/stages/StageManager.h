#pragma once
// The selected normal stage and the statistics every zombie and boss of it receives, the mode
// of the battle in progress, and the stage-selection controls of the base screen (previous and
// next stage, the stage information popup). It also switches between the base and the battle
// field: the three entry buttons with the timed entry routine, the return popups' buttons with
// the timed return routine, and the advertisement bonus of a normal battle's return. The
// statistics are pure functions of the stage index, recomputed whenever the selection changes.

#include <cstdint>

#include "battle/EnemyRecord.h"
#include "engine/Advertising.h"
#include "engine/Behaviour.h"
#include "engine/Routine.h"
#include "stages/StageType.h"

namespace engine {
class AudioSource;
class Canvas;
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

    // What a zombie or the boss of this mode is placed with.
    EnemyRecord Record(bool boss) const;

    // Screen references set by the scene.
    engine::Text* t_CurrentStage = nullptr;
    engine::GameObject* info_Popup = nullptr;
    engine::Text* t_Info_Title = nullptr;
    zombieUI zombie_Info;
    zombieUI boss_Info;

    // Seconds of each of the two waits of the entry and of the return.
    static constexpr float kTransitionHalf = 0.5f;
    // Music volume in battle and at the base, when the music is on.
    static constexpr float kBattleMusicVolume = 0.1f;
    static constexpr float kBaseMusicVolume = 0.3f;
    // Base-defence entries per day.
    static constexpr std::int32_t kBaseDefenseEntriesPerDay = 3;

    // Screens switched by the entry and return, set by the scene.
    engine::Canvas* baseCanvas = nullptr;
    engine::Canvas* battleCanvas = nullptr;
    engine::Canvas* ControllerCavas = nullptr;
    engine::GameObject* baseFromFade = nullptr;
    engine::GameObject* battleToFade = nullptr;
    engine::GameObject* battleFromFade = nullptr;
    engine::GameObject* baseToFade = nullptr;
    engine::GameObject* pausePopup = nullptr;
    engine::GameObject* unknownPopup = nullptr;
    engine::GameObject* CharacterInfoPopup = nullptr;
    bool watchingAds = false;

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
    engine::AudioSource* bgm = nullptr;

    // At creation: starts the advertising service, selects the stage of the last normal battle.
    void Awake() override;

    void Refresh();
    void StageInfomation();
    void PrevButton();
    void NextButton();
    // The return popup of the current mode: type 1 the player asks to leave, 0 he died.
    void ReturnToBase_Popup(std::int32_t type);

    // Entry buttons: a normal battle, an unknown-area mission (paid in maps), base defence
    // (three a day).
    void GoToWar();
    void GoToUnknwonArea();
    void GoToBaseDefense();
    // Return buttons: the normal popup's plain and bonus returns, and the other modes' popups.
    void ReturnToBase();
    void ReturnToBase_AD();
    void UnknownReturnToBase();
    void BaseDefenseToBase();
    // The result of the bonus advertisement.
    void RewardAds(engine::ShowResult result);

    engine::Routine _GoToWar(StageType type);
    engine::Routine _ReturnToBase();
    // An entry or a return is under way: entry buttons are ignored until it has finished.
    bool InTransition() const;

    // "제 N 구역" for a 0-based stage index.
    static std::string StageTitle(std::int32_t stageIndex);

private:
    // The four totals of a normal battle back to 0.
    void ClearTotals();
    // Starts the entry routine for `type`, or the return routine, keeping its handle.
    void StartEntry(StageType type);
    void StartReturn();
    // Ends everything the battle being left still had scheduled: an unfinished entry with its
    // fades, the death popup, the boss toggle, the won mission's summary and the next wave.
    void EndBattleSequences();

    engine::RoutineHandle entry_;
    engine::RoutineHandle return_;
};
