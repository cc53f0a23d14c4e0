#pragma once
// The soldier lab: condensed force learns and levels the soldier kinds, and at most one is sent
// out as the adjutant. At battle entry it gives the adjutant its kind's share of the player's
// damage and fire rate, or keeps it at home when none is sent.

#include <cstdint>
#include <vector>

#include "engine/Behaviour.h"
#include "growth/Soldier.h"

class SoldierLab : public engine::Behaviour {
public:
    std::vector<Soldier> soldiers;
    std::int32_t currentSoldier = 0;  // 0: none sent out; k: entry k - 1

    void Awake() override;

    void Refresh(std::int32_t type);
    void LevelUp(std::int32_t type);
    void Equip(std::int32_t type);
    void StatusRefresh();

    std::int32_t Level(std::int32_t type) const;
    // Damage and fire rate of soldier `type` in percent of the player's, at its stored level.
    double DamagePercent(std::int32_t type) const;
    double SpeedPercent(std::int32_t type) const;
    // The condensed force the next press of soldier `type` costs.
    double Cost(std::int32_t type) const;

private:
    void RefreshEntry(std::int32_t type);
    // The adjutant's kind follows the soldier sent out.
    void SetAdjutantKind();
    bool Has(std::int32_t type) const;
};
