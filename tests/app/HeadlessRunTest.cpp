/*
 * Covers runs without a window at two levels. Some tests build the main scene in this process and
 * step it with HeadlessRunner, which gives access to managers and popups; others start the real
 * program and read its status, JSON summary and error stream. Game time comes from counted frames
 * and not from the wall clock, so a minute of play, or a passage over midnight, gives exact
 * results.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "app/HeadlessRunner.h"
#include "backend/PasswordHasher.h"
#include "core/CurrencyManager.h"
#include "core/GameContent.h"
#include "core/StoreKeys.h"
#include "engine/SteppedClock.h"
#include "scenes/MainScene.h"
#include "server/EmbeddedGameServer.h"
#include "server/ServerTimeManager.h"
#include "support/ChildProcess.h"
#include "support/GameHarness.h"
#include "support/TempDir.h"
#include "ui/WarningController.h"

namespace {

using testing_support::GameHarness;

using ProcessResult = testing_support::ProgramOutput;

ProcessResult RunOutpost(const std::string& arguments) { return testing_support::RunProgram(OUTPOST_BINARY, arguments); }

TEST(HeadlessRunTest, RunsTheMainSceneForTheAskedFramesAndSeconds) {
    GameHarness game;
    // Stored before the scene is built and begun, so the gold label shows it from the start: 1500
    // is written as 1.50 with the letter A for thousands.
    game.progress().SetDouble(StoreKey::Gold, 1500);
    MainScene::Build(game.scene());
    game.Begin();
    EXPECT_EQ(CurrencyManager::instance().t_Golds.front()->text(), "1.50A");

    std::atomic<bool> stop{false};
    HeadlessRunner byFrames(game.runtime());
    // The two limits are a frame count and a number of seconds; an empty one is switched off.
    byFrames.Run(90, std::nullopt, stop);
    EXPECT_EQ(byFrames.framesRun(), 90);

    // A second runner on the same runtime counts from zero, so the 90 frames before it do not
    // appear. Two seconds at 60 frames each give 120.
    HeadlessRunner bySeconds(game.runtime());
    bySeconds.Run(std::nullopt, 2.0, stop);
    EXPECT_EQ(bySeconds.framesRun(), 120);
    // The time is a sum of many frame steps of 1/60, which has no exact binary form, hence the
    // tolerance.
    EXPECT_NEAR(bySeconds.secondsRun(), 2.0, 1e-4);

    const nlohmann::json summary = bySeconds.Summary();
    EXPECT_EQ(summary["frames"], 120);
    EXPECT_EQ(summary["currencies"]["Gold"], 1500.0);
    EXPECT_EQ(summary["currencies"].size(), 8u);
    EXPECT_EQ(summary["stage"], 0);
}

TEST(HeadlessRunTest, ProgramPrintsItsSummaryAndRefusesBadOptions) {
    testing_support::TempDir data;
    const ProcessResult run =
        RunOutpost("--headless --frames 90 --summary json --seed 3 --data-dir " + data.path().string());
    ASSERT_EQ(run.status, 0) << run.out;
    const nlohmann::json summary = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(summary.is_discarded()) << run.out;
    EXPECT_EQ(summary["frames"], 90);
    EXPECT_EQ(summary["seed"], 3);
    EXPECT_EQ(summary["scene"], "MainScene");  // the login took less than 1.5 s of game time
    EXPECT_TRUE(summary["currencies"].contains("Cristal"));
    EXPECT_TRUE(std::filesystem::exists(data.path() / "progress.db"));

    EXPECT_EQ(RunOutpost("--help").status, 0);
    EXPECT_NE(RunOutpost("--help").out.find("--seconds"), std::string::npos);
    EXPECT_EQ(RunOutpost("--frames lots").status, 2);
    EXPECT_EQ(RunOutpost("--no-such-option").status, 2);
    const ProcessResult badClock = RunOutpost("--headless --frames 1 --clock 2026-12-24T23:59:00");
    // The time has no offset and is refused as a bad option. The message must name the option, so
    // the player knows which one to correct.
    EXPECT_EQ(badClock.status, 2);
    EXPECT_NE(badClock.err.find("--clock"), std::string::npos) << badClock.err;
}

TEST(HeadlessRunTest, AHeadlessRunLoadsNeitherTheWindowNorTheSoundNorTheNetworkLibraries) {
    // The dynamic loader names every library it loads on the error stream.
    testing_support::TempDir data;
    const ProcessResult run = testing_support::RunProgram(
        std::string("env LD_DEBUG=libs ") + OUTPOST_BINARY,
        "--headless --autoplay --frames 90 --seed 3 --data-dir " + data.path().string());
    ASSERT_EQ(run.status, 0) << run.err;
    // Without this check the test could pass for the wrong reason: if the loader printed nothing,
    // the names below would be missing as well.
    ASSERT_NE(run.err.find("libstdc++"), std::string::npos) << "the loader named no library";
    for (const char* library : {"libSDL2", "libGL", "libEGL", "outpost-frontend", "outpost-http", "libpq"}) {
        EXPECT_EQ(run.err.find(library), std::string::npos) << library << " was loaded";
    }
}

TEST(HeadlessRunTest, ProgramWithoutASeedReportsTheOneItDrewAndRunsItsOwnClock) {
    testing_support::TempDir data;
    const ProcessResult run = RunOutpost("--headless --seconds 60 --summary json --clock 2026-12-24T23:59:30+09:00 "
                                         "--data-dir " + data.path().string());
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json summary = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(summary.is_discarded()) << run.out;
    // No --seed was given, so the program drew one. It has to appear in the summary and on the
    // error stream with the same value, so that the run can be repeated.
    EXPECT_TRUE(summary["seed"].is_number_unsigned());
    EXPECT_NE(run.err.find("random seed " + std::to_string(summary["seed"].get<std::uint64_t>())),
              std::string::npos) << run.err;
    // 23:59:30 plus the 60 seconds played is 00:00:30 on the next day, still at the offset given
    // on the command line.
    EXPECT_EQ(summary["clock"], "2026-12-25T00:00:30+09:00");
    EXPECT_EQ(summary["scene"], "MainScene");  // the embedded service signed in on the run's clock
}

TEST(HeadlessRunTest, ARunsOwnClockCarriesTheEmbeddedServiceIntoTheNextServerDay) {
    using namespace std::chrono;
    using namespace std::chrono_literals;
    GameHarness game;
    // 23:59:30 in UTC+9, the server's zone, is 14:59:30 UTC.
    engine::SteppedClock clock(sys_days(2026y / 12 / 24) + 14h + 59min + 30s, 9h);
    // Connects the device to the clock before the service and the scene exist, so what they read
    // at the start is already the run's time. The service gets the same clock through its
    // callback, which holds a reference, so the clock must outlive it.
    clock.Drive(game.runtime().device());
    EmbeddedGameServer service(game.runtime(), game.dataDir() / "service.sqlite",
                               std::filesystem::path(OUTPOST_CONTENT_DIR) / "backend-boards.json",
                               backend::PasswordLimits::Minimum(),
                               [&clock] { return clock.UtcNow().time_since_epoch().count(); });
    MainScene::Build(game.scene(), &service);
    game.Begin();
    ServerTimeManager& serverTime = ServerTimeManager::instance();
    EXPECT_EQ(serverTime.GetServerTimeToday(), (LocalDateTime{2026, 12, 24, 0, 0, 0}));

    HeadlessRunner runner(game.runtime());
    runner.SetClient(&service);
    runner.SetClock(&clock);
    std::atomic<bool> stop{false};
    // 23:59:30 plus 29.5 seconds is 23:59:59.5, shown as 23:59:59 because the fraction is dropped.
    // The day must not have changed yet.
    runner.Run(std::nullopt, 29.5, stop);
    EXPECT_EQ(serverTime.GetServerTimeNow(), (LocalDateTime{2026, 12, 24, 23, 59, 59}));
    EXPECT_EQ(serverTime.GetServerTimeToday(), (LocalDateTime{2026, 12, 24, 0, 0, 0}));

    // Another 30.5 seconds make 60 in total, which is 00:00:30 on the 25th. Server time, device
    // time and the summary must agree on it, and the server day moves on without a restart.
    runner.Run(std::nullopt, 30.5, stop);
    EXPECT_EQ(serverTime.GetServerTimeNow(), (LocalDateTime{2026, 12, 25, 0, 0, 30}));
    EXPECT_EQ(serverTime.GetServerTimeToday(), (LocalDateTime{2026, 12, 25, 0, 0, 0}));
    EXPECT_EQ(game.runtime().device().LocalNow(), local_days(2026y / 12 / 25) + 30s);
    EXPECT_EQ(runner.Summary()["clock"], "2026-12-25T00:00:30+09:00");
}

TEST(HeadlessRunTest, DamagedSaveFileIsKeptAsideAndThePlayerIsTold) {
    testing_support::TempDir data;
    {
        std::FILE* file = std::fopen((data.path() / "progress.db").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const std::string garbage(4096, 'x');
        std::fwrite(garbage.data(), 1, garbage.size(), file);
        std::fclose(file);
    }
    // Five frames are enough, as the damage is met when the store is opened. The run goes on and
    // ends with 0.
    const ProcessResult run = RunOutpost("--headless --frames 5 --summary json --data-dir " + data.path().string());
    ASSERT_EQ(run.status, 0);
    int asideFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data.path())) {
        if (entry.path().filename().string().find("damaged") != std::string::npos) ++asideFiles;
    }
    // Exactly one: the damaged file is kept and not copied more than once.
    EXPECT_EQ(asideFiles, 1);

    // In the game itself the alert popup says what happened.
    {
        // Damages the save again, as the run above may have left a good one in its place.
        std::FILE* file = std::fopen((data.path() / "progress.db").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("not a database at all, just some text that got here", file);
        std::fclose(file);
    }
    // The stores and the content folder are global and must be set before the scene is built.
    GameStores::Open(data.path());
    GameContent::SetDirectory(OUTPOST_CONTENT_DIR);
    {
        // The inner scope ends the runtime and its scene before the stores are closed below, so
        // nothing in the game outlives the stores it uses.
        engine::Runtime runtime;
        engine::Scene& scene = runtime.CreateScene(MainScene::kName);
        MainScene::Build(scene);
        scene.Begin();
        runtime.Frame(1.0f / 60.0f);
        WarningController& alerts = WarningController::instance();
        ASSERT_NE(alerts.popup, nullptr);
        EXPECT_TRUE(alerts.popup->activeSelf());
        // The popup has to carry the store's own notice word for word.
        EXPECT_EQ(alerts.label->text(), *GameStores::progress().recoveryNotice());
    }
    GameStores::Close();
}

}  // namespace
