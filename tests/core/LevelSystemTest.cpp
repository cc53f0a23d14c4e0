/*
 * Checks how the level, its progress display and the stat points follow from stored experience, at
 * start-up and after kills. Each test builds a LevelScene, which writes an experience table to a
 * temporary directory and wires up the labels, the bar and the level-up hook. Progress that
 * start-up has to see goes into the store before StartWithExp, because that call begins the game.
 * The tests then read the components, the labels and the store, some of them after OnEnemyKilled.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/ExpDB.h"
#include "core/GameContent.h"
#include "core/LevelSystem.h"
#include "core/StoreKeys.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "growth/StatusManager.h"
#include "support/GameHarness.h"
#include "support/TempDir.h"

namespace {

using testing_support::GameHarness;
using testing_support::TempDir;

// Thresholds 0, 100, 300, 600, 1000, ...: level L is reached at 50·(L − 1)·L experience.
std::int64_t Threshold(int row) { return 50LL * row * (row + 1); }

// A table with a row for every level up to the one above the cap.
constexpr int kFullTable = LevelSystem::kMaxLevel + 1;

// The base screen's level display over a hand-made experience table: the table object comes
// first so that it is filled before the level system starts up.
class LevelScene {
public:
    explicit LevelScene(int tableRows = kFullTable) {
        std::string csv = "필요 경험치\n";
        for (int row = 0; row < tableRows; ++row) csv += std::to_string(Threshold(row)) + "\n";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the experience table is looked up. ExpDB below is given the name
        // without its .csv ending.
        std::ofstream(dir_.path() / "Thresholds.csv", std::ios::binary) << csv;
        GameContent::SetDirectory(dir_.path());

        engine::Scene& scene = game.scene();
        scene.CreateObject("ExpDB").AddComponent<ExpDB>().expDB = "Thresholds";
        levels = &scene.CreateObject("LevelSystem").AddComponent<LevelSystem>();
        levels->t_level = {&game.Label("baseLevel"), &game.Label("infoLevel")};
        levels->t_exp = &game.Label("percent");
        levels->xpBar = &scene.CreateObject("xpBar").AddComponent<engine::Image>();
        status = &scene.CreateObject("StatusManager").AddComponent<StatusManager>();
        status->t_shooting = &game.Label("shooting");
        status->t_fighting = &game.Label("fighting");
        status->t_concentration = &game.Label("concentration");
        status->t_StatPoint = &game.Label("statPoints");
        // The hook counts its calls, so a test can tell one call per level from one call per kill.
        // It captures this, and a copied LevelScene would leave it calling into the first object;
        // hence the deleted copy operations.
        levels->onLevelUp = [this] {
            ++levelUps;
            status->Refresh();
        };
    }
    // The content directory is a static setting that outlives the scene. This body runs before the
    // members are destroyed, so the setting has already left the temporary directory when dir_
    // goes.
    ~LevelScene() { GameContent::SetDirectory(OUTPOST_CONTENT_DIR); }
    LevelScene(const LevelScene&) = delete;
    LevelScene& operator=(const LevelScene&) = delete;

    KeyValueStore& progress() { return game.progress(); }
    // The order matters: the experience is stored first because beginning the game derives the
    // level from it.
    void StartWithExp(double exp) {
        progress().SetDouble(StoreKey::Exp, exp);
        game.Begin();
    }
    std::string percent() const { return levels->t_exp->text(); }
    float fill() const { return levels->xpBar->fillAmount(); }
    void ExpectLevelLabels(const std::string& text) const {
        for (const engine::Text* label : levels->t_level) EXPECT_EQ(label->text(), text);
    }

    GameHarness game;
    // Both point to components created in the game's scene. LevelScene does not delete them, and
    // they are valid only while game lives.
    LevelSystem* levels = nullptr;
    StatusManager* status = nullptr;
    int levelUps = 0;

private:
    // Member initialisation finishes before the constructor body runs, so the path already exists
    // when the table is written there.
    TempDir dir_;
};

// Progress is the share of the way between two thresholds. With 150 experience, level 2 began at
// 100 and level 3 needs 300, so the share is 50 / 200, or 25%.
TEST(LevelSystemTest, StartUpDerivesTheLevelAndProgressFromTheStoredExperience) {
    struct Case {
        double exp;
        int tableRows;
        std::int32_t level;
        std::string percent;
        float fill;
    };
    // Threshold(219) is 2,409,000 and Threshold(218) is 2,387,100, so one point short of the cap
    // gives 21,899 / 21,900. In the four-row table, 450 lies halfway from 300 to 600. The negative
    // row shows that the text keeps its sign while the bar's fill stops at 0.
    const std::vector<Case> cases = {
        {0.0, kFullTable, 1, "0.0000%", 0.0f},
        {99.0, kFullTable, 1, "99.0000%", 0.99f},
        // Reaching a threshold exactly counts.
        {100.0, kFullTable, 2, "0.0000%", 0.0f},
        {150.0, kFullTable, 2, "25.0000%", 0.25f},
        {static_cast<double>(Threshold(219) - 1), kFullTable, 219, "99.9954%", 0.99995434f},
        // At the cap there is no next level to show progress towards.
        {static_cast<double>(Threshold(219)), kFullTable, 220, "0.0000%", 0.0f},
        {static_cast<double>(Threshold(220) + 5), kFullTable, 220, "0.0000%", 0.0f},
        // Beyond the last row of a short table the level stops at that row...
        {5000.0, 4, 3, "0.0000%", 0.0f},
        // ... while the last row still measures the level below it.
        {450.0, 4, 3, "50.0000%", 0.5f},
        // Level 1 is the floor, even for a damaged negative amount.
        {-5.0, kFullTable, 1, "-5.0000%", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "exp " << c.exp << ", rows " << c.tableRows);
        LevelScene world(c.tableRows);
        world.StartWithExp(c.exp);
        EXPECT_EQ(world.levels->exp, c.exp);
        EXPECT_EQ(world.levels->level, c.level);
        EXPECT_EQ(world.percent(), c.percent);
        EXPECT_FLOAT_EQ(world.fill(), c.fill);
        world.ExpectLevelLabels(std::to_string(c.level));
    }
}

// The level in use comes from the experience on each start; the stored key is filled in only when
// it is absent.
TEST(LevelSystemTest, TheLevelKeyIsWrittenOnTheFirstStartOnly) {
    {
        LevelScene world;
        world.StartWithExp(150.0);
        EXPECT_EQ(world.progress().GetInt(StoreKey::Level), 2);
    }
    {
        LevelScene world;
        // The 7 disagrees with the level 2 that 150 experience gives, so a rewrite of the key at
        // start-up would show.
        world.progress().SetInt(StoreKey::Level, 7);
        world.StartWithExp(150.0);
        EXPECT_EQ(world.levels->level, 2);
        EXPECT_EQ(world.progress().GetInt(StoreKey::Level), 7);
    }
}

// The allowance is 3 points for each level after the first, plus the blessing. If the spent points
// fit, the unspent count becomes the remainder: 4 + 3 + 3 = 10 of 12 leaves 2, whatever was
// stored. If they exceed it, the three stats go to 0 and the whole allowance becomes unspent.
TEST(LevelSystemTest, StartUpRepairsStatPointsThatDoNotAddUpToTheAllowance) {
    struct Points {
        std::int32_t shooting, fighting, concentration, statPoint;
        bool operator==(const Points&) const = default;
    };
    struct Case {
        std::int32_t blessing;
        Points stored;
        Points repaired;
    };
    // Level 5 grants 12 points plus the blessing.
    const std::vector<Case> cases = {
        {0, {4, 3, 3, 0}, {4, 3, 3, 2}},
        {0, {4, 3, 3, 5}, {4, 3, 3, 2}},
        {0, {4, 4, 4, 0}, {4, 4, 4, 0}},
        {0, {12, 0, 0, 3}, {12, 0, 0, 0}},
        // Spent points alone over the allowance: all come back.
        {0, {5, 5, 4, 0}, {0, 0, 0, 12}},
        {0, {5, 5, 4, 9}, {0, 0, 0, 12}},
        {2, {0, 0, 0, 0}, {0, 0, 0, 14}},
        {2, {6, 6, 2, 0}, {6, 6, 2, 0}},
    };
    for (const Case& c : cases) {
        LevelScene world;
        KeyValueStore& progress = world.progress();
        progress.SetInt(StoreKey::GaneshaBlessing, c.blessing);
        progress.SetInt(StoreKey::Shooting, c.stored.shooting);
        progress.SetInt(StoreKey::Fighting, c.stored.fighting);
        progress.SetInt(StoreKey::Concentration, c.stored.concentration);
        progress.SetInt(StoreKey::StatPoint, c.stored.statPoint);
        // Threshold(4) is 50 · 4 · 5 = 1000, where level 5 starts.
        world.StartWithExp(static_cast<double>(Threshold(4)));
        ASSERT_EQ(world.levels->level, 5);
        const Points result{progress.GetInt(StoreKey::Shooting), progress.GetInt(StoreKey::Fighting),
                            progress.GetInt(StoreKey::Concentration), progress.GetInt(StoreKey::StatPoint)};
        EXPECT_TRUE(result == c.repaired) << "stored " << c.stored.shooting << "/" << c.stored.fighting << "/"
                                          << c.stored.concentration << "/" << c.stored.statPoint << ", blessing "
                                          << c.blessing << ": got " << result.shooting << "/" << result.fighting
                                          << "/" << result.concentration << "/" << result.statPoint;
    }
}

TEST(LevelSystemTest, StartUpLogsWhenDone) {
    // The capture has to exist before the game begins, or the start-up message would be missed.
    engine::LogCapture log;
    LevelScene world;
    world.StartWithExp(0.0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "레벨 초기화 완료"));
}

TEST(LevelSystemTest, AKillPassingTwoThresholdsRaisesTheLevelTwiceAndGrantsSixPoints) {
    LevelScene world;
    world.StartWithExp(50.0);
    ASSERT_EQ(world.levels->level, 1);

    world.levels->OnEnemyKilled(250.0);  // to 300, exactly the threshold of level 3
    EXPECT_EQ(world.levels->level, 3);
    EXPECT_EQ(world.levelUps, 2);
    EXPECT_EQ(world.progress().GetInt(StoreKey::Level), 3);
    EXPECT_EQ(world.progress().GetInt(StoreKey::StatPoint), 6);
    world.ExpectLevelLabels("3");
    // The label reads 6 only if it was redrawn after the second grant of 3 points was stored.
    EXPECT_EQ(world.status->t_StatPoint->text(), "6");
    EXPECT_EQ(world.percent(), "0.0000%");

    world.levels->OnEnemyKilled(150.0);
    EXPECT_EQ(world.levels->level, 3);
    EXPECT_EQ(world.levelUps, 2);
    EXPECT_EQ(world.progress().GetInt(StoreKey::StatPoint), 6);
    EXPECT_EQ(world.percent(), "50.0000%");
    EXPECT_FLOAT_EQ(world.fill(), 0.5f);

    // Saved at the kill, not only written: once the writer has committed every Save so far, the
    // file holds it while the game still runs (the store's own close would save it anyway).
    ASSERT_TRUE(world.progress().Flush());
    // A second store reads the same file, so these values come from disk and not from the running
    // store's memory.
    const KeyValueStore onDisk(world.game.dataDir() / GameStores::kProgressFileName);
    EXPECT_EQ(onDisk.GetDouble(StoreKey::Exp), 450.0);
    EXPECT_EQ(onDisk.GetInt(StoreKey::Level), 3);
}

TEST(LevelSystemTest, ALevelUpGrantsNoPointsBeyondTheNewAllowance) {
    LevelScene world;
    world.StartWithExp(0.0);
    // Set after start-up, so the start-up repair does not undo it. Level 2 allows 3 points and 4
    // are already spent; the unspent count must then stay at 0 and not go negative.
    world.progress().SetInt(StoreKey::Shooting, 4);  // more than level 2 grants

    world.levels->OnEnemyKilled(100.0);
    EXPECT_EQ(world.levels->level, 2);
    EXPECT_EQ(world.progress().GetInt(StoreKey::StatPoint), 0);
}

TEST(LevelSystemTest, ExperienceBeyondTheLastRowKeepsTheLevelThere) {
    LevelScene world(4);  // thresholds 0, 100, 300, 600
    world.StartWithExp(0.0);

    // The last row, 600, only closes level 3, so the level stays there even with 5000 experience.
    // Two level-ups grant 2 · 3 = 6 points.
    world.levels->OnEnemyKilled(5000.0);
    EXPECT_EQ(world.levels->level, 3);
    EXPECT_EQ(world.progress().GetInt(StoreKey::StatPoint), 6);
    EXPECT_EQ(world.percent(), "0.0000%");
    EXPECT_FLOAT_EQ(world.fill(), 0.0f);

    // Below the cap the experience is still counted and stored.
    world.levels->OnEnemyKilled(10.0);
    EXPECT_EQ(world.levels->level, 3);
    EXPECT_EQ(world.progress().GetDouble(StoreKey::Exp), 5010.0);
}

TEST(LevelSystemTest, ExperienceFreezesAtTheCap) {
    LevelScene world;
    world.StartWithExp(static_cast<double>(Threshold(219) - 1));
    ASSERT_EQ(world.levels->level, 219);

    // One more point makes exactly 2,409,000, the start of level 220. Its allowance is 3 · 219 =
    // 657 points.
    world.levels->OnEnemyKilled(1.0);
    EXPECT_EQ(world.levels->level, LevelSystem::kMaxLevel);
    EXPECT_EQ(world.percent(), "0.0000%");
    EXPECT_FLOAT_EQ(world.fill(), 0.0f);
    EXPECT_EQ(world.progress().GetInt(StoreKey::Level), 220);
    EXPECT_EQ(world.progress().GetInt(StoreKey::StatPoint), 3 * 219);
    const double stored = world.progress().GetDouble(StoreKey::Exp);
    EXPECT_EQ(stored, static_cast<double>(Threshold(219)));

    // At the cap a kill adds nothing: the stored experience stays at the threshold and no points
    // are granted.
    world.levels->OnEnemyKilled(1.0e6);
    EXPECT_EQ(world.levels->level, LevelSystem::kMaxLevel);
    EXPECT_EQ(world.progress().GetDouble(StoreKey::Exp), stored);
    EXPECT_EQ(world.progress().GetInt(StoreKey::StatPoint), 3 * 219);
}

}  // namespace
