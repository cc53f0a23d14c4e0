/*
 * Drives the player character: Update turns the stick into running or, at a standstill, into
 * attacking the aimed enemy, while animation events fire the weapon and play footsteps. The aim is
 * shared state: running drops it, stopping or a kill searches afresh, and a new enemy may take it
 * over. Enemies hurt him through TakeDamage, which at zero health starts the death routine and,
 * after a delay, the defeat popup of the current stage type. A medic's timed heals and the damage
 * potion's countdown run beside this; EnemyController reads the potion's flag to double hits.
 */
#include "battle/PlayerController.h"

#include <algorithm>

#include "battle/EnemyController.h"
#include "battle/EnemySearch.h"
#include "battle/SoftBar.h"
#include "battle/SoldierController.h"
#include "battle/Spawner.h"
#include "battle/VoiceRotation.h"
#include "battle/WeaponController.h"
#include "core/CurrencyManager.h"
#include "core/GameStores.h"
#include "core/NumberFormat.h"
#include "core/StoreKeys.h"
#include "engine/Animator.h"
#include "engine/FloatingText.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/MathUtil.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "stages/BaseDefenseManager.h"
#include "stages/StageManager.h"
#include "stages/UnknownManager.h"
#include "ui/GameSystem.h"
#include "ui/WarningManager.h"

namespace {

// Every scheduled heal shares this key, so one cancel ends all of them.
constexpr const char kHealingKey[] = "Healing";
// Share of the maximum health one heal restores (a single-precision constant).
constexpr float kHealingShare = 0.05f;
// An evasion roll draws 0 … 100 inclusive.
constexpr int kRollTop = 101;
// Turning toward the wanted direction: rotspeed × this per second.
constexpr float kTurnRateFactor = 3.0f;
// The damage potion's countdown tick, in seconds.
constexpr float kPotionTick = 1.0f;

constexpr const char kMoveJoystick[] = "Move";
constexpr const char kAttackSpeed[] = "AttackSpeed";
constexpr const char kIdleState[] = "Idle";
constexpr const char kDeathState[] = "Death";

float FrameTime() { return engine::Runtime::Get().time().deltaTime(); }

}  // namespace

PlayerController& PlayerController::instance() { return engine::Scene::Current().Instance<PlayerController>(); }

void PlayerController::Awake() { Initialize(); }

void PlayerController::Initialize() {
    currentHp = maxHp;
    hpBar->Initialize(maxHp, maxHp);
    anim->SetFloat(kAttackSpeed, attackSpeed);
    getClosestEnemy();
    // Only a medic schedules heals, and the first comes one full period from now, not at once.
    if (soldier != nullptr && soldier->soldierType == SoldierType::Medic) {
        InvokeRepeating(kHealingKey, [this] { Healing(); }, kHealingPeriod, kHealingPeriod);
    }
}

