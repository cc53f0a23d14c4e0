#include "battle/EnemyController.h"

#include <algorithm>
#include <string_view>

#include "battle/Billboard.h"
#include "battle/DamageTexts.h"
#include "battle/EnemyHpBar.h"
#include "battle/PlayerController.h"
#include "battle/ProjectileMover.h"
#include "battle/SoftBar.h"
#include "battle/SoldierController.h"
#include "battle/Spawner.h"
#include "battle/TurretController.h"
#include "battle/Users.h"
#include "battle/WeaponController.h"
#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/GameStores.h"
#include "core/LevelSystem.h"
#include "core/Percent.h"
#include "core/StoreKeys.h"
#include "engine/Animator.h"
#include "engine/Collider.h"
#include "engine/FloatingText.h"
#include "engine/GameObject.h"
#include "engine/MathUtil.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Visual.h"
#include "stages/BaseDefenseManager.h"
#include "stages/MissionManager.h"
#include "stages/StageManager.h"
#include "stages/StageType.h"
#include "stages/UnknownManager.h"
#include "ui/GameSystem.h"

namespace {

// Seconds a penetrating bullet flies on after its first contact, hitting whatever it meets.
constexpr float kPenetrationLinger = 0.5f;
// Turning rate per unit of rotSpeed, in interpolation factor per second.
constexpr float kTurnRatePerSpeed = 3.0f;
// Draws of the drop rolls: 0 to 100 inclusive.
constexpr int kRollTopExclusive = 101;

constexpr std::string_view kAttack = "Attack";
constexpr std::string_view kRunSpeed = "RunSpeed";

// The doubling items act only when their flag is exactly 1; other values are not ownership.
bool Doubled(const char* flagKey) { return GameStores::progress().GetInt(flagKey, 0) == 1; }

}  // namespace

void EnemyController::RemapReferences(const engine::CloneMap& map) {
    hpBar = map.Map(hpBar);
    for (engine::GameObject*& costume : Cloths) costume = map.Map(costume);
    anim = map.Map(anim);
    targetUI = map.Map(targetUI);
    collider = map.Map(collider);
}

void EnemyController::TakeRecord(const EnemyRecord& record) {
    maxHp = record.maxHp;
    damage = record.damage;
    runSpeed = record.runSpeed;
    takeGold = record.takeGold;
    takeExp = record.takeExp;
    takeBlood = record.takeBlood;
    takeForce = record.takeForce;
    takeInsignia = record.takeInsignia;
}

void EnemyController::Initialize() {
    currentHp = maxHp;
    if (anim != nullptr) anim->SetFloat(kRunSpeed, runSpeed);
    if (Cloths.empty()) return;
    if (cloth >= 0 && cloth < static_cast<std::int32_t>(Cloths.size())) {
        engine::GameObject* shown = Cloths[static_cast<std::size_t>(cloth)];
        if (shown != nullptr && shown->activeSelf()) shown->SetActive(false);
    }
    cloth = engine::Runtime::Get().random().Range(0, static_cast<int>(Cloths.size()));
    engine::GameObject* costume = Cloths[static_cast<std::size_t>(cloth)];
    if (costume == nullptr) return;
    // A boss wears the same costumes as its zombies, in its own colour.
    if (auto* look = costume->GetComponent<engine::Visual>()) {
        const auto index = static_cast<std::size_t>(cloth);
        look->SetTint(boss ? bossTint : index < clothTints.size() ? clothTints[index] : glm::vec4(1.0f));
    }
    costume->SetActive(true);
}

void EnemyController::Face(glm::vec3 direction, float turn) {
    engine::Transform& own = transform();
    const glm::quat from = own.rotation();
    const engine::Transform* up = own.parent();
    // The same turn from the same facing toward the same point, under the same parent, gives
    // the rotation the transform already holds: a zombie standing at the player's side, once it
    // faces him as closely as the arithmetic allows, works nothing out again.
    if (turnKnown_ && from == turnFrom_ && direction == turnDirection_ && turn == turnRate_ &&
        own.localRotation() == turnResult_ && up == turnParent_ &&
        (up == nullptr || up->worldVersion() == turnParentVersion_)) {
        return;
    }
    own.SetRotation(engine::TurnTowards(from, direction, turn));
    turnKnown_ = true;
    turnFrom_ = from;
    turnDirection_ = direction;
    turnRate_ = turn;
    turnResult_ = own.localRotation();
    turnParent_ = up;
    turnParentVersion_ = up != nullptr ? up->worldVersion() : 0;
}

