#pragma once
// The mission board: each row watches a counter of the progress store and offers 100 crystals
// for every target of its ladder the counter reaches; claimable rows rise to the top. Entry 1
// counts zombie kills and entry 2 boss kills: the enemy stops raising those counters at their
// last target. The board is rebuilt from the store at start-up and after each claim.

#include <cstdint>
#include <vector>

#include "engine/Behaviour.h"
#include "stages/Mission.h"

class MissionManager : public engine::Behaviour {
public:
    static constexpr std::size_t kZombieMission = 1;
    static constexpr std::size_t kBossMission = 2;

    static MissionManager& instance();

    // Refresh type that rewrites every row; crystals a claim pays.
    static constexpr std::int32_t kAllRows = 100;
    static constexpr double kRewardCristal = 100.0;

    std::vector<Mission> Missions;

    void Awake() override;

    // kAllRows: every row in array order; otherwise the row with that index.
    void Refresh(std::int32_t type);
    // The claim button of row `type`.
    void Reward(std::int32_t type);

    // The last target of mission `index`, or 0 when it has none.
    std::int32_t FinalTarget(std::size_t index) const;

private:
    void RefreshRow(std::size_t index);
};