void PlayerController::Update() {
    if (death) return;
    flags_.Bind(*anim);
    // The managers are kept after the first lookup because they are read every frame; OnDisable
    // drops them so that a later activation looks them up anew.
    if (system_ == nullptr) system_ = &GameSystem::instance();
    if (system_->pause) {
        anim->SetBool(flags_.attack(), false);
        anim->SetBool(flags_.run(), false);
        anim->Play(kIdleState);
        return;
    }

    const engine::Input& input = engine::Runtime::Get().input();
    // Stick up walks toward -x on the field, stick right toward +z.
    const glm::vec2 stick = input.Joystick(kMoveJoystick);
    // A stick at (0.5, 1) gives dx -1 and dz 0.5.
    float dx = -stick.y;
    float dz = stick.x;
    const glm::vec3 position = transform().position();
    if (stages_ == nullptr) stages_ = &StageManager::instance();
    if (stages_->currentType == StageType::기지방어전) {
        // The base-defence field is fenced; only motion back inside is allowed past a fence.
        if (position.x < kFenceMinX && dx < 0.0f) dx = 0.0f;
        if (position.x > kFenceMaxX && dx > 0.0f) dx = 0.0f;
        if (position.z < kFenceMinZ && dz < 0.0f) dz = 0.0f;
        if (position.z > kFenceMaxZ && dz > 0.0f) dz = 0.0f;
    }

    if (dx != 0.0f || dz != 0.0f) {
        // Checked on every running frame, not just the first, since a kill or a new enemy can set
        // a target mid-run. The marker is hidden first because ShowTargetMarker works through
        // target.
        if (target != nullptr) {
            ShowTargetMarker(false);
            target = nullptr;
        }
        anim->SetBool(flags_.run(), true);
        anim->SetBool(flags_.attack(), false);
        // The stick's deflection only points the way; he always runs at his own speed.
        const float dt = FrameTime();
        // The turn comes before the step, so he moves along his new facing and curves toward the
        // stick's direction. With rotspeed 5 and a frame of 0.02 s the factor is 5 × 3 × 0.02 =
        // 0.3.
        transform().SetRotation(
            engine::TurnTowards(transform().rotation(), glm::vec3(dx, 0.0f, dz), rotspeed * kTurnRateFactor * dt));
        transform().SetPosition(position + transform().forward() * (moveSpeed * dt));
        return;
    }

    // Re-aim once, on the first frame he stands still.
    if (anim->GetBool(flags_.run())) {
        // The run flag doubles as the memory of having moved; clearing it here keeps the search
        // from repeating on each standing frame.
        anim->SetBool(flags_.run(), false);
        getClosestEnemy();
    }
    if (target != nullptr) {
        const glm::vec3 targetPosition = target->transform().position();
        // A target exactly at attackRange is still attacked. One farther off keeps the aim and its
        // marker, but he waits without attacking.
        if (engine::Distance(position, targetPosition) <= attackRange) {
            anim->SetBool(flags_.attack(), true);
            transform().LookAt(targetPosition);
            return;
        }
    }
    anim->SetBool(flags_.attack(), false);
}

void PlayerController::OnDisable() {
    system_ = nullptr;
    stages_ = nullptr;
}

// Update only raises the attack flag; the shot itself leaves when the clip reaches its "Shooting"
// event.
void PlayerController::OnAnimationEvent(std::string_view name) {
    if (name == "Shooting") {
        weapon->Shooting();
    } else if (name == "FootstepSound") {
        FootstepSound();
    }
}

void PlayerController::getClosestEnemy() {
    if (target != nullptr) ShowTargetMarker(false);
    target = EnemySearch::Closest(transform().position(), targetDistance);
    if (target != nullptr) ShowTargetMarker(true);
}

// Weighs one candidate against the current aim without searching the list: with a target 5 units
// away, an enemy at 3 takes over and one at 5 does not.
void PlayerController::DistanceCheck(EnemyController& enemy) {
    if (!EnemySearch::TakesAim(transform().position(), target, enemy)) return;
    if (target != nullptr) ShowTargetMarker(false);
    target = &enemy;
    ShowTargetMarker(true);
}

// EnemyController::TakeDamage calls this after taking the dead enemy off the field's list, so the
// search cannot pick it again.
void PlayerController::DeathEnemy() { getClosestEnemy(); }

void PlayerController::TakeDamage(double damage) {
    if (death) return;
    engine::Scene& field = scene();
    const int draw = engine::Runtime::Get().random().Range(0, kRollTop);
    // With evasion 10 the draws 0 to 10 dodge, which is 11 of the 101 possible.
    if (evasion >= static_cast<float>(draw)) {
        field.floatingTexts().Add("회피", transform().position(), "critical");
        return;
    }
    // Defence never turns a hit into nothing: a landed hit always costs at least 1.
    double finalDamage = damage - def;
    if (finalDamage <= 0.0) finalDamage = 1.0;
    // The bar receives the health from before the hit along with the damage, so this call must
    // precede the subtraction.
    hpBar->DirectValueChange(maxHp, currentHp, finalDamage);
    currentHp -= finalDamage;
    field.floatingTexts().Add(CurrencyManager::ToCurrencyString(finalDamage), transform().position(), "default");
    if (currentHp > 0.0) return;

    if (target != nullptr) ShowTargetMarker(false);
    // From here Update and further hits return at once, so the death routine is started a single
    // time and no later frame changes the animation flags.
    death = true;
    StartRoutine(DeathRoutine());
}

