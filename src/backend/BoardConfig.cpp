/*
 * Turns a JSON configuration into the list of ranking boards, stopping at the first entry that
 * breaks a rule. Load parses the file's text and hands the tree to Parse, which checks each board
 * id and passes its entry to ReadBoard for the column and score bounds. The checks throw
 * std::runtime_error with the source name in front, so the message tells which file to correct.
 */
#include "backend/BoardConfig.h"

#include "backend/RowValueCodec.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace backend {
namespace {

constexpr size_t kBoardIdLength = 36;  // characters of a UUID with its hyphens

bool IsWritableColumn(const nlohmann::json& column) {
    return column.is_string() && RowValueCodec::IsValidColumnName(column.get<std::string>()) &&
           !RowValueCodec::IsReservedColumn(column.get<std::string>());
}

// A score bound: a JSON integer within the 64-bit signed range.
int64_t ScoreBound(const nlohmann::json& entry, const char* name, const std::string& where) {
    const auto bound = entry.find(name);
    if (bound == entry.end()) throw std::runtime_error(where + " has no \"" + name + "\"");
    // The parser holds an integer above INT64_MAX as unsigned, so 9223372036854775808 fails here
    // instead of turning negative in the conversion below; 1.0 is a float and fails too.
    const bool fits = bound->is_number_integer() &&
                      (bound->is_number_unsigned() ? bound->get<uint64_t>() <= uint64_t{INT64_MAX} : true);
    if (!fits) throw std::runtime_error(where + ": \"" + name + "\" must be a 64-bit integer");
    return bound->get<int64_t>();
}

Board ReadBoard(const std::string& id, const nlohmann::json& entry, const std::string& source) {
    const std::string where = source + ": board \"" + id + "\"";
    if (entry.is_string()) {
        if (!IsWritableColumn(entry)) throw std::runtime_error(where + " must name a writable column");
        // The short form gives no bounds, so the score limits stay at Board's own defaults.
        return {id, entry.get<std::string>()};
    }
    if (!entry.is_object()) throw std::runtime_error(where + " must be a column name or an object");
    // A misspelt or extra field stops the load instead of being silently ignored.
    for (const auto& [field, value] : entry.items()) {
        if (field != "column" && field != "min" && field != "max") {
            throw std::runtime_error(where + " has the unknown field \"" + field + "\"");
        }
    }
    const auto column = entry.find("column");
    if (column == entry.end() || !IsWritableColumn(*column)) {
        throw std::runtime_error(where + " must name a writable column");
    }
    Board board{id, column->get<std::string>(), ScoreBound(entry, "min", where), ScoreBound(entry, "max", where)};
    if (board.minScore > board.maxScore) throw std::runtime_error(where + ": \"min\" is above \"max\"");
    return board;
}

}  // namespace

bool BoardConfig::IsValidBoardId(std::string_view id) {
    if (id.size() != kBoardIdLength) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at offsets 8, 13, 18 and 23.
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
    // An empty object yields no boards, and an id written twice in the file arrives here once,
    // with its last entry.
    for (const auto& [id, entry] : config["boards"].items()) {
        if (!IsValidBoardId(id))
            throw std::runtime_error(source + ": board id \"" + id + "\" is not a lower-case UUID");
        boards.push_back(ReadBoard(id, entry, source));
    }
    return boards;
}

std::vector<Board> BoardConfig::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, bad or empty text gives a discarded value, which lets the error below
    // name the file.
    const nlohmann::json config = nlohmann::json::parse(text.str(), nullptr, false);
    if (config.is_discarded()) throw std::runtime_error(file.string() + ": not valid JSON");
    return Parse(config, file.string());
}

}  // namespace backend
