#include "core/ExpDB.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "core/CSVReader.h"
#include "core/GameContent.h"
#include "engine/Scene.h"

namespace {

constexpr const char kThresholdColumn[] = "필요 경험치";

// Doubles of smaller magnitude (2^63) truncate to a 64-bit integer.
constexpr double kInt64Limit = 9223372036854775808.0;

}  // namespace

ExpDB& ExpDB::instance() { return engine::Scene::Current().Instance<ExpDB>(); }

void ExpDB::Awake() {
    const std::vector<CsvRow> rows = CSVReader::Read(expDB);
    const std::string where = (GameContent::Directory() / (expDB + ".csv")).string();
    expList.clear();
    expList.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Named only for an error, so a sound table builds no text.
        const auto rowName = [&where, i] { return where + ": data row " + std::to_string(i + 1); };
        const auto cell = rows[i].find(kThresholdColumn);
        if (cell == rows[i].end()) throw ContentError(rowName() + " has no column \"" + kThresholdColumn + "\"");
        // The value goes through its text, so a number too large for a 32-bit integer keeps
        // only the seven digits that the reader's 32-bit float shows.
        const std::string text = CSVReader::ToText(cell->second);
        double value = 0.0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || !(std::fabs(value) < kInt64Limit)) {
            throw ContentError(rowName() + ": \"" + text + "\" is not an experience amount");
        }
        const std::int64_t threshold = static_cast<std::int64_t>(std::trunc(value));
        // A falling threshold would let a level be reached before the one below it.
        if (!expList.empty() && threshold < expList.back()) {
            throw ContentError(rowName() + ": " + std::to_string(threshold) + " is below the row before it (" +
                               std::to_string(expList.back()) + "); the table must not fall");
        }
        expList.push_back(threshold);
    }
    // Without a row there is no level to reach, and the player would stay at level 1 for good.
    if (expList.empty()) throw ContentError(where + ": the table has no rows");
}
