#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/HeadlessRunner.h"
#include "core/CurrencyManager.h"
#include "core/GameContent.h"
#include "core/StoreKeys.h"
#include "scenes/MainScene.h"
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
    game.progress().SetDouble(StoreKey::Gold, 1500);
    MainScene::Build(game.scene());
    game.Begin();
    EXPECT_EQ(CurrencyManager::instance().t_Golds.front()->text(), "1.50A");

    std::atomic<bool> stop{false};
    HeadlessRunner byFrames(game.runtime());
    byFrames.Run(90, std::nullopt, stop);
    EXPECT_EQ(byFrames.framesRun(), 90);

    HeadlessRunner bySeconds(game.runtime());
    bySeconds.Run(std::nullopt, 2.0, stop);
    EXPECT_EQ(bySeconds.framesRun(), 120);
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
    EXPECT_EQ(summary["scene"], "MainScene");  // the login took less than 1.5 s of game time
    EXPECT_TRUE(summary["currencies"].contains("Cristal"));
    EXPECT_TRUE(std::filesystem::exists(data.path() / "progress.db"));

    EXPECT_EQ(RunOutpost("--help").status, 0);
    EXPECT_NE(RunOutpost("--help").out.find("--seconds"), std::string::npos);
    EXPECT_EQ(RunOutpost("--frames lots").status, 2);
    EXPECT_EQ(RunOutpost("--no-such-option").status, 2);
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
    const ProcessResult run = RunOutpost("--headless --frames 5 --summary json --data-dir " + data.path().string());
    ASSERT_EQ(run.status, 0);
    int asideFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data.path())) {
        if (entry.path().filename().string().find("damaged") != std::string::npos) ++asideFiles;
    }
    EXPECT_EQ(asideFiles, 1);

    // In the game itself the alert popup says what happened.
    {
        std::FILE* file = std::fopen((data.path() / "progress.db").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("not a database at all, just some text that got here", file);
        std::fclose(file);
    }
    GameStores::Open(data.path());
    GameContent::SetDirectory(OUTPOST_CONTENT_DIR);
    {
        engine::Runtime runtime;
        engine::Scene& scene = runtime.CreateScene(MainScene::kName);
        MainScene::Build(scene);
        scene.Begin();
        runtime.Frame(1.0f / 60.0f);
        WarningController& alerts = WarningController::instance();
        ASSERT_NE(alerts.popup, nullptr);
        EXPECT_TRUE(alerts.popup->activeSelf());
        EXPECT_EQ(alerts.label->text(), *GameStores::progress().recoveryNotice());
    }
    GameStores::Close();
}

}  // namespace
