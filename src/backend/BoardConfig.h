#pragma once
// Reads the board definitions from the service's configuration file: a JSON object
// {"boards": {"<board id>": {"column": "<ranked column>", "min": <least score>, "max":
// <greatest score>}, ...}}. A board id is a UUID in lower-case hexadecimal (8-4-4-4-12 digits);
// the column is a column of "character" that the client writes with integer values, and the
// range is the scores the board takes (the game reads a board's scores with that width). The
// older form {"<board id>": "<ranked column>"} still reads, with the 32-bit range the game
// always read such boards with. Loading is strict: the service must not start with a board it
// cannot rank, so any fault throws with the file and the entry named.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace backend {

struct Board {
    // The range of a board written as a bare column name.
    static constexpr int64_t kDefaultMinScore = std::numeric_limits<int32_t>::min();
    static constexpr int64_t kDefaultMaxScore = std::numeric_limits<int32_t>::max();

    std::string id;
    std::string column;
    int64_t minScore = kDefaultMinScore;
    int64_t maxScore = kDefaultMaxScore;

    bool operator==(const Board&) const = default;
};

class BoardConfig {
public:
    static std::vector<Board> Load(const std::filesystem::path& file);
    // `source` names the origin in error messages.
    static std::vector<Board> Parse(const nlohmann::json& config, const std::string& source);
    static bool IsValidBoardId(std::string_view id);
};

}  // namespace backend
