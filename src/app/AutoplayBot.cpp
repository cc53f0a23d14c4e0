#include "app/AutoplayBot.h"

#include <cmath>
#include <limits>

#include "app/BattleSetUp.h"
#include "battle/EnemyController.h"
#include "battle/PlayerController.h"
#include "battle/Spawner.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Transform.h"
#include "stages/StageManager.h"
#include "ui/GameSystem.h"

namespace {

// Seconds a player spends at the base before going out again, and reading a defeat summary.
constexpr double kBaseSeconds = 1.5;
constexpr double kSummarySeconds = 1.5;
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

constexpr const char* kJoystick = "Move";

}  // namespace

AutoplayBot::AutoplayBot(engine::Runtime& runtime, NewPlayerStatistics statistics)
    : runtime_(&runtime), statistics_(statistics) {}

void AutoplayBot::BeforeFrame() {
    const double now = runtime_->time().time();
    engine::Input& input = runtime_->input();
    input.SetJoystick(kJoystick, 0.0f, 0.0f);
    PlayerController& player = PlayerController::instance();

    switch (phase_) {
        case Phase::Base:
            if (now - phaseStart_ >= kBaseSeconds) {
                BattleSetUp::EnterNormalBattle(statistics_);
                phase_ = Phase::Battle;
                phaseStart_ = now;
                nextBossCall_ = now + kBossCallAfterSeconds;
                fleeing_ = false;
            }
            break;
        case Phase::Battle:
            if (player.death) {
                ++deaths_;
                phase_ = Phase::Defeated;
                phaseStart_ = now;
                break;
            }
            if (GameSystem::instance().pause) break;
            Steer();
            UseBossButton();
            break;
        case Phase::Defeated: {
            engine::GameObject* popup = StageManager::instance().returnPopup;
            if (popup != nullptr && popup->activeSelf()) {
                if (now - phaseStart_ >= PlayerController::kDefeatPopupDelay + kSummarySeconds) {
                    BattleSetUp::ReturnToBase();
                    phase_ = Phase::Base;
                    phaseStart_ = now;
                }
            }
            break;
        }
    }
}

void AutoplayBot::Steer() {
    PlayerController& player = PlayerController::instance();
    const glm::vec3 position = player.transform().position();
    EnemyController* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::max();
    for (EnemyController* enemy : Spawner::instance().UsingEnemyList) {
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
    runtime_->input().SetJoystick(kJoystick, away.z, -away.x);
}

void AutoplayBot::UseBossButton() {
    const double now = runtime_->time().time();
    Spawner& spawner = Spawner::instance();
    PlayerController& player = PlayerController::instance();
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
    }
}

void AutoplayBot::AfterFrame() {
    const std::vector<EnemyController*>& enemies = Spawner::instance().EnemyList;
    wasDead_.resize(enemies.size(), false);
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        const bool dead = enemies[i]->death;
        if (dead && !wasDead_[i]) {
            if (enemies[i]->boss) ++bossKills_;
            else ++kills_;
        }
        wasDead_[i] = dead;
    }
}
