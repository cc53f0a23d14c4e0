#pragma once
// The mission board's records. Entry 1 counts zombie kills and entry 2 boss kills: the enemy
// stops raising those counters at their last target.

#include <cstdint>
#include <vector>

#include "engine/Behaviour.h"
#include "stages/Mission.h"

class MissionManager : public engine::Behaviour {
public:
    static constexpr std::size_t kZombieMission = 1;
    static constexpr std::size_t kBossMission = 2;

    static MissionManager& instance();

    std::vector<Mission> Missions;

    // The last target of mission `index`, or 0 when it has none.
    std::int32_t FinalTarget(std::size_t index) const;
};
