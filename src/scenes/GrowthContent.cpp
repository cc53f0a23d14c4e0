/*
 * Turns growth.json into five vectors of records and refuses the file at the first field, count or
 * key that breaks a rule. Load takes the lists in a fixed order, and an entry of any list goes the
 * same way: its place in the file is noted, its fields are read, and the finished record is moved
 * to the end of its vector. One set of keys serves the upgrades, bullets, soldiers and textbooks
 * together, so a clash between two different lists is caught as well. List sizes are tested once a
 * list has been read, and a result is returned only when every check has passed.
 */
#include "scenes/GrowthContent.h"

#include <set>
#include <string>

#include "core/GameContent.h"

namespace {

constexpr const char* kFile = "growth.json";
// Bullets 0 to 2 choose the player's projectile; one soldier per adjutant kind.
constexpr std::size_t kMinBullets = 3;
// An exact count, unlike the two minimums beside it: fewer or more soldiers are both refused.
constexpr std::size_t kSoldiers = 3;
constexpr std::size_t kMinTextbooks = 2;

using Json = nlohmann::json;

const Json& List(const Json& root, const char* name) { return GameContent::RequiredList(root, name, kFile); }

// Builds the place that starts an error message; the third bullet, index 2, gives growth.json:
// bullets[2].
std::string Where(const char* list, std::size_t index) {
    return std::string(kFile) + ": " + list + "[" + std::to_string(index) + "]";
}

template <class Field>
Field Required(const Json& entry, const char* field, const std::string& where) {
    return GameContent::Required<Field>(entry, field, where);
}

// Every record's level or count lives under its own key: two records on one key would share it.
void CheckDistinctKeys(std::set<std::string>& keys, const std::string& key, const std::string& where) {
    // An empty key has to be refused here, because the set below would accept the first one as a
    // normal key.
    if (key.empty()) throw ContentError(where + ": \"SaveKey\" must not be empty");
    // The insertion reports in its second member whether the key was new, so one call both tests
    // and records it.
    if (!keys.insert(key).second) throw ContentError(where + ": \"SaveKey\" \"" + key + "\" is used twice");
}

}  // namespace

GrowthContent GrowthContent::Load() {
    const Json root = GameContent::LoadJson(kFile);
    GrowthContent content;
    std::set<std::string> keys;

    for (const Json& entry : List(root, "statusUI")) {
        // The number of records stored so far is the index of the entry being read. That holds
        // because each pass adds exactly one record, as its last step.
        const std::string where = Where("statusUI", content.statusUI.size());
        StatusUI record;
        record.name = Required<std::string>(entry, "name", where);
        record.defaultValue = Required<double>(entry, "defaultValue", where);
        record.isFLoat = Required<bool>(entry, "isFLoat", where);
        record.isPercentage = Required<bool>(entry, "isPercentage", where);
        content.statusUI.push_back(std::move(record));
    }
    for (const Json& entry : List(root, "upgradeUI")) {
        const std::string where = Where("upgradeUI", content.upgradeUI.size());
        UpgradeUI record;
        record.name = Required<std::string>(entry, "name", where);
        record.GrowType = Required<std::string>(entry, "GrowType", where);
        record.GrowValue = Required<float>(entry, "GrowValue", where);
        record.GoldGrowValue = Required<double>(entry, "GoldGrowValue", where);
        record.limit = Required<std::int32_t>(entry, "limit", where);
        // Zero passes; only values below it are refused.
        if (record.limit < 0) throw ContentError(where + ": \"limit\" must not be negative");
        record.SaveKey = Required<std::string>(entry, "SaveKey", where);
        CheckDistinctKeys(keys, record.SaveKey, where);
        content.upgradeUI.push_back(std::move(record));
    }
    // Tested once both lists are complete, as they are matched by position and a short list would
    // leave a statistic without its partner.
    if (content.statusUI.size() != kStautsCount || content.upgradeUI.size() != kStautsCount) {
        throw ContentError(std::string(kFile) + ": \"statusUI\" and \"upgradeUI\" need one record per statistic (8 each)");
    }
    for (const Json& entry : List(root, "bullets")) {
        const std::string where = Where("bullets", content.bullets.size());
        Bullet record;
        record.name = Required<std::string>(entry, "name", where);
        record.defaultValue = Required<double>(entry, "defaultValue", where);
        record.GrowValue = Required<float>(entry, "GrowValue", where);
        record.learnValue = Required<double>(entry, "learnValue", where);
        record.BloodGrowValue = Required<double>(entry, "BloodGrowValue", where);
        record.SaveKey = Required<std::string>(entry, "SaveKey", where);
        CheckDistinctKeys(keys, record.SaveKey, where);
        content.bullets.push_back(std::move(record));
    }
    // Further kinds after the first three are accepted.
    if (content.bullets.size() < kMinBullets) throw ContentError(std::string(kFile) + ": \"bullets\" needs at least 3");
    for (const Json& entry : List(root, "soldiers")) {
        const std::string where = Where("soldiers", content.soldiers.size());
        Soldier record;
        record.name = Required<std::string>(entry, "name", where);
        record.defaultValue = Required<double>(entry, "defaultValue", where);
        record.defaultValue_Speed = Required<double>(entry, "defaultValue_Speed", where);
        record.GrowValue = Required<float>(entry, "GrowValue", where);
        record.GrowValue_Speed = Required<float>(entry, "GrowValue_Speed", where);
        record.learnValue = Required<double>(entry, "learnValue", where);
        record.ForceGrowValue = Required<double>(entry, "ForceGrowValue", where);
        record.SaveKey = Required<std::string>(entry, "SaveKey", where);
        CheckDistinctKeys(keys, record.SaveKey, where);
        content.soldiers.push_back(std::move(record));
    }
    if (content.soldiers.size() != kSoldiers) {
        throw ContentError(std::string(kFile) + ": \"soldiers\" needs one record per adjutant kind (3)");
    }
    for (const Json& entry : List(root, "textbooks")) {
        const std::string where = Where("textbooks", content.textbooks.size());
        Textbook record;
        record.name = Required<std::string>(entry, "name", where);
        record.retention = Required<bool>(entry, "retention", where);
        // Read as a plain integer and tested before the cast, because static_cast would turn an
        // out-of-range number into a Stauts value without complaint. With eight statistics, 7
        // passes and 8 is refused.
        const int stat = Required<int>(entry, "GrowType", where);
        if (stat < 0 || stat >= kStautsCount) throw ContentError(where + ": \"GrowType\" must be a statistic 0 to 7");
        record.GrowType = static_cast<Stauts>(stat);
        record.GrowValue = Required<double>(entry, "GrowValue", where);
        record.SaveKey = Required<std::string>(entry, "SaveKey", where);
        CheckDistinctKeys(keys, record.SaveKey, where);
        content.textbooks.push_back(std::move(record));
    }
    if (content.textbooks.size() < kMinTextbooks) {
        throw ContentError(std::string(kFile) + ": \"textbooks\" needs at least 2");
    }
    return content;
}
