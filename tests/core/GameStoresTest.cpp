/*
 * Checks the two process-wide stores behind GameStores, progress and settings, from opening and
 * switching folders to use before Open and the choice of the default folder. The stores are
 * static, so state passes from one test to the next unless it is closed. The last test runs a game
 * scene over a store whose disk is full and follows the failure from the writer to the alert text
 * shown on a frame.
 */
#include "core/GameStores.h"

#include "core/StoreKeys.h"
#include "engine/Log.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "support/GameHarness.h"
#include "support/TempDir.h"
#include "ui/SaveFileNotice.h"
#include "ui/WarningController.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

class GameStoresTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the stores are closed while their folder
    // still exists.
    void TearDown() override { GameStores::Close(); }

    testing_support::TempDir dir_;
};

TEST_F(GameStoresTest, OpenKeepsTwoSeparateFilesAndCloseSavesBoth) {
    const fs::path dataDir = dir_.path() / "outpost";
    GameStores::Open(dataDir);
    GameStores::progress().SetDouble(StoreKey::Gold, 250.0);
    GameStores::settings().SetInt(SettingKey::BGMSetting, 1);
    GameStores::Close();

    EXPECT_TRUE(fs::exists(dataDir / "progress.db"));
    EXPECT_TRUE(fs::exists(dataDir / "settings.db"));
    GameStores::Open(dataDir);
    EXPECT_EQ(GameStores::progress().GetDouble(StoreKey::Gold), 250.0);
    EXPECT_EQ(GameStores::settings().GetInt(SettingKey::BGMSetting), 1);
    // Each store is asked for the other's key, which would be found if both shared one file or one
    // map.
    EXPECT_FALSE(GameStores::settings().HasKey(StoreKey::Gold));
    EXPECT_FALSE(GameStores::progress().HasKey(SettingKey::BGMSetting));
}

TEST_F(GameStoresTest, ReopeningOnAnotherFolderSavesTheFirstStoresBeforeSwitching) {
    GameStores::Open(dir_.path() / "first");
    GameStores::progress().SetInt(StoreKey::Level, 12);
    // There is no Close before this, so Open itself must save the 12 that is read back from the
    // first folder below.
    GameStores::Open(dir_.path() / "second");
    EXPECT_FALSE(GameStores::progress().HasKey(StoreKey::Level));
    GameStores::Open(dir_.path() / "first");
    EXPECT_EQ(GameStores::progress().GetInt(StoreKey::Level), 12);
}

TEST_F(GameStoresTest, UseBeforeOpenIsLoggedAndRunsInMemory) {
    // Drops whatever an earlier test in this process may have left open, so the calls below really
    // come before an Open.
    GameStores::Close();
    engine::LogCapture capture;
    GameStores::settings().SetInt(SettingKey::FrameSetting, 2);
    EXPECT_EQ(GameStores::settings().GetInt(SettingKey::FrameSetting), 2);
    EXPECT_FALSE(GameStores::progress().persistent());
    // The stores are reached three times above, yet the error is logged once.
    EXPECT_EQ(capture.Count(engine::LogLevel::Error), 1);
}

// Sets or unsets environment variables for one test and puts the old values back.
class EnvironmentTest : public ::testing::Test {
protected:
    void TearDown() override {
        Restore("XDG_DATA_HOME", savedXdg_);
        Restore("HOME", savedHome_);
    }

    // Copies the text, because the pointer from getenv may become invalid once setenv or unsetenv
    // changes the variable. An unset variable gives nullopt, which stays distinct from an empty
    // one.
    static std::optional<std::string> Read(const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Restore(const char* name, const std::optional<std::string>& value) {
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }

    // These initializers run while the fixture is built, before the test body changes either
    // variable.
    std::optional<std::string> savedXdg_ = Read("XDG_DATA_HOME");
    std::optional<std::string> savedHome_ = Read("HOME");
};

TEST_F(EnvironmentTest, DefaultDataDirFollowsXdgDataHomeThenHome) {
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        fs::path expected;
    };
    // An empty XDG_DATA_HOME counts as unset and falls through to HOME. With neither set, the
    // result is a relative path.
    const Case cases[] = {
        {"/data/xdg", "/home/player", "/data/xdg/outpost"},
        {"", "/home/player", "/home/player/.local/share/outpost"},
        {std::nullopt, "/home/player", "/home/player/.local/share/outpost"},
        {std::nullopt, std::nullopt, "outpost"},
    };
    for (const Case& c : cases) {
        Restore("XDG_DATA_HOME", c.xdg);
        Restore("HOME", c.home);
        EXPECT_EQ(GameStores::DefaultDataDir(), c.expected) << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
    }
}

// Caps every SQLite connection opened while set at this many pages, as a full disk would.
int g_pageCap = 0;
int CapPages(sqlite3* db, char**, const void*) {
    if (g_pageCap > 0) {
        const std::string sql = "PRAGMA max_page_count = " + std::to_string(g_pageCap);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    return SQLITE_OK;
}

TEST(GameStoresNoticeTest, AFullDiskDuringPlayIsToldOnceInTheAlertPopupOnAFrame) {
    engine::LogCapture log;
    testing_support::GameHarness game;
    // SQLite takes the hook as a plain void function pointer, hence the cast; cancelling needs the
    // same pointer again.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&CapPages));
    g_pageCap = 3;
    GameStores::Open(game.dataDir());
    // The limit belongs to each connection, so those opened just above keep it while later ones
    // get none.
    g_pageCap = 0;
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&CapPages));
    WarningController& alerts = game.scene().CreateObject("alerts").AddComponent<WarningController>();
    alerts.popup = &game.scene().CreateObject("popup");
    alerts.label = &game.Label("alertText");
    game.scene().CreateObject("notices").AddComponent<SaveFileNotice>();
    game.Begin();

    // With SQLite's usual 4096-byte pages, 40,000 characters need about ten pages, well over the
    // cap of three.
    GameStores::progress().SetString(StoreKey::Nickname, std::string(40'000, 'n'));
    GameStores::progress().Save();
    // Flush waits for the writer, so the failure has already happened when the label is checked.
    EXPECT_FALSE(GameStores::Flush());
    // The writer found the disk full; the player hears of it in the next frame, not from the writer.
    EXPECT_EQ(alerts.label->text(), "");
    game.Frames(1);
    EXPECT_EQ(alerts.label->text(), "저장 공간이 부족하여 진행 상황을 저장하지 못했습니다");
    // Clearing the label makes a repeated notice visible, since it would fill the text again.
    alerts.label->SetText("");
    GameStores::progress().SetInt(StoreKey::Level, 3);
    // Save answers false at once here, because the changes of the failed commit are still waiting.
    EXPECT_FALSE(GameStores::progress().Save());
    EXPECT_FALSE(GameStores::Flush());
    game.Frames(1);
    EXPECT_EQ(alerts.label->text(), "");
    // The value is still served from memory although no commit has succeeded.
    EXPECT_EQ(GameStores::progress().GetInt(StoreKey::Level), 3);
}

}  // namespace
