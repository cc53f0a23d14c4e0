#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "core/GameStores.h"
#include "core/StoreKeys.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

nlohmann::json RunOutpost(const std::string& arguments, int& status) {
    const testing_support::ProgramOutput run = testing_support::RunProgram(OUTPOST_BINARY, arguments);
    status = run.status;
    return nlohmann::json::parse(run.out, nullptr, false);
}

// What a run leaves in its data folder agrees with its summary, and the stat points add up.
void ExpectStoreMatches(const std::filesystem::path& data, const nlohmann::json& summary) {
    GameStores::Open(data);
    KeyValueStore& progress = GameStores::progress();
    EXPECT_EQ(progress.GetDouble(StoreKey::Gold), summary["currencies"]["Gold"].get<double>());
    EXPECT_EQ(progress.GetDouble(StoreKey::Blood), summary["currencies"]["Blood"].get<double>());
    EXPECT_EQ(progress.GetDouble(StoreKey::Force), summary["currencies"]["Force"].get<double>());
    EXPECT_EQ(progress.GetDouble(StoreKey::Exp), summary["exp"].get<double>());
    EXPECT_EQ(progress.GetInt(StoreKey::ZombieCount), summary["kills"].get<int>());
    EXPECT_EQ(progress.GetInt(StoreKey::BossCount), summary["bossKills"].get<int>());
    EXPECT_EQ(progress.GetInt(StoreKey::BestStage), summary["bestStage"].get<int>());
    EXPECT_EQ(progress.GetInt(StoreKey::Level), summary["level"].get<int>());
    const int level = summary["level"].get<int>();
    const int spent = progress.GetInt(StoreKey::Shooting) + progress.GetInt(StoreKey::Fighting) +
                      progress.GetInt(StoreKey::Concentration);
    EXPECT_EQ(spent + progress.GetInt(StoreKey::StatPoint), 3 * level + progress.GetInt(StoreKey::GaneshaBlessing) - 3);
    EXPECT_EQ(progress.GetInt(StoreKey::StatPoint), summary["statPoints"].get<int>());
    GameStores::Close();
}

// The bot's runs keep their own clock, so what the device's time gates (the shop's waits) follows
// the game's time and not how fast the machine plays it.
const std::string kClock = " --clock 2026-12-22T21:00:00+09:00";

TEST(AutoplayTest, AnHourOfPlayGrowsFurtherThanTenMinutes) {
    testing_support::TempDir shortData;
    testing_support::TempDir longData;
    int status = -1;
    const nlohmann::json tenMinutes = RunOutpost(
        "--headless --autoplay --seconds 600 --seed 1 --summary json --data-dir " + shortData.path().string() + kClock,
        status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(tenMinutes.is_discarded());
    const nlohmann::json hour = RunOutpost(
        "--headless --autoplay --seconds 3600 --seed 1 --summary json --data-dir " + longData.path().string() + kClock,
        status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(hour.is_discarded());

    EXPECT_GT(tenMinutes["kills"].get<int>(), 20);
    EXPECT_GT(hour["level"].get<int>(), tenMinutes["level"].get<int>());
    EXPECT_GT(hour["bestStage"].get<int>(), tenMinutes["bestStage"].get<int>());
    EXPECT_GT(hour["statistics"]["데미지"].get<double>(), tenMinutes["statistics"]["데미지"].get<double>());
    ExpectStoreMatches(shortData.path(), tenMinutes);
    ExpectStoreMatches(longData.path(), hour);
}

TEST(AutoplayTest, TwoRunsOnOneDataFolderContinueOneGame) {
    testing_support::TempDir data;
    const std::string folder = " --summary json --data-dir " + data.path().string();
    int status = -1;
    const nlohmann::json first = RunOutpost("--headless --autoplay --seconds 600 --seed 1" + folder + kClock, status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(first.is_discarded());

    // The next start begins where the last one stopped (once the login has signed in again).
    const nlohmann::json start =
        RunOutpost("--headless --seconds 2" + folder + " --clock 2026-12-22T22:00:00+09:00", status);
    ASSERT_EQ(status, 0);
    for (const char* field : {"exp", "level", "stage", "bestStage", "statPoints", "currencies", "statistics"}) {
        EXPECT_EQ(start[field], first[field]) << field;
    }

    const nlohmann::json second = RunOutpost(
        "--headless --autoplay --seconds 600 --seed 2" + folder + " --clock 2026-12-22T23:00:00+09:00", status);
    ASSERT_EQ(status, 0);
    EXPECT_GT(second["exp"].get<double>(), first["exp"].get<double>());
    EXPECT_GE(second["level"].get<int>(), first["level"].get<int>());
    EXPECT_GE(second["bestStage"].get<int>(), first["bestStage"].get<int>());
}

TEST(AutoplayTest, WithoutTheBotTheGameIdlesAtTheBase) {
    testing_support::TempDir data;
    int status = -1;
    const nlohmann::json summary =
        RunOutpost("--headless --seconds 20 --summary json --data-dir " + data.path().string(), status);
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(summary.contains("kills"));
    EXPECT_EQ(summary["currencies"]["Gold"].get<double>(), 0.0);
    EXPECT_EQ(summary["exp"].get<double>(), 0.0);
}

}  // namespace
