#pragma once
// The growth screens' records as content/growth.json gives them: the eight statistics and
// their eight weapon-lab upgrades (in statistic order), the bullet kinds, the three soldier
// kinds and the textbooks. The records come without their labels; the screen builder adds
// those. Loading is strict: counts, orders, ranges and distinct store keys are checked.

#include <vector>

#include "growth/Bullet.h"
#include "growth/Soldier.h"
#include "growth/StatusUI.h"
#include "growth/Textbook.h"
#include "growth/UpgradeUI.h"

struct GrowthContent {
    std::vector<StatusUI> statusUI;
    std::vector<UpgradeUI> upgradeUI;
    std::vector<Bullet> bullets;
    std::vector<Soldier> soldiers;
    std::vector<Textbook> textbooks;

    // Reads content/growth.json; throws ContentError naming the field.
    static GrowthContent Load();
};
