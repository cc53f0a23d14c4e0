#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "core/GameStores.h"
#include "core/KeyValueStore.h"
#include "core/StoreKeys.h"
#include "support/ChildProcess.h"
#include "support/StoreIntegrity.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// times the game is killed and started again on the same data folder
constexpr int kKills = 8;
// milliseconds of play before a kill: from the shortest, a whole start-up, to the longest
constexpr int kShortestPlayMs = 150;
constexpr int kPlaySpanMs = 900;
// game seconds asked of each run: far more than it can play before it is killed
constexpr const char* kRunSeconds = "100000";
// Kill moments are drawn from this seed with the standard's minimal generator, the same on every
// machine.
constexpr unsigned kKillSeed = 20261224;

// The real game killed by SIGKILL at pseudo-random moments of its autoplay and started again each
// time on the same folder: every store opens intact, and the saved level and experience never
// go back.
TEST(KillRestartTest, KilledAutoplayKeepsSoundStoresAndNeverLosesSavedProgress) {
    testing_support::TempDir data;
    const std::string log = (data.path() / "run.log").string();
    std::minstd_rand draws(kKillSeed);
    std::int32_t lastLevel = 0;
    double lastExp = 0.0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        const int playMs = kShortestPlayMs + static_cast<int>(draws() % kPlaySpanMs);
        const pid_t game = testing_support::Spawn({OUTPOST_BINARY, "--headless", "--autoplay", "--seconds", kRunSeconds,
                                                   "--seed", std::to_string(round), "--data-dir", data.path().string()},
                                                  log);
        ASSERT_GT(game, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(playMs));
        ASSERT_EQ(kill(game, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(game, &status, 0), game);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the game ended by itself: " << testing_support::ReadFile(log);

        for (const char* name : {GameStores::kProgressFileName, GameStores::kSettingsFileName}) {
            EXPECT_EQ(testing_support::StoreIntegrity(data.path() / name), "ok") << name;
        }
        const KeyValueStore progress(data.path() / GameStores::kProgressFileName);
        EXPECT_FALSE(progress.recoveryNotice().has_value());
        const std::int32_t level = progress.GetInt(StoreKey::Level);
        const double exp = progress.GetDouble(StoreKey::Exp);
        EXPECT_GE(level, lastLevel);
        EXPECT_GE(exp, lastExp);
        lastLevel = level;
        lastExp = exp;
    }
    // The runs played: otherwise nothing above was tested.
    EXPECT_GT(lastExp, 0.0);
    for (const auto& entry : fs::directory_iterator(data.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
    }
}

}  // namespace
