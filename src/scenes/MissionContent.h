#pragma once
// The mission board's records as content/missions.json gives them. Entries 1 and 2 must count
// zombie and boss kills; every mission needs at least one target, in ascending order.

#include <vector>

#include "stages/Mission.h"

class MissionContent {
public:
    // Throws ContentError naming the field when the file breaks one of the rules above.
    static std::vector<Mission> Load();
};
