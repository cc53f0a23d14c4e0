/*
 * Each Update chooses between standing idle, following the player and fighting. The moveOn flag
 * remembers the choice between frames: Update raises it when the player gets too far away, and
 * Follow lowers it once he is near. Fight only sets the attack flag and the facing; the shot
 * itself comes back from the attack clip through OnAnimationEvent.
 */
#include "battle/SoldierController.h"

#include "battle/EnemyController.h"
#include "battle/EnemySearch.h"
#include "battle/PlayerController.h"
#include "battle/Spawner.h"
#include "battle/VoiceRotation.h"
#include "battle/WeaponController.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/MathUtil.h"
#include "engine/Runtime.h"
#include "engine/Visual.h"
#include "ui/GameSystem.h"

namespace {

// Turning toward the formation place: rotspeed × this per second.
constexpr float kTurnRateFactor = 3.0f;

constexpr const char kAttackSpeed[] = "AttackSpeed";
constexpr const char kIdleState[] = "Idle";

}  // namespace

void SoldierController::Initialize() {
    target = nullptr;
    // The player's speed is copied, so a later change to it reaches the soldier only through
    // another Initialize.
    moveSpeed = PlayerController::instance().moveSpeed;
    ShowKind();
}

void SoldierController::ShowKind() {
    // The cast makes the kind an index, so with three looks Turret (3) fails the size check and
    // the model stays as it is.
    const auto kind = static_cast<std::size_t>(soldierType);
    if (visual == nullptr || kind >= kindLooks.size()) return;
    visual->SetKey(kindLooks[kind].key);
    visual->SetTint(kindLooks[kind].tint);
}

void SoldierController::Update() {
    PlayerController& player = PlayerController::instance();
    // The ids start at -1, so they must be bound before the first SetBool below.
    flags_.Bind(*anim);
    if (player.death || GameSystem::instance().pause) {
        anim->SetBool(flags_.attack(), false);
        anim->SetBool(flags_.run(), false);
        anim->Play(kIdleState);
        return;
    }
    const glm::vec3 playerPosition = player.transform().position();
    const float distance = engine::Distance(playerPosition, transform().position());
    // At 3 units the outcome depends on moveOn: a soldier already running keeps running, one
    // standing keeps fighting.
    if (distance > kFollowStartDistance) {
        // Running drops the aim, so the next Fight searches again from the new position.
        target = nullptr;
        moveOn = true;
        Follow(playerPosition);
    } else if (!moveOn) {
        Fight();
    } else {
        target = nullptr;
        Follow(playerPosition);
    }
}

void SoldierController::Follow(glm::vec3 playerPosition) {
    const glm::vec3 position = transform().position();
    // It stops following only well inside the start distance, so it does not flicker between
    // running and shooting at one distance. It still moves on this frame.
    if (engine::Distance(playerPosition, position) <= kFollowStopDistance) moveOn = false;
    anim->SetBool(flags_.attack(), false);
    anim->SetBool(flags_.run(), true);
    // The offset is along the world axes and does not turn with the player. With the default 1.5
    // on both axes the place lies about 2.12 units from him, inside the stop distance, so the run
    // can end.
    const glm::vec3 destination = playerPosition + glm::vec3(xDistance, 0.0f, -zDistance);
    const glm::vec3 direction = destination - position;
    // Standing exactly on the place leaves no direction to turn toward.
    if (direction == glm::vec3(0.0f)) return;
    const float dt = engine::Runtime::Get().time().deltaTime();
    transform().SetRotation(
        engine::TurnTowards(transform().rotation(), direction, rotspeed * kTurnRateFactor * dt));
    // He moves along his facing, not straight at the place, so he runs a curve while still
    // turning.
    transform().SetPosition(position + transform().forward() * (moveSpeed * dt));
}

void SoldierController::Fight() {
    anim->SetBool(flags_.run(), false);
    if (target == nullptr) {
        anim->SetBool(flags_.attack(), false);
        // The search uses up this frame; aiming at the found enemy starts with the next Update.
        getClosestEnemy();
        return;
    }
    const glm::vec3 targetPosition = target->transform().position();
    if (engine::Distance(transform().position(), targetPosition) <= attackRange) {
        // The speed is written only when the attack begins, so a new attackSpeed takes effect
        // after the attack flag has dropped and risen again.
        if (!anim->GetBool(flags_.attack())) {
            // The attack clip's speed follows the attack speed from its first play.
            anim->SetFloat(kAttackSpeed, attackSpeed);
            anim->SetBool(flags_.attack(), true);
        }
        transform().LookAt(targetPosition);
        return;
    }
    // Out of range it keeps the target and waits for it to come closer.
    anim->SetBool(flags_.attack(), false);
}

void SoldierController::OnAnimationEvent(std::string_view name) {
    if (name == "Shooting") {
        weapon->Shooting();
    } else if (name == "FootstepSound") {
        FootstepSound();
    }
}

void SoldierController::getClosestEnemy() { target = EnemySearch::Closest(transform().position(), targetDistance); }

void SoldierController::DistanceCheck(EnemyController& enemy) {
    if (EnemySearch::TakesAim(transform().position(), target, enemy)) target = &enemy;
}

void SoldierController::TargetCheck(EnemyController& enemy) {
    // The loss of an enemy he was not aiming at changes nothing, and an inactive soldier does not
    // search.
    if (!gameObject().activeInHierarchy() || target != &enemy) return;
    target = nullptr;
    getClosestEnemy();
}

void SoldierController::FootstepSound() {
    VoiceRotation::PlayNext(footStepSources, footStepClips, audioCount);
}
