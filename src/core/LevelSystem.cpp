#include "core/LevelSystem.h"

#include <algorithm>
#include <string>

#include "core/ExpDB.h"
#include "core/GameStores.h"
#include "core/NumberFormat.h"
#include "core/StoreKeys.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Text.h"

namespace {

// The percentage label: four decimals and a per-cent sign.
constexpr int kPercentDecimals = 4;
constexpr float kPercentScale = 100.0f;
// What the percentage label reads where there is no next level to measure against.
constexpr const char kNoProgressText[] = "0.0000%";

}  // namespace

LevelSystem& LevelSystem::instance() { return engine::Scene::Current().Instance<LevelSystem>(); }

std::int32_t LevelSystem::Allowance(std::int32_t level, std::int32_t bonusPoints) {
    return kPointsPerLevel * level + bonusPoints - kPointsPerLevel;
}

void LevelSystem::Awake() {
    KeyValueStore& progress = GameStores::progress();
    // The stored experience is the truth; the level is derived from it at every start, so a
    // changed table or a loaded save can never leave the two disagreeing.
    exp = progress.GetDouble(StoreKey::Exp, 0.0);
    level = LevelForExperience();
    ShowProgress();
    LevelRefresh();
    // Rankings read "Level"; write it at once on the first start rather than at the first level-up.
    if (!progress.HasKey(StoreKey::Level)) {
        progress.SetInt(StoreKey::Level, level);
        progress.Save();
    }
    RepairStatPoints();
    engine::Log::Info("레벨 초기화 완료");
}

void LevelSystem::OnEnemyKilled(double Exp) {
    exp += Exp;
    UpdateXP();
}

void LevelSystem::UpdateXP() {
    // Experience freezes at the cap: nothing more is stored (and the enemy stops reporting kills).
    if (level >= kMaxLevel) return;
    const std::vector<std::int64_t>& thresholds = ExpDB::instance().expList;
    KeyValueStore& progress = GameStores::progress();
    // Experience beyond the last row of the table keeps the level at that row: there is no
    // threshold past it to measure the next level against.
    const std::int32_t topLevel = TopLevel();
    while (level < topLevel && static_cast<double>(thresholds[static_cast<std::size_t>(level)]) <= exp) {
        ++level;
        progress.SetInt(StoreKey::Level, level);
        // A total that already exceeds the new level's allowance (progress edited during play)
        // earns no more points.
        const std::int32_t spent = SpentStatPoints();
        const std::int32_t points = progress.GetInt(StoreKey::StatPoint, 0);
        if (spent + points <= Allowance(level, progress.GetInt(StoreKey::GaneshaBlessing, 0))) {
            progress.SetInt(StoreKey::StatPoint, points + kPointsPerLevel);
        }
        LevelRefresh();
        if (onLevelUp) onLevelUp();
    }
    progress.SetDouble(StoreKey::Exp, exp);
    progress.Save();
    ShowProgress();
}

void LevelSystem::LevelRefresh() {
    const std::string text = NumberFormat::Integer(level);
    for (engine::Text* label : t_level) {
        if (label != nullptr) label->SetText(text);
    }
}

std::int32_t LevelSystem::LevelForExperience() const {
    const std::vector<std::int64_t>& thresholds = ExpDB::instance().expList;
    // The search starts at level 1, the lowest there is: a negative stored amount reads as level
    // 1 instead of a level 0 that has no threshold below it.
    for (std::size_t i = 1; i < thresholds.size(); ++i) {
        if (exp < static_cast<double>(thresholds[i])) return static_cast<std::int32_t>(i);
    }
    return TopLevel();
}

std::int32_t LevelSystem::TopLevel() {
    const std::size_t rows = ExpDB::instance().expList.size();
    return rows < 2 ? 1 : static_cast<std::int32_t>(rows - 1);
}

void LevelSystem::ShowProgress() {
    const std::vector<std::int64_t>& thresholds = ExpDB::instance().expList;
    const auto next = static_cast<std::size_t>(level);
    const bool hasNextLevel = level >= 1 && next < thresholds.size() && exp < static_cast<double>(thresholds[next]);
    if (level >= kMaxLevel || !hasNextLevel) {
        if (t_exp != nullptr) t_exp->SetText(kNoProgressText);
        if (xpBar != nullptr) xpBar->SetFillAmount(0.0f);
        return;
    }
    // The span of the level is a 32-bit float difference; the rest runs in 64-bit floats.
    const double reached = static_cast<double>(thresholds[next - 1]);
    const float span = static_cast<float>(thresholds[next]) - static_cast<float>(thresholds[next - 1]);
    exp_Percent = static_cast<float>((exp - reached) / static_cast<double>(span));
    if (t_exp != nullptr) t_exp->SetText(NumberFormat::Fixed(exp_Percent * kPercentScale, kPercentDecimals) + "%");
    if (xpBar != nullptr) xpBar->SetFillAmount(exp_Percent);
}

std::int32_t LevelSystem::SpentStatPoints() {
    const KeyValueStore& progress = GameStores::progress();
    return progress.GetInt(StoreKey::Shooting, 0) + progress.GetInt(StoreKey::Fighting, 0) +
           progress.GetInt(StoreKey::Concentration, 0);
}

void LevelSystem::RepairStatPoints() {
    // Progress edited by hand or loaded from elsewhere can hold more points than the level
    // grants, or fewer. Extra unspent points are cut back; when the spent points alone are too
    // many, every point is handed back and the three statistics restart from 0.
    KeyValueStore& progress = GameStores::progress();
    const std::int32_t spent = SpentStatPoints();
    const std::int32_t points = progress.GetInt(StoreKey::StatPoint, 0);
    const std::int32_t allowance = Allowance(level, progress.GetInt(StoreKey::GaneshaBlessing, 0));
    if (spent + points > allowance) {
        if (spent > allowance) {
            progress.SetInt(StoreKey::Shooting, 0);
            progress.SetInt(StoreKey::Fighting, 0);
            progress.SetInt(StoreKey::Concentration, 0);
            progress.SetInt(StoreKey::StatPoint, allowance);
            progress.Save();
        } else {
            progress.SetInt(StoreKey::StatPoint, allowance - spent);
        }
    }
    // Missing points are made up from the spent points as they were before any reset.
    if (spent + progress.GetInt(StoreKey::StatPoint, 0) < allowance) {
        progress.SetInt(StoreKey::StatPoint, allowance - spent);
    }
}
