#include "core/GameConfig.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace {

GameConfig& Current() {
    static GameConfig config;
    return config;
}

// Copies the text at `path` (a JSON pointer) into `out` when it is there and is text.
void ReadText(const nlohmann::json& root, const char* path, const std::filesystem::path& file, std::string& out) {
    const nlohmann::json::json_pointer pointer(path);
    if (!root.contains(pointer)) {
        engine::Log::Warning(file.string() + ": no " + path + "; the default is used");
        return;
    }
    const nlohmann::json& value = root.at(pointer);
    if (!value.is_string()) {
        engine::Log::Warning(file.string() + ": " + path + " is not text; the default is used");
        return;
    }
    out = value.get<std::string>();
}

}  // namespace

GameConfig GameConfig::Load(const std::filesystem::path& file) {
    GameConfig config;
    std::ifstream in(file);
    if (!in) {
        engine::Log::Warning("cannot read " + file.string() + "; the built-in configuration is used");
        return config;
    }
    const nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        engine::Log::Warning(file.string() + " is not a JSON object; the built-in configuration is used");
        return config;
    }
    ReadText(root, "/advertising/gameId", file, config.adGameId);
    ReadText(root, "/advertising/rewardedPlacement", file, config.rewardedPlacement);
    ReadText(root, "/links/storePage", file, config.storePageUrl);
    ReadText(root, "/links/communityPage", file, config.communityPageUrl);
    ReadText(root, "/developmentAccount/id", file, config.developmentAccountId);
    ReadText(root, "/developmentAccount/password", file, config.developmentAccountPassword);
    ReadText(root, "/server/address", file, config.serverAddress);
    ReadText(root, "/rankingBoards/level", file, config.boards.level);
    ReadText(root, "/rankingBoards/area", file, config.boards.area);
    ReadText(root, "/rankingBoards/unknownArea", file, config.boards.unknownArea);
    ReadText(root, "/rankingBoards/textbooks", file, config.boards.textbooks);
    ReadText(root, "/rankingBoards/baseDefence", file, config.boards.baseDefence);
    return config;
}

const GameConfig& GameConfig::Get() { return Current(); }
void GameConfig::Set(GameConfig config) { Current() = std::move(config); }
