#pragma once
// Reads the board definitions from the service's configuration file: a JSON object
// {"boards": {"<board id>": "<ranked column>", ...}}. A board id is a UUID in lower-case
// hexadecimal (8-4-4-4-12 digits); the column is a column of "character" that the client writes
// with integer values. Loading is strict: the service must not start with a board it cannot
// rank, so any fault throws with the file and the entry named.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace backend {

struct Board {
    std::string id;
    std::string column;
};

class BoardConfig {
public:
    static std::vector<Board> Load(const std::filesystem::path& file);
    // `source` names the origin in error messages.
    static std::vector<Board> Parse(const nlohmann::json& config, const std::string& source);
    static bool IsValidBoardId(std::string_view id);
};

}  // namespace backend
