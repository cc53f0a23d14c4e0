#include "core/GameConfig.h"

#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/GameContent.h"
#include "core/TextFile.h"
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

bool ReadConfig(const std::filesystem::path& file, const std::string& text, Missing missing, GameConfig& config,
              std::string& error) {
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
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
    // The game would offer the service an account it can never sign in to, and wait at the
    // login forever.
    if (!read.accountId.empty() && read.accountPassword.empty()) {
        error = file.string() + ": /account/password is empty; a configured account needs its password";
        return false;
    }
    config = std::move(read);
    return true;
}

}  // namespace

GameConfig GameConfig::Load(const std::filesystem::path& file) {
    GameConfig config;
    std::string error;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        engine::Log::Warning(file.string() + " is missing; the built-in configuration is used");
        return config;
    }
    const std::optional<std::string> text = TextFile::Read(file, error);
    if (!text) throw ContentError(error);
    if (!ReadConfig(file, *text, Missing::Warn, config, error)) {
        engine::Log::Warning(error + "; the built-in configuration is used");
        return GameConfig();
    }
    return config;
}

bool GameConfig::LoadOver(const std::filesystem::path& file, GameConfig& base, std::string& error) {
    const std::optional<std::string> text = TextFile::Read(file, error);
    return text && ReadConfig(file, *text, Missing::Keep, base, error);
}

const GameConfig& GameConfig::Get() { return Current(); }
void GameConfig::Set(GameConfig config) { Current() = std::move(config); }
