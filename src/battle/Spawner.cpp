/*
 * Keeps the battle field populated from a fixed pool of enemies. Update and the base-defence
 * methods bring them in through Place, while RemoveAll and ObjectReUse take them back; the three
 * enemy lists hold the pool's state between calls. The `boss` flag switches Update from a crowd of
 * zombies to a single boss, and _BossStart flips it behind a fade with the game paused. Mission
 * kills are counted here too, and reaching the zombie goal starts that same switch.
 */
#include "battle/Spawner.h"

#include <string>

#include "battle/EnemyController.h"
#include "battle/EnemyHpBar.h"
#include "battle/PlayerController.h"
#include "battle/SoftBar.h"
#include "battle/SoldierController.h"
#include "battle/TurretController.h"
#include "core/GameStores.h"
#include "core/LabelText.h"
#include "core/NumberFormat.h"
#include "core/StoreKeys.h"
#include "engine/Animator.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "stages/BaseDefenseManager.h"
#include "stages/StageManager.h"
#include "stages/StageType.h"
#include "stages/UnknownManager.h"
#include "ui/GameSystem.h"
#include "ui/ScreenRefs.h"

namespace {

using screen::SetText;
using screen::SetShown;

// Where zombies come in, relative to the player: a band behind the field's far edge, in world
// units. Bosses enter at one fixed depth.
constexpr float kSpawnHalfWidth = 15.0f;
// These depths are subtracted from the player's z, so with him at z 0 zombies appear between -12
// and -5.
constexpr float kZombieDepthNear = 5.0f;
constexpr float kZombieDepthFar = 12.0f;
constexpr float kBossDepth = 15.0f;
// Base-defence waves gather in a narrower band in front of the base.
constexpr float kWaveHalfWidth = 7.0f;
constexpr float kWaveDepthNear = 10.0f;
constexpr float kWaveDepthFar = 12.0f;
const glm::vec3 kBaseDefenseBossPosition{0.0f, 0.0f, -15.0f};
// A placed boss is twice the size and reaches half again as far.
constexpr float kBossScale = 2.0f;
constexpr float kBossReachFactor = 1.5f;
// What a returning boss is reset to.
constexpr float kPooledAttackDistance = 1.0f;

constexpr const char* kBossSummon = "보스 소환";
constexpr const char* kBossEnd = "보스 종료";

void HideBossBar(SoftBar* bar) {
    if (bar != nullptr) bar->gameObject().SetActive(false);
}

}  // namespace

Spawner& Spawner::instance() { return engine::Scene::Current().Instance<Spawner>(); }

void Spawner::Awake() {
    // Without a usable template the pool is left unfilled, and the rest of the setup still runs.
    if (zombie == nullptr || zombie->GetComponent<EnemyController>() == nullptr) {
        engine::Log::Error("Spawner: the zombie template carries no EnemyController; the field stays empty");
    } else {
        Pool().Fill(*this, *zombie, pool_Count);
    }
    // The store counts from 0 and the field from 1: a stored 0, also the default, is level 1.
    regenStage = GameStores::progress().GetInt(StoreKey::RegenStage, 0) + 1;
    WriteRegenLabel();
}

void Spawner::Update() {
    if (target == nullptr) return;
    const glm::vec3 player = target->transform().position();
    engine::Random& random = engine::Runtime::Get().random();
    if (system_ == nullptr) system_ = &GameSystem::instance();
    const bool paused = system_->pause;

    if (boss) {
        // A boss comes in only on an empty field, so there is one at a time. After a mission win
        // unknownClear keeps the next one out while the result is pending.
        if (paused || !UsingEnemyList.empty() || unknownClear) return;
        const float x = random.Range(player.x - kSpawnHalfWidth, player.x + kSpawnHalfWidth);
        Place({x, 0.0f, player.z - kBossDepth}, true);
        return;
    }

    if (paused) return;
    if (stages_ == nullptr) stages_ = &StageManager::instance();
    // In this mode enemies come from BaseDefSpawn and BaseDefBossSpawn instead.
    if (stages_->currentType == StageType::기지방어전) return;
    // The cap grows in step with the regeneration level. At most one zombie is added per Update,
    // so a cleared field fills over several frames.
    if (static_cast<std::int32_t>(UsingEnemyList.size()) >= regenStage * kZombiesPerRegenLevel) return;
    const float x = random.Range(player.x - kSpawnHalfWidth, player.x + kSpawnHalfWidth);
    const float z = random.Range(player.z - kZombieDepthFar, player.z - kZombieDepthNear);
    Place({x, 0.0f, z}, false);
}

