/*
 * Reads the cloud-save list from JSON into SaveElement values and gives up on the whole list at
 * the first broken rule. Load checks each entry while reading it, and only after the last one
 * checks the ranking columns, because a missing column can't be noticed from a single entry. A
 * failed load throws, so the caller never gets a partial list.
 */
#include "scenes/CloudSaveContent.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "core/GameContent.h"
#include "core/StoreKeys.h"

namespace {

constexpr const char* kFile = "cloudsave.json";

// The columns the five ranking boards rank.
constexpr std::array<const char*, 5> kBoardColumns{StoreKey::Exp, StoreKey::BestStage, StoreKey::BestUnknownStage,
                                                   StoreKey::TextbookCount, StoreKey::BestBaseDefense};

// The match is exact, case included: "int" is refused just like an unknown word. `where` only
// serves the error message.
Data_Type ReadType(const std::string& text, const std::string& where) {
    if (text == "Int") return Data_Type::Int;
    if (text == "String") return Data_Type::String;
    if (text == "Long") return Data_Type::Long;
    if (text == "Double") return Data_Type::Double;
    throw ContentError(where + ": \"type\" must be Int, String, Long or Double, not \"" + text + "\"");
}

}  // namespace

std::vector<SaveElement> CloudSaveContent::Load() {
    const nlohmann::json root = GameContent::LoadJson(kFile);
    std::vector<SaveElement> elements;
    std::set<std::string> keys;
    for (const nlohmann::json& entry : GameContent::RequiredList(root, "saveElements", kFile)) {
        // Every entry read so far has been pushed, so the size is the index of the current one;
        // skipping an entry without throwing would make later messages point to the wrong place.
        const std::string where = std::string(kFile) + ": saveElements[" + std::to_string(elements.size()) + "]";
        SaveElement element;
        element.name = GameContent::Required<std::string>(entry, "name", where);
        element.type = ReadType(GameContent::Required<std::string>(entry, "type", where), where);
        element.isRankingData = GameContent::Required<bool>(entry, "isRankingData", where);
        element.saveKey = GameContent::Required<std::string>(entry, "saveKey", where);
        if (element.saveKey.empty()) throw ContentError(where + ": \"saveKey\" is empty");
        // insert reports false in `second` when the key is already in the set, so one call both
        // tests and records it.
        if (!keys.insert(element.saveKey).second) {
            throw ContentError(where + ": \"saveKey\" \"" + element.saveKey + "\" is listed twice");
        }
        elements.push_back(std::move(element));
    }
    for (const char* column : kBoardColumns) {
        const auto found = std::find_if(elements.begin(), elements.end(),
                                        [column](const SaveElement& element) { return element.saveKey == column; });
        // The end test must come first, as the other two read through the iterator. String is the
        // only type refused here, which leaves Int, Long and Double for a ranking column.
        if (found == elements.end() || !found->isRankingData || found->type == Data_Type::String) {
            throw ContentError(std::string(kFile) + ": the board column \"" + column +
                               "\" must be listed as a ranking key of a number type");
        }
    }
    return elements;
}
