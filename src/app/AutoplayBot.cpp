#include "app/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/EnemyController.h"
#include "battle/PlayerController.h"
#include "battle/Spawner.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "growth/PlayerInfomation.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Scene.h"
#include "stages/MissionManager.h"
#include "stages/StageManager.h"
#include "settings/SaveMode.h"
#include "ui/WarningController.h"
#include "ui/GameSystem.h"

namespace {

// Seconds a player spends at the base before going out again, and reading a defeat summary.
constexpr double kBaseSeconds = 1.5;
constexpr double kSummarySeconds = 1.5;
// Seconds without a kill after which he gives a mode battle up: zombies he can no longer bring
// down fast enough, in a mission he can neither win nor lose or a defence that holds without
// end. A boss takes tens of a zombie's shots, so he gives it longer.
constexpr double kModeStallSeconds = 30.0;
constexpr double kBossStallSeconds = 180.0;
// A zombie within its reach plus this margin is too close: run until it is this much inside the
// player's own range again, then stand and fire while it closes in.
constexpr float kSafetyMargin = 0.7f;
constexpr float kRangeMargin = 0.3f;
// The field is under control when the player has this share of his health, no zombie is within
// this many units of him, and the battle has lasted this long; a boss fight is abandoned below
// this share or after this long without a kill.
constexpr double kBossCallHealth = 0.9;
constexpr float kBossCallClearRadius = 4.0f;
constexpr double kBossCallAfterSeconds = 60.0;
constexpr double kBossRetreatHealth = 0.3;
constexpr double kBossGiveUpSeconds = 150.0;
// Seconds before the boss is called again after leaving boss mode.
constexpr double kBossCallCooldown = 30.0;
// Seconds of battle after which he goes home to spend what he earned.
constexpr double kBattleSeconds = 300.0;
// Deaths in a row at one stage after which he steps back a stage.
constexpr int kDeathsBeforeRetreat = 2;
// Shots a zombie of a stage may take for him to move on to that stage; and for him to call the
// full field (the highest regeneration level), or a middling one.
constexpr double kShotsToAdvance = 6.0;
constexpr double kShotsForFullField = 3.0;
constexpr double kShotsForBusyField = 5.0;
constexpr std::int32_t kBusyRegenStage = 3;

constexpr const char* kJoystick = "Move";
constexpr const char* kSaveModeOffButton = "SaveModeOff";
// Where the stick sits on the screen, in pixels from the bottom left.
constexpr glm::vec2 kJoystickCentre{180.0f, 180.0f};
// Steps of one mission claimed in one visit at most.
constexpr int kMaxClaimsPerMission = 20;

// The scene's manager of that type, looked up into `kept` at its first use.
template <class Manager>
Manager& Kept(Manager*& kept) {
    if (kept == nullptr) kept = &Manager::instance();
    return *kept;
}

// Dead, or with its health spent (see AfterFrame).
bool Killed(const EnemyController& enemy) { return enemy.death || enemy.currentHp <= 0.0; }

}  // namespace

AutoplayBot::AutoplayBot(engine::Runtime& runtime, Habits habits)
    : runtime_(&runtime), habits_(habits), thumb_{engine::Touch{0, kJoystickCentre}} {}

void AutoplayBot::StartOver() {
    phase_ = Phase::Base;
    phaseStart_ = runtime_->time().time();
    fleeing_ = false;
    baseVisited_ = false;
    goHome_ = false;
    nextStage_ = false;
    deathsInARow_ = 0;
    alive_.clear();
}

void AutoplayBot::ForgetManagersOfAnotherScene() {
    const std::uint64_t scene = engine::Scene::Current().serial();
    if (scene == managersScene_) return;
    managersScene_ = scene;
    stages_ = nullptr;
    system_ = nullptr;
    player_ = nullptr;
    spawner_ = nullptr;
}

