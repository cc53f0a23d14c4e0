/*
 * Checks the screen where stat points are spent on shooting, fighting or concentration. Start()
 * wires up the screen, the statistics and the warning toast, runs creation, and then marks every
 * total as stale. Plus() takes one point, raises the chosen training value, recomputes the one
 * statistic that depends on it and rewrites the labels. Comparing totals with the stale mark
 * afterwards shows exactly which statistics were refreshed.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "core/StoreKeys.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "growth/PlayerInfomation.h"
#include "growth/StatusManager.h"
#include "growth/Stauts.h"
#include "growth/WeaponLab.h"
#include "support/GameHarness.h"
#include "ui/GameSystem.h"
#include "ui/WarningManager.h"

namespace {

// A total no refresh can produce: shows which statistics a press recomputed.
constexpr double kStale = -1.0;

class StatusManagerTest : public ::testing::Test {
protected:
    // Built anew for each test, so stored points never carry over from one test to the next. The
    // pointers below stay null until Start() fills them.
    testing_support::GameHarness game;
    StatusManager* screen = nullptr;
    PlayerInfomation* info = nullptr;
    engine::AudioSource* click = nullptr;
    engine::Text* toastText = nullptr;

    // Damage 10, health 100 and critical damage 150 among eight statistics without lab levels.
    void Start() {
        engine::GameObject& system = game.scene().CreateObject("system");
        click = &system.AddComponent<engine::AudioSource>();
        system.AddComponent<GameSystem>().audioSource = click;
        toastText = &game.Label("toast text");
        game.scene().CreateObject("warnings").AddComponent<WarningManager>().label = toastText;

        engine::GameObject& labObject = game.scene().CreateObject("weapon lab");
        // Kept inactive because the lab only supplies upgrade records here; its own creation steps
        // are not wanted.
        labObject.SetActive(false);
        WeaponLab& lab = labObject.AddComponent<WeaponLab>();
        info = &game.scene().CreateObject("character screen").AddComponent<PlayerInfomation>();
        info->weaponLab = &lab;
        const double bases[kStautsCount] = {10, 1, 5, 100, 2, 0.5, 150, 3};
        for (double base : bases) {
            StatusUI record;
            record.defaultValue = base;
            info->statusUI.push_back(record);
            UpgradeUI upgrade;
            // The size before the push_back gives the keys the numbers 0 to 7. None of these
            // levels is stored, so the lab adds nothing, but each statistic still needs an upgrade
            // record to be refreshed.
            upgrade.SaveKey = "WeaponLab" + std::to_string(lab.upgradeUI.size());
            lab.upgradeUI.push_back(upgrade);
        }

        screen = &game.scene().CreateObject("stat points").AddComponent<StatusManager>();
        screen->t_shooting = &game.Label("shooting");
        screen->t_fighting = &game.Label("fighting");
        screen->t_concentration = &game.Label("concentration");
        screen->t_StatPoint = &game.Label("stat points");
        game.Begin();
        // Must come after Begin(), since creation may already write totals and would replace the
        // marks.
        for (StatusUI& record : info->statusUI) record.totalValue = kStale;
    }

    double Total(Stauts stat) const { return info->statusUI[static_cast<std::size_t>(stat)].totalValue; }
    void ExpectLabels(const char* shooting, const char* fighting, const char* concentration, const char* points) {
        EXPECT_EQ(screen->t_shooting->text(), shooting);
        EXPECT_EQ(screen->t_fighting->text(), fighting);
        EXPECT_EQ(screen->t_concentration->text(), concentration);
        EXPECT_EQ(screen->t_StatPoint->text(), points);
    }
};

TEST_F(StatusManagerTest, CreationShowsTrainedAndUnspentPoints) {
    // Points are stored before Start() because the labels are first written during creation.
    // Fighting is left out on purpose: a missing key has to read as 0.
    game.progress().SetInt(StoreKey::Shooting, 2);
    game.progress().SetInt(StoreKey::Concentration, 5);
    game.progress().SetInt(StoreKey::StatPoint, 7);
    Start();
    ExpectLabels("사격술 : 2", "격투술 : 0", "집중력 : 5", "7");
}

TEST_F(StatusManagerTest, PlusSpendsAPointAndRecomputesItsStatistic) {
    struct Case {
        int type;
        const char* key;
        Stauts stat;
        double total;
        const char* shooting;
        const char* fighting;
        const char* concentration;
    };
    // Starting from one trained point, damage is 10 × 1.1 = 11 and health 100 × 1.1 = 110, while
    // concentration adds a flat ten: 150 + 10 = 160.
    const Case cases[] = {
        {0, StoreKey::Shooting, Stauts::데미지, 11.0, "사격술 : 1", "격투술 : 0", "집중력 : 0"},
        {1, StoreKey::Fighting, Stauts::생명력, 110.0, "사격술 : 0", "격투술 : 1", "집중력 : 0"},
        {2, StoreKey::Concentration, Stauts::치명타데미지, 160.0, "사격술 : 0", "격투술 : 0", "집중력 : 1"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // All cases share one started scene, so points and totals are reset here. Otherwise the
        // second case would still see the point trained by the first.
        for (const char* key : {StoreKey::Shooting, StoreKey::Fighting, StoreKey::Concentration}) {
            game.progress().SetInt(key, 0);
        }
        // Two points leave one after the press, which distinguishes spending a single point from
        // emptying the store.
        game.progress().SetInt(StoreKey::StatPoint, 2);
        for (StatusUI& record : info->statusUI) record.totalValue = kStale;

        screen->Plus(c.type);
        EXPECT_EQ(game.progress().GetInt(c.key), 1);
        EXPECT_EQ(game.progress().GetInt(StoreKey::StatPoint), 1);
        ExpectLabels(c.shooting, c.fighting, c.concentration, "1");
        for (int i = 0; i < kStautsCount; ++i) {
            const auto stat = static_cast<Stauts>(i);
            if (stat == c.stat) {
                EXPECT_NEAR(Total(stat), c.total, 1e-6);
            } else {
                // Only one statistic may be recomputed per press; a full refresh would replace the
                // mark in the other seven.
                EXPECT_EQ(Total(stat), kStale) << StautsName(stat);
            }
        }
    }
}

TEST_F(StatusManagerTest, PlusWithoutPointsWarnsAndChangesNothing) {
    Start();
    // A marker text shows whether the labels were rewritten. The refusal has to return before that
    // step, leaving the label as it was.
    screen->t_shooting->SetText("before");
    screen->Plus(0);
    EXPECT_EQ(click->playCount(), 1u);
    EXPECT_EQ(toastText->text(), "스텟포인트가 부족합니다");
    EXPECT_EQ(game.progress().GetInt(StoreKey::Shooting), 0);
    EXPECT_EQ(game.progress().GetInt(StoreKey::StatPoint), 0);
    EXPECT_EQ(Total(Stauts::데미지), kStale);
    EXPECT_EQ(screen->t_shooting->text(), "before");
}

TEST_F(StatusManagerTest, PlusOfAnotherTypeOnlyRewritesTheLabels) {
    game.progress().SetInt(StoreKey::StatPoint, 3);
    Start();
    screen->t_StatPoint->SetText("before");
    // Points are available, so this is not the refusal path: type 3 matches no training, nothing
    // is spent or recomputed, yet the labels are still brought up to date.
    screen->Plus(3);
    EXPECT_EQ(game.progress().GetInt(StoreKey::StatPoint), 3);
    EXPECT_EQ(toastText->text(), "");
    ExpectLabels("사격술 : 0", "격투술 : 0", "집중력 : 0", "3");
    for (const StatusUI& record : info->statusUI) EXPECT_EQ(record.totalValue, kStale);
}

}  // namespace
