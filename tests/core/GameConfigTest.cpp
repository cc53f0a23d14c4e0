/*
 * Checks how GameConfig takes its values from JSON files, both the defaults that Load reads and a
 * player's file that LoadOver lays over a config already filled. Most tests put a file or a folder
 * in the fixture's temporary directory, pass its path on, and compare the resulting fields. The
 * fixture's log capture lets them also count warnings and search what was logged.
 */
#include "core/GameConfig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/GameContent.h"
#include "engine/Log.h"
#include "support/TempDir.h"

namespace {

class GameConfigTest : public ::testing::Test {
protected:
    engine::LogCapture log;
    testing_support::TempDir dir;

    // Every call reuses the same name and truncates it, so only the last text written exists. The
    // unnamed stream closes at the end of its statement, which puts the text on disk before the
    // caller reads the path.
    std::filesystem::path Write(const std::string& text) {
        const std::filesystem::path file = dir.path() / "config.json";
        std::ofstream(file, std::ios::trunc) << text;
        return file;
    }
};

TEST_F(GameConfigTest, TheGamesOwnDefaultsUseTheEmbeddedServiceAndMakeAnAccountPerInstallation) {
    const GameConfig config = GameConfig::Load(std::filesystem::path(OUTPOST_CONTENT_DIR) / "config.json");
    EXPECT_EQ(config.server, GameConfig::kEmbeddedServer);
    EXPECT_EQ(config.accountId, "");
    EXPECT_EQ(config.boards.level, "5d0c7a3e-4b1f-4e8a-9f21-6a7c1e000001");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST_F(GameConfigTest, APlayersFileChangesOnlyTheFieldsItHas) {
    GameConfig config;
    // The player's file has no such field, so this value survives only if LoadOver leaves absent
    // fields alone.
    config.adGameId = "kept";
    std::string error;
    ASSERT_TRUE(GameConfig::LoadOver(
        Write(R"({"server": "http://10.0.0.2:8650", "account": {"id": "dev", "password": "dev-password"}})"), config,
        error))
        << error;
    EXPECT_EQ(config.server, "http://10.0.0.2:8650");
    EXPECT_EQ(config.accountId, "dev");
    EXPECT_EQ(config.accountPassword, "dev-password");
    EXPECT_EQ(config.adGameId, "kept");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
    // The password must not appear in a log entry of any level, not just in warnings.
    for (const engine::LogEntry& entry : log.entries()) EXPECT_EQ(entry.text.find("dev-password"), std::string::npos);
}

TEST_F(GameConfigTest, ABadPlayersFileIsRefusedAndChangesNothing) {
    // Covers bad syntax, a root that is not an object, wrong types, an empty or absent password
    // beside an id, and 1e400, which is beyond the largest double (about 1.8e308).
    for (const char* text : {"not json", "[1, 2]", R"({"server": 8650})", R"({"account": {"id": "a", "password": 5}})",
                             R"({"account": {"id": "a", "password": ""}})", R"({"account": {"id": "a"}})",
                             R"({"server": 1e400})"}) {
        GameConfig config;
        std::string error;
        EXPECT_FALSE(GameConfig::LoadOver(Write(text), config, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(config.server, GameConfig::kEmbeddedServer) << text;
        // Some of these texts hold a valid id "a" beside a bad password, so an empty id here shows
        // that nothing was applied halfway.
        EXPECT_EQ(config.accountId, "") << text;
    }
    GameConfig config;
    std::string error;
    EXPECT_FALSE(GameConfig::LoadOver(dir.path() / "missing.json", config, error));
    std::filesystem::create_directory(dir.path() / "folder.json");
    EXPECT_FALSE(GameConfig::LoadOver(dir.path() / "folder.json", config, error));
    // The same string went through the missing-file call before, so the exact match also shows
    // that no older text is left in it.
    EXPECT_EQ(error, (dir.path() / "folder.json").string() + ": is a folder, not a file");
}

TEST_F(GameConfigTest, ADefaultsFileThatCannotBeReadIsAContentErrorAndAMissingOneIsNot) {
    EXPECT_EQ(GameConfig::Load(dir.path() / "missing.json").server, GameConfig::kEmbeddedServer);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    // A folder makes the path exist without being readable as a file, which must throw instead of
    // falling back to defaults as the missing file does.
    std::filesystem::create_directory(dir.path() / "config.json");
    EXPECT_THROW(GameConfig::Load(dir.path() / "config.json"), ContentError);
}

}  // namespace