void EnemyController::Update() {
    if (anim == nullptr) return;
    flags_.Bind(*anim);
    if (spawner_ == nullptr) spawner_ = &Spawner::instance();
    PlayerController* player = spawner_->target;
    if (death || player == nullptr || player->death || Paused()) {
        anim->SetBool(flags_.attack(), false);
        anim->SetBool(flags_.run(), false);
        return;
    }

    const glm::vec3 here = transform().position();
    const glm::vec3 there = player->transform().position();
    const float turn = rotSpeed * kTurnRatePerSpeed * engine::Runtime::Get().time().deltaTime();
    Face(there - here, turn);
    if (engine::Distance(here, there) > attackDistance) {
        anim->SetBool(flags_.attack(), false);
        anim->SetBool(flags_.run(), true);
    } else {
        anim->SetBool(flags_.attack(), true);
    }
}

bool EnemyController::Paused() {
    if (system_ == nullptr) system_ = &GameSystem::instance();
    return system_->pause;
}

void EnemyController::OnDisable() {
    spawner_ = nullptr;
    system_ = nullptr;
}

void EnemyController::OnContact(const engine::Contact& contact) {
    if (death || contact.otherObject == nullptr) return;
    if (auto* projectile = contact.otherObject->GetComponent<ProjectileMover>()) HitBy(*projectile);
}

void EnemyController::OnAnimationEvent(std::string_view name) {
    if (name == kAttack) Attack();
}

void EnemyController::Attack() {
    if (PlayerController* player = Spawner::instance().target) player->TakeDamage(damage);
}

void EnemyController::HitBy(ProjectileMover& projectile) {
    PlayerController& player = PlayerController::instance();
    WeaponController* weapon = nullptr;
    switch (projectile.user) {
        case Users::터렛:
            if (player.turret != nullptr) weapon = player.turret->weapon;
            break;
        case Users::부관2:
            if (player.soldier_2 != nullptr) weapon = player.soldier_2->weapon;
            break;
        case Users::부관:
            if (player.soldier != nullptr) weapon = player.soldier->weapon;
            break;
        default:
            weapon = player.weapon;
            break;
    }
    if (weapon == nullptr) return;

    // Weapon damage is read now, so an upgrade bought while a bullet flies already counts.
    const double hitDamage = weapon->damage;
    // Only the player rolls criticals that count; allies' bullets carry the flag but never crit.
    const bool critical = projectile.user == Users::플레이어 && projectile.critical;

    if (weapon->penetration) {
        scene().Destroy(projectile.gameObject(), kPenetrationLinger);
        if (!weapon->chain) {
            TakeDamage(hitDamage, critical);
            return;
        }
    } else if (!weapon->chain) {
        // A plain bullet spends itself on the first enemy, even when a second contact is
        // reported before its destruction takes effect.
        if (projectile.hit) return;
        TakeDamage(hitDamage, critical);
        projectile.hit = true;
        scene().Destroy(projectile.gameObject());
        return;
    }

    const std::vector<EnemyController*>& living = Spawner::instance().UsingEnemyList;
    if (!living.empty()) {
        const int pick = engine::Runtime::Get().random().Range(0, static_cast<int>(living.size()));
        projectile.DirectionChange(living[static_cast<std::size_t>(pick)]->transform().position());
    }
    TakeDamage(hitDamage, critical);
}

void EnemyController::TakeDamage(double amount, bool critical) {
    PlayerController& player = PlayerController::instance();
    Spawner& spawner = Spawner::instance();

    if (critical) amount = (player.criticalDamage * kPercentFactor) * amount;
    if (player.damageX2) amount = amount + amount;

    // A bar appears with the first hit the enemy survives; one that kills at once shows none.
    if (!hit && amount < currentHp) {
        hit = true;
        if (boss) {
            if (spawner.bossHpBar != nullptr) {
                spawner.bossHpBar->Initialize(maxHp, currentHp);
                spawner.bossHpBar->gameObject().SetActive(true);
            }
        } else {
            hpBar = EnemyHpBar::instance().HpBarSet(*this);
            if (hpBar != nullptr && hpBar->follow != nullptr) hpBar->follow->target = &transform();
        }
    }

    if (boss) {
        if (spawner.bossHpBar != nullptr) spawner.bossHpBar->DirectValueChange(maxHp, currentHp, amount);
    } else if (hpBar != nullptr) {
        hpBar->DirectValueChange(maxHp, currentHp, amount);
    }

    currentHp -= amount;
    scene().floatingTexts().Add(DamageTexts::Shared().For(amount), transform().position(), critical ? "critical" : "default");
    if (currentHp > 0) return;

    death = true;
    if (boss) {
        if (spawner.bossHpBar != nullptr) spawner.bossHpBar->gameObject().SetActive(false);
    } else if (hpBar != nullptr) {
        // The reference stays until the pool takes the enemy back, so clearing the field
        // early can still hand the bar back (a free bar stays free).
        EnemyHpBar::instance().ObjectReUse(hpBar->gameObject());
    }

    switch (StageManager::instance().currentType) {
        case StageType::일반:
            RewardNormal();
            break;
        case StageType::미확인구역:
            RewardUnknown();
            break;
        case StageType::기지방어전:
            RewardBaseDefense();
            break;
    }

    if (player.soldier != nullptr) player.soldier->TargetCheck(*this);
    if (player.soldier_2 != nullptr) player.soldier_2->TargetCheck(*this);
    if (player.turret != nullptr) player.turret->TargetCheck(*this);

    if (anim != nullptr) anim->Play("Death");
    if (collider != nullptr) collider->SetEnabled(false);
    std::vector<EnemyController*>& living = spawner.UsingEnemyList;
    living.erase(std::remove(living.begin(), living.end(), this), living.end());
    player.DeathEnemy();
    if (targetUI != nullptr) targetUI->SetActive(false);

    if (IsRunning(Post_Processing)) StopRoutine(Post_Processing);
    Post_Processing = StartRoutine(_Post_Processing());
}