void Spawner::OnDisable() {
    // Dropped so that the next Update looks both up again instead of using pointers from before
    // the deactivation.
    system_ = nullptr;
    stages_ = nullptr;
}

void Spawner::Place(glm::vec3 position, bool asBoss) {
    // An exhausted pool yields null, and the request is dropped without creating another enemy.
    EnemyController* taken = Pool().Take();
    if (taken == nullptr) return;
    EnemyController& enemy = *taken;

    enemy.transform().SetPosition(position);
    if (asBoss) {
        enemy.transform().SetLocalScale(glm::vec3(kBossScale));
        enemy.boss = true;
        // This scales what the pooled enemy carries. ObjectReUse puts a boss back to 1, so a
        // second turn as boss starts from 1 and gives 1.5 again, not 2.25.
        enemy.attackDistance *= kBossReachFactor;
    }
    // The record goes in before Initialize and activation, so the enemy enters the field with the
    // figures of the current mode.
    WriteStatistics(enemy, asBoss);
    enemy.Initialize();
    enemy.gameObject().SetActive(true);

    // The second adjutant is not told: it finds its targets by itself.
    if (target == nullptr) return;
    // Whoever is told may switch his aim to the newcomer at once; an inactive soldier or turret is
    // passed over.
    target->DistanceCheck(enemy);
    if (target->soldier != nullptr && target->soldier->gameObject().activeInHierarchy()) {
        target->soldier->DistanceCheck(enemy);
    }
    if (target->turret != nullptr && target->turret->gameObject().activeInHierarchy()) {
        target->turret->DistanceCheck(enemy);
    }
}

void Spawner::WriteStatistics(EnemyController& enemy, bool asBoss) const {
    // The stage type must be up to date before an enemy is placed, because it decides which
    // manager supplies the record.
    switch (StageManager::instance().currentType) {
        case StageType::일반: enemy.TakeRecord(StageManager::instance().Record(asBoss)); break;
        case StageType::미확인구역: enemy.TakeRecord(UnknownManager::instance().Record(asBoss)); break;
        case StageType::기지방어전: enemy.TakeRecord(BaseDefenseManager::instance().Record(asBoss)); break;
    }
}

void Spawner::BaseDefSpawn() {
    if (target == nullptr) return;
    const glm::vec3 player = target->transform().position();
    engine::Random& random = engine::Runtime::Get().random();
    // The wave ends early when the pool runs out, so it may be smaller than kWaveSize.
    for (std::int32_t i = 0; i < kWaveSize && !ReadyEnemyList.empty(); ++i) {
        const float x = random.Range(player.x - kWaveHalfWidth, player.x + kWaveHalfWidth);
        // The depth is drawn around the player's x, not his z, as the waves have always come
        // in; the base fence keeps him near the origin, so they still gather in front of it.
        const float z = random.Range(player.x - kWaveDepthFar, player.x - kWaveDepthNear);
        Place({x, 0.0f, z}, false);
    }
}

// This marks the enemy as a boss but leaves the spawner's own `boss` flag alone, and the place
// does not depend on the player.
void Spawner::BaseDefBossSpawn() { Place(kBaseDefenseBossPosition, true); }

