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

// A player who has just reached level 50 (3,408,823 experience), both modes open to him, with
// the gold of a few hours' play still to spend, three maps and `entriesUsed` of the day's
// defences used on `day` (the game's "yyyy-mm-dd hh:mm:ss" text).
void PrepareLevelFifty(const std::filesystem::path& data, int entriesUsed = 0, const std::string& day = "") {
    GameStores::Open(data);
    KeyValueStore& progress = GameStores::progress();
    progress.SetDouble(StoreKey::Exp, 3408823.0);
    progress.SetDouble(StoreKey::Gold, 20000000.0);
    progress.SetDouble(StoreKey::BossMap, 3.0);
    if (!day.empty()) {
        progress.SetInt(StoreKey::BaseDefenseCount, entriesUsed);
        progress.SetString(StoreKey::BaseDefenseTIme, day);
    }
    GameStores::Close();
}

TEST(AutoplayTest, AtLevelFiftyHePlaysBothModesAndComesBackToTheStages) {
    testing_support::TempDir data;
    PrepareLevelFifty(data.path());
    int status = -1;
    const nlohmann::json run = RunOutpost(
        "--headless --autoplay --seconds 1200 --seed 1 --summary json --data-dir " + data.path().string() + kClock,
        status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(run.is_discarded());

    // The day's three defences, the first wave held; the iron bought both researches.
    EXPECT_EQ(run["baseDefenseCount"].get<int>(), 3);
    EXPECT_GE(run["bestBaseDefense"].get<int>(), 1);
    EXPECT_GE(run["turretDamage"].get<int>(), 1);
    EXPECT_GE(run["turretSpeed"].get<int>(), 1);
    // His maps paid an unknown-area mission, and he won it.
    EXPECT_GE(run["bestUnknownStage"].get<int>(), 1);
    EXPECT_LT(run["currencies"]["BossMap"].get<double>(), 3.0);
    // Then the normal stages again: their kills count, and he got past their first boss.
    EXPECT_GT(run["kills"].get<int>(), 0);
    EXPECT_GE(run["bestStage"].get<int>(), 1);
    EXPECT_EQ(run["level"].get<int>(), 50);
}

TEST(AutoplayTest, TheDaysDefencesComeBackOnTheNextServerDay) {
    testing_support::TempDir data;
    PrepareLevelFifty(data.path(), 3, "2026-12-24 00:00:00");
    const std::string folder = " --seed 1 --summary json --data-dir " + data.path().string();
    int status = -1;
    // Late on the 24th in the server's zone (UTC+9) the day's three are used up: he fights the
    // stages and never enters.
    const nlohmann::json evening =
        RunOutpost("--headless --autoplay --seconds 300" + folder + " --clock 2026-12-24T23:50:00+09:00", status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(evening.is_discarded());
    EXPECT_EQ(evening["baseDefenseCount"].get<int>(), 3);
    EXPECT_EQ(evening["bestBaseDefense"].get<int>(), 0);
    EXPECT_GT(evening["kills"].get<int>(), 0);

    // A run across midnight: at his first visit to the window on the 25th the entries start
    // anew, and he defends.
    const nlohmann::json night =
        RunOutpost("--headless --autoplay --seconds 900" + folder + " --clock 2026-12-24T23:58:00+09:00", status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(night.is_discarded());
    EXPECT_EQ(night["clock"], "2026-12-25T00:13:00+09:00");
    EXPECT_GE(night["bestBaseDefense"].get<int>(), 1);
    EXPECT_GE(night["baseDefenseCount"].get<int>(), 1);
    GameStores::Open(data.path());
    EXPECT_EQ(GameStores::progress().GetString(StoreKey::BaseDefenseTIme), "2026-12-25 00:00:00");
    GameStores::Close();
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
