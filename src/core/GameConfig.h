#pragma once
// The settings the game needs and does not fix in its rules: the advertising service's game
// identifier and placement, the store and community page links, the development account, the
// game-backend service address and the five ranking-board identifiers. They are read from
// content/config.json at start; a missing file or field keeps the built-in default and logs a
// warning naming the field. Secrets (the development account's password) are never logged.

#include <filesystem>
#include <string>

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
    std::string developmentAccountId;
    std::string developmentAccountPassword;
    std::string serverAddress = "http://127.0.0.1:8650";
    RankingBoardIds boards;

    // Reads the file; fields it lacks keep their defaults.
    static GameConfig Load(const std::filesystem::path& file);

    // The configuration of this run (defaults until Set is called).
    static const GameConfig& Get();
    static void Set(GameConfig config);
};