void Spawner::RegenStageNext() {
    GameSystem::instance().ButtonSound();
    // At the top level the click is still heard, but neither the label nor the store changes.
    if (regenStage >= kMaxRegenStage) return;
    ++regenStage;
    WriteRegenLabel();
    // Stored one lower, to match the + 1 on reading: going from level 3 to 4 saves 3.
    GameStores::progress().SetInt(StoreKey::RegenStage, regenStage - 1);
}

void Spawner::RegenStagePrev() {
    GameSystem::instance().ButtonSound();
    // Level 1 is the lowest, so the stored value never goes below 0 here.
    if (regenStage < 2) return;
    --regenStage;
    WriteRegenLabel();
    GameStores::progress().SetInt(StoreKey::RegenStage, regenStage - 1);
}

void Spawner::WriteRegenLabel() { SetText(t_RegenStage, NumberFormat::Integer(regenStage) + "단계"); }

void Spawner::MissionOn() {
    // MissionOff replaced the level in memory without saving it or touching the label, so the
    // store still has the player's choice and the label needs no rewrite.
    regenStage = GameStores::progress().GetInt(StoreKey::RegenStage, 0) + 1;
    SetShown(regenStage_Go, true);
    SetShown(bossButton, true);
    SetShown(UnknownMissionPopup, false);
    SetShown(BaseDefenseManager::instance().missionPopup, false);
}

void Spawner::MissionOff() {
    // Missions always run at the full field; the player's own level comes back with MissionOn.
    regenStage = kMaxRegenStage;
    SetShown(regenStage_Go, false);
    SetShown(bossButton, false);
    // The new stage type must be set before this call, since it selects the mission popup to show.
    switch (StageManager::instance().currentType) {
        case StageType::기지방어전:
            SetShown(UnknownMissionPopup, false);
            SetShown(BaseDefenseManager::instance().missionPopup, true);
            break;
        case StageType::미확인구역:
            SetShown(BaseDefenseManager::instance().missionPopup, false);
            SetShown(UnknownMissionPopup, true);
            break;
        case StageType::일반:
            break;
    }
}

void Spawner::UnknownMissionRefresh() {
    // Past the goal the count is held at the goal in the text, so extra kills do not show. The
    // totals in these labels are plain text and have to be changed along with the goal.
    if (unknownZombieCount < kUnknownZombieGoal) {
        SetShown(UnknownZombieCheckMark, false);
        SetText(t_UnknownZombieCount,
                (LabelText() << "좀비 처치 ( " << NumberFormat::Integer(unknownZombieCount) << "/100 )").view());
    } else {
        SetShown(UnknownZombieCheckMark, true);
        SetText(t_UnknownZombieCount, "좀비 처치 ( 100/100 )");
    }
    if (unknownBossCount <= 0) {
        SetShown(UnknownBossCheckMark, false);
        SetText(t_UnknownBossCount,
                (LabelText() << "보스 좀비 처치 ( " << NumberFormat::Integer(unknownBossCount) << "/1 )").view());
    } else {
        SetShown(UnknownBossCheckMark, true);
        SetText(t_UnknownBossCount, "보스 좀비 처치 ( 1/1 )");
    }
}

void Spawner::UnknownZombieKill() {
    ++unknownZombieCount;
    UnknownMissionRefresh();
    // Zombies still on the field while the toggle clears it count on without a second start.
    if (unknownZombieCount >= kUnknownZombieGoal && !unknownSubClear) {
        // Set before the routine starts, because _BossStart toggles: a second run would find
        // `boss` true and end the boss fight again.
        unknownSubClear = true;
        StartRoutine(_BossStart());
    }
}

void Spawner::UnknownBossKill() {
    ++unknownBossCount;
    UnknownMissionRefresh();
    KeyValueStore& progress = GameStores::progress();
    // Clearing the stage with index 4 gives 5, and the store is written only when that beats the
    // saved best.
    const std::int32_t won = UnknownManager::instance().currentStage + 1;
    if (progress.GetInt(StoreKey::BestUnknownStage, 0) < won) progress.SetInt(StoreKey::BestUnknownStage, won);
    // Raised before the delay begins, since the field may be empty by then and Update would
    // otherwise send in another boss.
    unknownClear = true;
    StartRoutine(UnknownClearMotion());
}