StageManager& AutoplayBot::Stages() { return Kept(stages_); }
GameSystem& AutoplayBot::System() { return Kept(system_); }
PlayerController& AutoplayBot::Player() { return Kept(player_); }
Spawner& AutoplayBot::Field() { return Kept(spawner_); }

void AutoplayBot::BeforeFrame() {
    ForgetManagersOfAnotherScene();
    const double now = runtime_->time().time();
    stick_ = glm::vec2(0.0f, 0.0f);
    running_ = false;
    StageManager& stages = Stages();

    switch (phase_) {
        case Phase::Base:
            if (!baseVisited_) AtBase();
            if (now - phaseStart_ >= kBaseSeconds) GoOut();
            break;
        case Phase::Entering:
            // The entry lifts the pause as its last step.
            if (!System().pause) {
                if (!InAMode()) ChooseRegenStage();
                nextBossCall_ = now + kBossCallAfterSeconds;
                fleeing_ = false;
                Enter(Phase::Battle);
            }
            break;
        case Phase::Battle:
            if (Player().death) {
                ++deaths_;
                if (InAMode()) modes_.BattleEnded(false);
                else ++deathsInARow_;
                Enter(Phase::Leaving);
            } else if (InAMode()) {
                FightMode(now);
            } else {
                FightNormal(now);
            }
            break;
        case Phase::Leaving: {
            // He reads the summary (after a death or a won mission it opens by itself), then
            // takes the bonus, or in a mode the popup's return.
            const bool shown = InAMode()
                                   ? AutoplayModes::ResultShowing()
                                   : stages.returnPopup != nullptr && stages.returnPopup->activeSelf();
            if (shown && now - phaseStart_ >= PlayerController::kDefeatPopupDelay + kSummarySeconds) PressReturn();
            break;
        }
        case Phase::Returning:
            if (AtBaseAgain()) {
                baseVisited_ = false;
                goHome_ = false;
                Enter(Phase::Base);
            } else if (stages.returnPopup != nullptr && stages.returnPopup->activeSelf() && !stages.watchingAds &&
                       now - phaseStart_ >= kSummarySeconds) {
                // The video was skipped or failed: the popup is still there; go home without it.
                stages.ReturnToBase();
            }
            break;
    }
    runtime_->input().SetJoystick(kJoystick, stick_.x, stick_.y);
    SetThumb(running_);
}

void AutoplayBot::GoOut() {
    if (!modes_.EnterAMode()) StageManager::instance().GoToWar();
    Enter(Phase::Entering);
}

void AutoplayBot::FightNormal(double now) {
    if (System().pause) return;
    if (!Field().boss && (goHome_ || now - phaseStart_ >= kBattleSeconds)) {
        Stages().ReturnToBase_Popup(1);
        Enter(Phase::Leaving);
        return;
    }
    Steer();
    UseBossButton();
}

void AutoplayBot::FightMode(double now) {
    // The mission's boss is down: its result popup opens by itself.
    if (AutoplayModes::MissionCleared()) {
        modes_.BattleEnded(true);
        Enter(Phase::Leaving);
        return;
    }
    // The unknown area's boss makes his entrance while everyone stands still.
    if (System().pause) return;
    const double patience = BossOnTheField() ? kBossStallSeconds : kModeStallSeconds;
    if (now - std::max(phaseStart_, lastKill_) >= patience) {
        // Neither winning nor falling: he gives the battle up through its return button.
        modes_.BattleEnded(false);
        WakeScreen();
        AutoplayModes::Abandon();
        Enter(Phase::Leaving);
        return;
    }
    Steer();
}

bool AutoplayBot::BossOnTheField() {
    for (const EnemyController* enemy : Field().UsingEnemyList) {
        if (enemy->boss && !enemy->death) return true;
    }
    return false;
}

void AutoplayBot::Enter(Phase phase) {
    phase_ = phase;
    phaseStart_ = runtime_->time().time();
}

