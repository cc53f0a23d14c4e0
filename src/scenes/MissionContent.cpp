/*
 * Turns the mission file into records, kept in file order because the position of a mission
 * matters to its users. Each entry is checked as it is read and the two kill missions at the end,
 * so a broken rule throws and no partial list is returned.
 */
#include "scenes/MissionContent.h"

#include <string>

#include "core/GameContent.h"
#include "core/StoreKeys.h"

namespace {

constexpr const char* kFile = "missions.json";

}  // namespace

std::vector<Mission> MissionContent::Load() {
    const nlohmann::json root = GameContent::LoadJson(kFile);
    std::vector<Mission> missions;
    for (const nlohmann::json& entry : GameContent::RequiredList(root, "missions", kFile)) {
        // The size is the index of the entry being read, since a record is appended only after its
        // checks: the third entry reports as missions[2].
        const std::string where = std::string(kFile) + ": missions[" + std::to_string(missions.size()) + "]";
        Mission mission;
        mission.name = GameContent::Required<std::string>(entry, "name", where);
        mission.code = GameContent::Required<std::int32_t>(entry, "code", where);
        mission.descript = GameContent::Required<std::string>(entry, "descript", where);
        mission.values = GameContent::Required<std::vector<std::int32_t>>(entry, "values", where);
        mission.valueSaveKey = GameContent::Required<std::string>(entry, "valueSaveKey", where);
        mission.rewardSaveKey = GameContent::Required<std::string>(entry, "rewardSaveKey", where);
        if (mission.values.empty()) throw ContentError(where + ": \"values\" needs at least one target");
        // Equal neighbours fail too: 10, 20, 20 throws at i = 2.
        for (std::size_t i = 1; i < mission.values.size(); ++i) {
            if (mission.values[i] <= mission.values[i - 1]) throw ContentError(where + ": \"values\" must ascend");
        }
        missions.push_back(std::move(mission));
    }
    // The size test comes first, so a list too short for the index fails the check instead of
    // being read past its end.
    const auto counts = [&missions](std::size_t index, const char* key) {
        return missions.size() > index && missions[index].valueSaveKey == key;
    };
    if (!counts(1, StoreKey::ZombieCount) || !counts(2, StoreKey::BossCount)) {
        throw ContentError(std::string(kFile) + ": missions 1 and 2 must count \"ZombieCount\" and \"BossCount\"");
    }
    return missions;
}