engine::Routine Spawner::UnknownClearMotion() {
    co_await engine::Wait(kUnknownClearDelay);
    UnknownManager::instance().ReturnToBase_Popup(1);
}

void Spawner::BossStart() {
    GameSystem::instance().ButtonSound();
    // The button shares the toggle with the mission, so pressing it during a boss fight ends that
    // fight.
    StartRoutine(_BossStart());
}

engine::Routine Spawner::_BossStart() {
    // The field is cleared behind the fade while everyone stands still.
    GameSystem::instance().Pause();
    SetShown(fade, true);
    co_await engine::Wait(kBossToggleHalf);
    // The direction is read after the first wait, so it follows the flag as it stands when the
    // fade has covered the field.
    if (boss) {
        RemoveAll();
        boss = false;
        HideBossBar(bossHpBar);
        SetText(bossButtonTitle, kBossSummon);
    } else {
        boss = true;
        SetText(bossButtonTitle, kBossEnd);
        RemoveAll();
    }
    co_await engine::Wait(kBossToggleHalf);
    SetShown(fade, false);
    GameSystem::instance().UnPause();
}

void Spawner::StopSequences() {
    StopAllRoutines();
    // A stopped _BossStart can no longer hide the fade itself.
    SetShown(fade, false);
}

void Spawner::BossClose() {
    // The same result as toggling a boss fight off, but at once, with no fade and no waiting.
    RemoveAll();
    boss = false;
    HideBossBar(bossHpBar);
    SetText(bossButtonTitle, kBossSummon);
}

void Spawner::RemoveAll() {
    // Both lists are emptied first and then rebuilt from EnemyList, so an enemy that was already
    // waiting is not entered twice.
    ReadyEnemyList.clear();
    UsingEnemyList.clear();
    for (EnemyController* enemy : EnemyList) {
        // The bar must go back first, because ObjectReUse clears the enemy's pointer to it.
        if (enemy->hpBar != nullptr) EnemyHpBar::instance().ObjectReUse(enemy->hpBar->gameObject());
        // Deactivating a dying enemy ends its pending return, so it is pooled here only once.
        if (enemy->gameObject().activeSelf()) {
            ObjectReUse(*enemy, enemy->boss);
        } else {
            Pool().GiveBack(*enemy);
        }
    }
    if (target != nullptr) {
        // The marker goes with the aim; otherwise it would show on that zombie when it is placed
        // again, whoever the player then aims at.
        target->ShowTargetMarker(false);
        target->target = nullptr;
        if (target->soldier != nullptr) target->soldier->target = nullptr;
    }
}

void Spawner::ObjectReUse(EnemyController& enemy, bool wasBoss) {
    // Undoes what Place did for a boss; an ordinary zombie keeps its size and reach.
    if (wasBoss) {
        enemy.boss = false;
        enemy.attackDistance = kPooledAttackDistance;
        enemy.transform().SetLocalScale(glm::vec3(1.0f));
    }
    // Clears what the last fight left behind, so the next Place gets an enemy that is alive, can
    // be hit and has no bar.
    if (enemy.collider != nullptr) enemy.collider->SetEnabled(true);
    enemy.death = false;
    enemy.hit = false;
    enemy.hpBar = nullptr;
    if (enemy.anim != nullptr) enemy.anim->Play("Idle");
    Pool().GiveBack(enemy);
    enemy.gameObject().SetActive(false);
}

// Built anew on each call; whatever must last between calls lives in the three lists.
ObjectPool<EnemyController> Spawner::Pool() { return {EnemyList, ReadyEnemyList, UsingEnemyList}; }