void AutoplayBot::PressReturn() {
    StageManager& stages = Stages();
    Enter(Phase::Returning);
    if (InAMode()) {
        WakeScreen();
        AutoplayModes::PressReturn();
        return;
    }
    if (!habits_.takesBonus) {
        stages.ReturnToBase();
        return;
    }
    stages.ReturnToBase_AD();
    if (!stages.watchingAds && stages.returnPopup != nullptr && stages.returnPopup->activeSelf()) {
        // No video to watch (the alert says so): close the alert and return without the bonus.
        WarningController::instance().Close();
        stages.ReturnToBase();
    }
}

void AutoplayBot::WakeScreen() {
    if (!SaveMode::instance().saveMode) return;
    engine::GameObject* off = engine::Scene::Current().Find(kSaveModeOffButton);
    if (off != nullptr && off->GetComponent<engine::Button>() != nullptr) off->GetComponent<engine::Button>()->Click();
}

void AutoplayBot::SetThumb(bool onStick) {
    engine::Input& input = runtime_->input();
    // Handed over only when his thumb goes down or comes up.
    if (onStick == !input.touches().empty()) return;
    if (onStick) {
        input.SetTouches(thumb_);
    } else {
        input.ClearTouches();
    }
}

bool AutoplayBot::AtBaseAgain() {
    const StageManager& stages = Stages();
    const bool baseShown = stages.baseCanvas == nullptr || stages.baseCanvas->enabled();
    const bool fadeDone = stages.baseToFade == nullptr || !stages.baseToFade->activeSelf();
    const bool popupClosed =
        (stages.returnPopup == nullptr || !stages.returnPopup->activeSelf()) && !AutoplayModes::ResultShowing();
    return baseShown && fadeDone && popupClosed && System().pause;
}

void AutoplayBot::AtBase() {
    baseVisited_ = true;
    // A defence leaves its window open behind it; he closes it before anything else.
    modes_.CloseWindows();
    StageManager& stages = Stages();
    if (!habits_.changesStages) {
        nextStage_ = false;
    } else if (nextStage_) {
        nextStage_ = false;
        deathsInARow_ = 0;
        // He looks at the next area's zombies and stays where he is when they are too tough yet.
        stages.NextButton();
        if (ShotsPerZombie() > kShotsToAdvance) stages.PrevButton();
    } else if (deathsInARow_ >= kDeathsBeforeRetreat && stages.currentStage > 0) {
        deathsInARow_ = 0;
        stages.PrevButton();
    }
    if (habits_.spends) spender_.SpendAll();
    ClaimMissions();
}

void AutoplayBot::ClaimMissions() {
    // He opens the board (which rebuilds it from the store) and claims every reached step.
    engine::GameObject* menu = engine::Scene::Current().Find("MissionMenu");
    if (menu == nullptr || menu->GetComponent<engine::Button>() == nullptr) return;
    menu->GetComponent<engine::Button>()->Click();
    MissionManager& missions = MissionManager::instance();
    for (std::size_t i = 0; i < missions.Missions.size(); ++i) {
        // A claim can make the next step of the same mission claimable at once.
        for (int claims = 0; claims < kMaxClaimsPerMission; ++claims) {
            const Mission& mission = missions.Missions[i];
            if (mission.rewardButton == nullptr || !mission.rewardButton->activeSelf()) break;
            missions.Reward(static_cast<std::int32_t>(i));
        }
    }
    if (engine::GameObject* board = engine::Scene::Current().Find("MissionBoard")) board->SetActive(false);
}

double AutoplayBot::ShotsPerZombie() const {
    // The damage the character screen shows, which the next battle takes.
    const PlayerInfomation& statistics = PlayerInfomation::instance();
    const double damage = statistics.statusUI.empty() ? 0.0 : statistics.statusUI.front().totalValue;
    return damage > 0.0 ? StageManager::instance().zombieMaxHP / damage : std::numeric_limits<double>::infinity();
}

