#include <gtest/gtest.h>

#include "core/LevelSystem.h"
#include "core/StoreKeys.h"
#include "support/GameHarness.h"

namespace {

using testing_support::GameHarness;

TEST(LevelSystemTest, KillsAddExperienceAndStoreItAtOnceBelowTheCap) {
    GameHarness game;
    game.progress().SetDouble(StoreKey::Exp, 10.0);
    game.progress().Save();
    LevelSystem& levels = game.scene().CreateObject("Levels").AddComponent<LevelSystem>();
    game.Begin();
    EXPECT_EQ(levels.exp, 10.0);

    levels.OnEnemyKilled(30.0);
    EXPECT_EQ(levels.exp, 40.0);
    // Saved, not only written: a fresh open of the store reads it.
    GameStores::Close();
    GameStores::Open(game.dataDir());
    EXPECT_EQ(game.progress().GetDouble(StoreKey::Exp), 40.0);

    levels.level = LevelSystem::kMaxLevel;
    levels.OnEnemyKilled(5.0);
    EXPECT_EQ(game.progress().GetDouble(StoreKey::Exp), 40.0);
}

}  // namespace
