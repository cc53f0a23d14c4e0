#pragma once
// The settings the game needs and does not fix in its rules: the advertising service's game
// identifier and placement, the store and community page links, the account the desktop signs
// in with, the game-backend service ("embedded" for the service inside the game, or the address
// of a running one) and the five ranking-board identifiers. content/config.json gives the
// defaults, where a missing field logs a warning naming it; a configuration file of the player's
// own (--config) is read over them and only changes the fields it has. Secrets (the account's
// password) are never logged.

#include <filesystem>
#include <string>
#include <string_view>

struct RankingBoardIds {
    std::string level = "5d0c7a3e-4b1f-4e8a-9f21-6a7c1e000001";
    std::string area = "5d0c7a3e-4b1f-4e8a-9f21-6a7c1e000002";
    std::string unknownArea = "5d0c7a3e-4b1f-4e8a-9f21-6a7c1e000003";
    std::string textbooks = "5d0c7a3e-4b1f-4e8a-9f21-6a7c1e000004";
    std::string baseDefence = "5d0c7a3e-4b1f-4e8a-9f21-6a7c1e000005";
};

struct GameConfig {
    std::string adGameId = "3519420";
    std::string rewardedPlacement = "rewardedVideo";
    std::string storePageUrl;
    std::string communityPageUrl;
    // The password account of platforms without a sign-in for games; none configured (empty id)
    // lets the game make one for the installation.
    std::string accountId;
    std::string accountPassword;
    std::string server = std::string(kEmbeddedServer);
    RankingBoardIds boards;

    // The value of `server` that runs the service inside the game, on a file in the data folder.
    static constexpr std::string_view kEmbeddedServer = "embedded";

    // Reads the defaults file; fields it lacks keep the built-in values, each with a warning, and
    // a missing or malformed file gives the built-in configuration with a warning. A file that is
    // there but cannot be read (a folder in its place, an I/O error) is a ContentError.
    static GameConfig Load(const std::filesystem::path& file);
    // Reads a configuration over `base`; fields it lacks keep their values in silence. False,
    // with `error` naming the file and saying why, when the file cannot be read or is not a JSON
    // object, a field it has is of the wrong type, or an account is left without a password.
    static bool LoadOver(const std::filesystem::path& file, GameConfig& base, std::string& error);

    // The configuration of this run (defaults until Set is called).
    static const GameConfig& Get();
    static void Set(GameConfig config);
};