void AutoplayBot::ChooseRegenStage() {
    const double shots = ShotsPerZombie();
    const std::int32_t wanted =
        shots <= kShotsForFullField ? Spawner::kMaxRegenStage : shots <= kShotsForBusyField ? kBusyRegenStage : 1;
    Spawner& spawner = Field();
    while (spawner.regenStage < wanted) spawner.RegenStageNext();
    while (spawner.regenStage > wanted) spawner.RegenStagePrev();
}

void AutoplayBot::Steer() {
    PlayerController& player = Player();
    const glm::vec3 position = player.transform().position();
    EnemyController* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::max();
    for (EnemyController* enemy : Field().UsingEnemyList) {
        if (enemy->death) continue;
        const glm::vec3 offset = enemy->transform().position() - position;
        const float distance = std::sqrt(offset.x * offset.x + offset.z * offset.z);
        if (distance < nearestDistance) {
            nearest = enemy;
            nearestDistance = distance;
        }
    }
    if (nearest == nullptr) {
        fleeing_ = false;
        return;
    }
    const float tooClose = nearest->attackDistance + kSafetyMargin;
    if (nearestDistance < tooClose) fleeing_ = true;
    if (fleeing_ && nearestDistance >= player.attackRange - kRangeMargin) fleeing_ = false;
    if (!fleeing_) return;

    // Straight away from the zombie. The stick's up moves along -x and its right along +z.
    glm::vec3 away = position - nearest->transform().position();
    away.y = 0.0f;
    const float length = std::sqrt(away.x * away.x + away.z * away.z);
    if (length <= 0.0f) away = glm::vec3(0.0f, 0.0f, 1.0f);
    else away /= length;
    stick_ = glm::vec2(away.z, -away.x);
    running_ = true;
}

void AutoplayBot::UseBossButton() {
    const double now = runtime_->time().time();
    Spawner& spawner = Field();
    PlayerController& player = Player();
    const double health = player.maxHp > 0.0 ? player.currentHp / player.maxHp : 0.0;
    if (!spawner.boss) {
        if (now < nextBossCall_ || health < kBossCallHealth) return;
        const glm::vec3 position = player.transform().position();
        for (const EnemyController* enemy : spawner.UsingEnemyList) {
            const glm::vec3 offset = enemy->transform().position() - position;
            if (!enemy->death && offset.x * offset.x + offset.z * offset.z < kBossCallClearRadius * kBossCallClearRadius) {
                return;
            }
        }
        spawner.BossStart();
        bossModeStart_ = now;
        bossKillsAtBossStart_ = bossKills_;
        return;
    }
    const bool won = bossKills_ > bossKillsAtBossStart_;
    const bool losing = health < kBossRetreatHealth || now - bossModeStart_ > kBossGiveUpSeconds;
    if (won || losing) {
        spawner.BossStart();
        nextBossCall_ = now + kBossCallCooldown;
        if (won) {
            deathsInARow_ = 0;
            nextStage_ = true;
            goHome_ = true;
        }
    }
}

void AutoplayBot::AfterFrame() {
    ForgetManagersOfAnotherScene();
    // The normal stages' kills, the ones the game's own counters and missions keep.
    const bool counts = !InAMode();
    for (const EnemyController* enemy : alive_) {
        // A zombie killed in the frame that clears the field (the boss call, the return) is
        // pooled again before he looks, its death flag reset; its spent health still shows it.
        if (!Killed(*enemy)) continue;
        lastKill_ = runtime_->time().time();
        if (counts && enemy->boss) ++bossKills_;
        else if (counts) ++kills_;
    }
    alive_.clear();
    const Spawner& spawner = Field();
    // Room for the whole pool, so that no frame has to grow the list.
    if (alive_.capacity() < spawner.EnemyList.size()) alive_.reserve(spawner.EnemyList.size());
    for (const EnemyController* enemy : spawner.UsingEnemyList) {
        if (!Killed(*enemy) && enemy->gameObject().activeSelf()) alive_.push_back(enemy);
    }
}
