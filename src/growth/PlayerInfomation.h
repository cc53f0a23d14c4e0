#pragma once
// The player's eight statistics: each is its base value levelled by its weapon-lab upgrade,
// raised by the equipped bullet, the textbook collection and the trained stat points, with bases
// that owned equipment replaces. It shows them on the character screen, recomputes one or all
// whenever a source changes, and copies them into the player character at battle entry. It also
// holds the four growth screens through which other screens reach them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Behaviour.h"
#include "growth/Stauts.h"
#include "growth/StatusUI.h"

namespace engine {
class Text;
}
class BulletLab;
class SoldierLab;
class TextBookManager;
class WeaponLab;

class PlayerInfomation : public engine::Behaviour {
public:
    static PlayerInfomation& instance();

    std::vector<engine::Text*> t_Nicknames;
    std::vector<StatusUI> statusUI;  // one per Stauts, in order
    WeaponLab* weaponLab = nullptr;
    BulletLab* bulletLab = nullptr;
    SoldierLab* soldierLab = nullptr;
    TextBookManager* textbook = nullptr;

    // At creation: the item check, then the nickname labels.
    void Awake() override;

    // 0: every statistic in order; k: statistic k - 1 only.
    void Refresh(std::int32_t type);
    // The Refresh type that recomputes `stat` alone.
    static constexpr std::int32_t RefreshType(Stauts stat) { return static_cast<std::int32_t>(stat) + 1; }
    // Bases from the owned items, by group: all, the critical items, the fire-rate items, the boots.
    static constexpr std::int32_t kCheckAll = 0;
    static constexpr std::int32_t kCheckCritical = 1;
    static constexpr std::int32_t kCheckFireRate = 2;
    static constexpr std::int32_t kCheckBoots = 3;
    void ItemCheck(std::int32_t type);
    // Copies the totals into the player character and initialises him.
    void SetPlayerStatus();

    // A statistic's levelled base: (d + g·n) × (n + 1) for damage, health and defence, d + g·n
    // for the others, with g·n formed in 32-bit floats.
    static double LevelledBase(Stauts stat, double defaultValue, float growValue, std::int32_t level);

private:
    // Recomputes statistic `index` (below both record counts) and rewrites its label.
    void RefreshStatistic(std::size_t index);
    // Replaces a statistic's base with an item's value, recomputing it when asked.
    void SetBase(Stauts stat, double value, bool refresh);
};
