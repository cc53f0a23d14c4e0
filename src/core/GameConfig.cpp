#include "core/GameConfig.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace {

GameConfig& Current() {
    static GameConfig config;
    return config;
}

// Where each field lives in a configuration file.
struct Field {
    const char* pointer;
    std::string GameConfig::*text;
};

// Every text field with its JSON pointer; the boards are read through their own table.
constexpr Field kFields[] = {
    {"/advertising/gameId", &GameConfig::adGameId},
    {"/advertising/rewardedPlacement", &GameConfig::rewardedPlacement},
    {"/links/storePage", &GameConfig::storePageUrl},
    {"/links/communityPage", &GameConfig::communityPageUrl},
    {"/account/id", &GameConfig::accountId},
    {"/account/password", &GameConfig::accountPassword},
    {"/server", &GameConfig::server},
};

struct BoardField {
    const char* pointer;
    std::string RankingBoardIds::*board;
};

constexpr BoardField kBoardFields[] = {
    {"/rankingBoards/level", &RankingBoardIds::level},
    {"/rankingBoards/area", &RankingBoardIds::area},
    {"/rankingBoards/unknownArea", &RankingBoardIds::unknownArea},
    {"/rankingBoards/textbooks", &RankingBoardIds::textbooks},
    {"/rankingBoards/baseDefence", &RankingBoardIds::baseDefence},
};

enum class Missing { Warn, Keep };

// Copies the text at `pointer` into `out` when it is there and is text. A field of another type
// is an error; a missing one warns or keeps the value in silence.
bool ReadText(const nlohmann::json& root, const char* pointer, const std::filesystem::path& file, Missing missing,
              std::string& out, std::string& error) {
    const nlohmann::json::json_pointer at(pointer);
    if (!root.contains(at)) {
        if (missing == Missing::Warn) engine::Log::Warning(file.string() + ": no " + pointer + "; the default is used");
        return true;
    }
    const nlohmann::json& value = root.at(at);
    if (!value.is_string()) {
        error = file.string() + ": " + pointer + " is not text";
        return false;
    }
    out = value.get<std::string>();
    return true;
}

bool ReadFile(const std::filesystem::path& file, Missing missing, GameConfig& config, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    const nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = file.string() + " is not a JSON object";
        return false;
    }
    GameConfig read = config;
    for (const Field& field : kFields) {
        if (!ReadText(root, field.pointer, file, missing, read.*field.text, error)) return false;
    }
    for (const BoardField& field : kBoardFields) {
        if (!ReadText(root, field.pointer, file, missing, read.boards.*field.board, error)) return false;
    }
    config = std::move(read);
    return true;
}

}  // namespace

GameConfig GameConfig::Load(const std::filesystem::path& file) {
    GameConfig config;
    std::string error;
    if (!ReadFile(file, Missing::Warn, config, error)) {
        engine::Log::Warning(error + "; the built-in configuration is used");
        return GameConfig();
    }
    return config;
}

bool GameConfig::LoadOver(const std::filesystem::path& file, GameConfig& base, std::string& error) {
    return ReadFile(file, Missing::Keep, base, error);
}

const GameConfig& GameConfig::Get() { return Current(); }
void GameConfig::Set(GameConfig config) { Current() = std::move(config); }
