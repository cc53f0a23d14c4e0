#include "backend/BoardConfig.h"

#include "backend/RowValueCodec.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace backend {
namespace {

constexpr size_t kBoardIdLength = 36;  // characters of a UUID with its hyphens

}  // namespace

bool BoardConfig::IsValidBoardId(std::string_view id) {
    if (id.size() != kBoardIdLength) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::vector<Board> BoardConfig::Parse(const nlohmann::json& config, const std::string& source) {
    if (!config.is_object() || !config.contains("boards") || !config["boards"].is_object()) {
        throw std::runtime_error(source + ": expected an object with the object \"boards\"");
    }
    std::vector<Board> boards;
    for (const auto& [id, column] : config["boards"].items()) {
        if (!IsValidBoardId(id))
            throw std::runtime_error(source + ": board id \"" + id + "\" is not a lower-case UUID");
        if (!column.is_string() || !RowValueCodec::IsValidColumnName(column.get<std::string>()) ||
            RowValueCodec::IsReservedColumn(column.get<std::string>())) {
            throw std::runtime_error(source + ": board \"" + id + "\" must name a writable column");
        }
        boards.push_back({id, column.get<std::string>()});
    }
    return boards;
}

std::vector<Board> BoardConfig::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json config = nlohmann::json::parse(text.str(), nullptr, false);
    if (config.is_discarded()) throw std::runtime_error(file.string() + ": not valid JSON");
    return Parse(config, file.string());
}

}  // namespace backend