engine::Routine PlayerController::DeathRoutine() {
    anim->Play(kDeathState);
    co_await engine::Wait(kDefeatPopupDelay);
    switch (StageManager::instance().currentType) {
        case StageType::기지방어전:
            BaseDefenseManager::instance().ReturnToBase_Popup(0);
            break;
        case StageType::미확인구역:
            UnknownManager::instance().ReturnToBase_Popup(0);
            break;
        default:
            StageManager::instance().ReturnToBase_Popup(0);
            break;
    }
}

void PlayerController::Healing() {
    // A heal that falls due during a pause is skipped, not made up later.
    if (maxHp <= currentHp || death || GameSystem::instance().pause) return;
    // A heal never lifts him past his maximum.
    const double heal = std::min(maxHp * static_cast<double>(kHealingShare), maxHp - currentHp);
    // At 98 of 100 the share would be 5, but only the missing 2 are added.
    currentHp += heal;
    hpBar->Initialize(maxHp, currentHp);
}

// The cancel depends on the soldier still being the medic, so call this before he is replaced.
void PlayerController::StopHealing() {
    if (soldier != nullptr && soldier->soldierType == SoldierType::Medic) CancelInvoke(kHealingKey);
}

void PlayerController::DamageX2() {
    if (damageX2) {
        WarningManager::instance().Warning("이미 사용중입니다");
        return;
    }
    // With the automatic potion a potion in stock is still spent; without one it is free.
    const bool spent = CurrencyManager::instance().Decrease(Currency::공격력포션, 1.0);
    // The purchase is tried first, so this setting matters only when no potion could be spent.
    if (!spent && GameStores::progress().GetInt(StoreKey::attackpotion_auto, 0) <= 0) {
        WarningManager::instance().Warning("포션이 부족합니다");
        return;
    }
    _damageX2 = StartRoutine(DamageX2Countdown());
}

// Holds the doubling flag up for the potion's whole time. After each tick the text shows what is
// left: a 30-second potion would go from 30 through 29 down to 0.
engine::Routine PlayerController::DamageX2Countdown() {
    damageX2 = true;
    t_DamagePotionTime->SetText(NumberFormat::Integer(kDamagePotionSeconds));
    damagePotionTime->SetFillAmount(1.0f);
    damagePotionTime->gameObject().SetActive(true);
    for (std::int32_t elapsed = 1; elapsed <= kDamagePotionSeconds; ++elapsed) {
        co_await engine::Wait(kPotionTick);
        t_DamagePotionTime->SetText(NumberFormat::Integer(kDamagePotionSeconds - elapsed));
    }
    // The flag must fall before the renewal below, or DamageX2 would refuse with the
    // already-in-use warning.
    damageX2 = false;
    damagePotionTime->gameObject().SetActive(false);
    if (GameStores::progress().GetInt(StoreKey::attackpotion_auto, 0) > 0) DamageX2();
}

// Ends the potion early and does the countdown's own cleanup in its place. The stopped routine
// never reaches its last line, so the automatic potion does not renew.
void PlayerController::DamageX2_Stop() {
    if (IsRunning(_damageX2)) StopRoutine(_damageX2);
    damageX2 = false;
    damagePotionTime->gameObject().SetActive(false);
}

void PlayerController::FootstepSound() {
    VoiceRotation::PlayNext(footStepSources, footStepClips, audioCount);
}

// Acts on whatever target holds now, so callers hide the marker before changing target and show it
// after. Without a target or a marker object it does nothing.
void PlayerController::ShowTargetMarker(bool shown) const {
    if (target != nullptr && target->targetUI != nullptr) target->targetUI->SetActive(shown);
}
