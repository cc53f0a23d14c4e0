#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "core/GameStores.h"
#include "core/StoreKeys.h"
#include "support/TempDir.h"

namespace {

// Stage 1 pays these per kill (gold, experience), a boss eight and thirty times as much gold
// and experience.
constexpr double kZombieGold = 20.0;
constexpr double kBossGold = 160.0;
constexpr double kZombieExp = 1.0;
constexpr double kBossExp = 30.0;

nlohmann::json RunOutpost(const std::string& arguments, int& status) {
    const std::string command = std::string(OUTPOST_BINARY) + " " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    if (pipe != nullptr) {
        std::array<char, 4096> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) out += buffer.data();
        const int raw = ::pclose(pipe);
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    return nlohmann::json::parse(out, nullptr, false);
}

TEST(AutoplayTest, TenMinutesOfBattleCreditExactlyWhatTheKillsPay) {
    testing_support::TempDir data;
    int status = -1;
    const nlohmann::json summary =
        RunOutpost("--headless --autoplay --seconds 600 --seed 1 --summary json --data-dir " + data.path().string(),
                   status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(summary.is_discarded());
    const double kills = summary["kills"].get<double>();
    const double bossKills = summary["bossKills"].get<double>();
    EXPECT_GT(kills, 20);
    EXPECT_GT(bossKills, 0);
    EXPECT_TRUE(summary.contains("deaths"));

    // The bot stays at stage 1, so every kill paid the stage-1 amounts; the drops are blood and
    // force only.
    EXPECT_EQ(summary["currencies"]["Gold"].get<double>(), kills * kZombieGold + bossKills * kBossGold);
    EXPECT_EQ(summary["exp"].get<double>(), kills * kZombieExp + bossKills * kBossExp);

    GameStores::Open(data.path());
    KeyValueStore& progress = GameStores::progress();
    EXPECT_EQ(progress.GetDouble(StoreKey::Gold), summary["currencies"]["Gold"].get<double>());
    EXPECT_EQ(progress.GetDouble(StoreKey::Exp), summary["exp"].get<double>());
    EXPECT_EQ(progress.GetDouble(StoreKey::Blood), summary["currencies"]["Blood"].get<double>());
    EXPECT_EQ(progress.GetDouble(StoreKey::Force), summary["currencies"]["Force"].get<double>());
    EXPECT_EQ(progress.GetInt(StoreKey::ZombieCount), kills);
    EXPECT_EQ(progress.GetInt(StoreKey::BossCount), bossKills);
    EXPECT_EQ(progress.GetInt(StoreKey::BestStage), bossKills > 0 ? 1 : 0);
    EXPECT_EQ(progress.GetDouble(StoreKey::BestTakeGold), kZombieGold);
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
