#pragma once
// The bullet lab: blood samples learn and level the bullet kinds, and one kind is equipped. The
// equipped kind chooses the player's projectile (and whether it pierces or chains) and its level
// gives the damage bonus the damage statistic reads. Its creation step is the first complete
// computation of the player's statistics.

#include <cstdint>
#include <vector>

#include "engine/Behaviour.h"
#include "growth/Bullet.h"

class BulletLab : public engine::Behaviour {
public:
    std::vector<Bullet> bullets;
    std::int32_t currentBullet = 0;
    double total_GrowValue = 0.0;

    void Awake() override;

    void Refresh(std::int32_t type);
    void LevelUp(std::int32_t type);
    void Equip(std::int32_t type);
    void StautsRefresh(std::int32_t type);

    std::int32_t Level(std::int32_t type) const;
    // The damage bonus (percent) of bullet `type` at its stored level.
    double DamageBonus(std::int32_t type) const;
    // The blood samples the next press of bullet `type` costs.
    double Cost(std::int32_t type) const;

private:
    void RefreshEntry(std::int32_t type);
    bool Has(std::int32_t type) const;
};