engine::Routine EnemyController::_Post_Processing() {
    co_await engine::Wait(kReturnDelay);
    Spawner::instance().ObjectReUse(*this, boss);
}

void EnemyController::RewardNormal() {
    KeyValueStore& progress = GameStores::progress();
    CurrencyManager& ledger = CurrencyManager::instance();
    StageManager& stage = StageManager::instance();
    engine::Random& random = engine::Runtime::Get().random();
    const std::int32_t s = stage.currentStage;
    const std::int32_t mark = s + 1;

    if (boss && progress.GetInt(StoreKey::BestStage, 0) < mark) progress.SetInt(StoreKey::BestStage, mark);

    // The blood and force marks compare the balance after the credit, not the stored mark; no
    // screen reads them, they only note the stage of a drop for a poor player.
    if (random.Range(0, kRollTopExclusive) <= kDropRollMax) {
        const double amount = Doubled(StoreKey::blood_x2) ? 2.0 * s + 2.0 : s + 1.0;
        stage.total_TakeBlood += amount;
        ledger.Increase(Currency::혈액샘플, amount);
        if (ledger.GetValue(Currency::혈액샘플) < static_cast<double>(mark)) progress.SetInt(StoreKey::BestBlood, mark);
    }

    if (random.Range(0, kRollTopExclusive) <= kDropRollMax) {
        const double amount = Doubled(StoreKey::force_x2) ? 2.0 * s + 2.0 : s + 1.0;
        stage.total_TakeInsignia += amount;
        ledger.Increase(Currency::응축된힘, amount);
        if (ledger.GetValue(Currency::응축된힘) < static_cast<double>(mark)) progress.SetInt(StoreKey::BestForce, mark);
    }

    const double gold = Doubled(StoreKey::gold_x2) ? takeGold * 2.0 : takeGold;
    stage.total_TakeGold += gold;
    ledger.Increase(Currency::골드, gold);
    // The best-gold record follows zombies only: a boss pays many times a zombie and would
    // lift the gold offers that read this record far above what ordinary play earns.
    if (!boss && gold > progress.GetDouble(StoreKey::BestTakeGold, 0.0)) progress.SetDouble(StoreKey::BestTakeGold, gold);

    if (LevelSystem::instance().level <= kExpLevelCap) LevelSystem::instance().OnEnemyKilled(takeExp);

    const char* counterKey = boss ? StoreKey::BossCount : StoreKey::ZombieCount;
    const std::int32_t cap =
        MissionManager::instance().FinalTarget(boss ? MissionManager::kBossMission : MissionManager::kZombieMission);
    const std::int32_t count = progress.GetInt(counterKey, 0);
    if (count < cap) progress.SetInt(counterKey, count + 1);
}

void EnemyController::RewardUnknown() {
    CurrencyManager& ledger = CurrencyManager::instance();
    UnknownManager& unknown = UnknownManager::instance();

    const double blood = Doubled(StoreKey::blood_x2) ? takeBlood * 2.0 : takeBlood;
    unknown.total_TakeBlood += blood;
    ledger.Increase(Currency::혈액샘플, blood);

    const double force = Doubled(StoreKey::force_x2) ? takeForce * 2.0 : takeForce;
    unknown.total_TakeForce += force;
    ledger.Increase(Currency::응축된힘, force);

    if (boss) {
        const double insignia = Doubled(StoreKey::insignia_x2) ? takeInsignia * 2.0 : takeInsignia;
        unknown.total_TakeInsignia += insignia;
        ledger.Increase(Currency::주인의휘장, insignia);
        Spawner::instance().UnknownBossKill();
    } else {
        Spawner::instance().UnknownZombieKill();
    }
}

void EnemyController::RewardBaseDefense() {
    BaseDefenseManager& defense = BaseDefenseManager::instance();
    const std::int32_t wave = defense.currentWave;
    const std::int32_t iron = boss ? wave * 100 + 100 : wave + 1;
    defense.total_TakeIron += static_cast<double>(iron);
    CurrencyManager::instance().Increase(Currency::철광석, static_cast<double>(iron));
    if (boss) {
        defense.BossClear();
    } else {
        defense.zombieKill();
    }
}
