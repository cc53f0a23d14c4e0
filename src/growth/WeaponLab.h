#pragma once
// The weapon lab: gold buys levels of the eight statistics, one upgrade each, singly or ten at a
// time in repeat mode. Each press costs the cube of every level it reaches times the upgrade's
// factor.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Behaviour.h"
#include "growth/UpgradeUI.h"

namespace engine {
class GameObject;
}

class WeaponLab : public engine::Behaviour {
public:
    // Levels one press buys in repeat mode.
    static constexpr std::int32_t kRepeatLevels = 10;

    std::vector<UpgradeUI> upgradeUI;  // one per Stauts, in order
    bool consecutive = false;
    engine::GameObject* checkMark = nullptr;

    void Awake() override;

    // 0: every upgrade; k: upgrade k - 1.
    void Refresh(std::int32_t type);
    // Buys the next press of upgrade `type` (0-based).
    void LevelUp(std::int32_t type);
    // Toggles repeat mode.
    void Consecutive();

    // The stored level of upgrade `type`.
    std::int32_t Level(std::int32_t type) const;
    // Levels the next press of upgrade `type` buys (0 or less at the limit in repeat mode).
    std::int32_t LevelsPerPress(std::int32_t type) const;

private:
    // Cost, title, effect and cost labels of upgrade `index`.
    void RefreshUpgrade(std::size_t index);
};
