/*
 * Runs the player character through small simulated scenes and checks how he takes damage, dies,
 * aims, moves, uses the damage potion and heals; the last tests check the health bar's arithmetic.
 * Most tests build a PlayerField, place enemies or an adjutant, call Begin, then advance time with
 * Frames or Seconds and read the resulting state. Hits are made repeatable by scripting the random
 * draw just before the attack. One test uses the full battle harness instead, to see aiming,
 * shooting and defeat work together.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/EnemyController.h"
#include "battle/PlayerController.h"
#include "battle/SoftBar.h"
#include "battle/SoldierController.h"
#include "battle/Spawner.h"
#include "battle/WeaponController.h"
#include "core/CurrencyManager.h"
#include "core/StoreKeys.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/AudioSource.h"
#include "engine/FloatingText.h"
#include "engine/Image.h"
#include "engine/MathUtil.h"
#include "stages/BaseDefenseManager.h"
#include "stages/StageManager.h"
#include "stages/UnknownManager.h"
#include "support/BattleHarness.h"
#include "support/ShooterField.h"
#include "ui/GameSystem.h"
#include "ui/WarningManager.h"

namespace {

using testing_support::ShooterField;

// The player character on an empty field: a spawner whose living list the test fills by hand
// (it places nothing itself), the health bar, the potion indicator, the warning toast and the
// three managers whose defeat popups his death opens.
class PlayerField : public ShooterField {
public:
    // Connects the labels, indicator and popups that the player and managers write to. It runs
    // before Begin, so the references are in place when the scene starts. The indicator starts
    // inactive, which lets a test tell that using a potion switched it on.
    PlayerField() {
        bar->t_Value = &Label("hp label");
        engine::GameObject& indicator = scene().CreateObject("potion indicator");
        player->damagePotionTime = &indicator.AddComponent<engine::Image>();
        indicator.SetActive(false);
        player->t_DamagePotionTime = &Label("potion seconds");

        WarningManager& warnings = scene().CreateObject("warnings").AddComponent<WarningManager>();
        warningLabel = &Label("warning");
        warnings.label = warningLabel;

        stages = &scene().CreateObject("stages").AddComponent<StageManager>();
        stages->returnPopup = &Popup("stage popup");
        stages->t_ReturnTitle = &Label("stage title");
        unknown = &scene().CreateObject("unknown").AddComponent<UnknownManager>();
        unknown->returnPopup = &Popup("unknown popup");
        unknown->t_ReturnTitle = &Label("unknown title");
        baseDefense = &scene().CreateObject("base defence").AddComponent<BaseDefenseManager>();
        baseDefense->returnPopup = &Popup("base defence popup");
        baseDefense->t_ReturnTitle = &Label("base defence title");
    }

    // Call this before Begin when the adjutant's kind matters at the start, because a medic's
    // first healing schedule is set up there.
    SoldierController& AddAdjutant(SoldierType type) {
        auto& adjutant = scene().CreateObject("adjutant").AddComponent<SoldierController>();
        adjutant.soldierType = type;
        adjutant.SetEnabled(false);  // only its kind matters here
        player->soldier = &adjutant;
        return adjutant;
    }

    // The stick keeps its position until the next call, so one call covers a whole run of frames.
    // The axes are turned against the world: horizontal +1 walks along +z, and vertical +1 walks
    // towards smaller x.
    void Stick(float horizontal, float vertical) { runtime().input().SetJoystick("Move", horizontal, vertical); }
    bool Marked(const EnemyController& enemy) const { return enemy.targetUI->activeSelf(); }
    // Needs at least one floating text in the scene, since the index is the count minus one.
    const engine::FloatingTextSystem::Entry& LastText() {
        return scene().floatingTexts().at(scene().floatingTexts().count() - 1);
    }

    engine::Text* warningLabel = nullptr;
    StageManager* stages = nullptr;
    UnknownManager* unknown = nullptr;
    BaseDefenseManager* baseDefense = nullptr;

private:
    // Popups start hidden, so an active one later proves that the defeat opened it.
    engine::GameObject& Popup(const std::string& name) {
        engine::GameObject& popup = scene().CreateObject(name);
        popup.SetActive(false);
        return popup;
    }
};

// An attack is evaded when the draw is at or below the evasion: with evasion 30, a draw of 30
// evades and 31 hits. A hit deals damage minus defence but at least 1, so 4 against 1 takes 3 and
// leaves 7 of 10 health, while 5 against 8 still takes 1 and leaves 9.
TEST(PlayerControllerTest, EachAttackLandsAfterEvasionAndDefence) {
    struct Case {
        const char* name;
        double damage;
        double def;
        float evasion;
        // The random number scripted for this attack; 100 is the highest draw.
        double draw;
        double hpAfter;
        std::string text;
        std::string style;
    };
    const Case cases[] = {
        {"defence below the attack", 4.0, 1.0, 0.0f, 50, 7.0, "3", "default"},
        {"defence above the attack deals exactly 1", 5.0, 8.0, 0.0f, 50, 9.0, "1", "default"},
        {"defence equal to the attack deals exactly 1", 5.0, 5.0, 0.0f, 50, 9.0, "1", "default"},
        {"evasion 0 still evades a draw of 0", 4.0, 0.0, 0.0f, 0, 10.0, "회피", "critical"},
        {"evasion 0 is hit by a draw of 1", 4.0, 0.0, 0.0f, 1, 6.0, "4", "default"},
        {"evasion 100 evades the highest draw", 4.0, 0.0, 100.0f, 100, 10.0, "회피", "critical"},
        {"evasion 30 evades a draw of 30", 4.0, 0.0, 30.0f, 30, 10.0, "회피", "critical"},
        {"evasion 30 is hit by a draw of 31", 4.0, 0.0, 30.0f, 31, 6.0, "4", "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new field for each case puts health back to 10, and the last floating text can then
        // only come from this case's attack.
        PlayerField field;
        field.Begin();
        field.player->def = c.def;
        field.player->evasion = c.evasion;
        field.runtime().random().Script({c.draw});

        field.player->TakeDamage(c.damage);

        EXPECT_DOUBLE_EQ(field.player->currentHp, c.hpAfter);
        EXPECT_EQ(field.LastText().text, c.text);
        EXPECT_EQ(field.LastText().style, c.style);
        // The bar must follow the health at once, as no frame runs between the attack and this
        // check; 7 of 10 gives a fill of 0.7.
        EXPECT_FLOAT_EQ(field.bar->mainBar->fillAmount(), static_cast<float>(c.hpAfter / 10.0));
        EXPECT_FALSE(field.player->death);
    }
}

TEST(PlayerControllerTest, DeathOpensTheModesDefeatPopupTwoSecondsAfterTheKillingHit) {
    struct Case {
        StageType mode;
        // Null marks the mode whose title is checked only for a fixed part of its text.
        const char* title;
    };
    const Case cases[] = {
        {StageType::일반, "부상을 당해 베이스로 복귀합니다"},
        {StageType::미확인구역, "미확인 제 1구역 소탕 임무를 실패했습니다"},
        {StageType::기지방어전, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        PlayerField field;
        // Three units away is close enough to be aimed at from the start, so there is a target
        // mark for the death to remove.
        EnemyController& enemy = field.AddEnemy({0.0f, 0.0f, 3.0f});
        field.Begin();
        field.stages->currentType = c.mode;
        ASSERT_TRUE(field.Marked(enemy));
        // The highest draw lies above his evasion here, so the killing hit can't be evaded.
        field.runtime().random().Script({100});

        field.player->TakeDamage(10.0);
        EXPECT_TRUE(field.player->death);
        EXPECT_FALSE(field.Marked(enemy));
        EXPECT_EQ(field.playerAnim->currentStateName(), "Death");
        EXPECT_DOUBLE_EQ(field.player->currentHp, 0.0);
        EXPECT_EQ(field.bar->t_Value->text(), "0 / 10");

        // Attacks on a dead player change nothing.
        const int texts = field.scene().floatingTexts().count();
        // Hits and evasions both show a floating text, so an unchanged count means this attack
        // wasn't resolved either way.
        field.player->TakeDamage(10.0);
        EXPECT_DOUBLE_EQ(field.player->currentHp, 0.0);
        EXPECT_EQ(field.scene().floatingTexts().count(), texts);

        engine::GameObject* popup = c.mode == StageType::일반        ? field.stages->returnPopup
                                    : c.mode == StageType::미확인구역 ? field.unknown->returnPopup
                                                                     : field.baseDefense->returnPopup;
        // The two waits bracket the delay: the popup is still hidden 1.9 seconds after the hit and
        // open at 2.1.
        field.Seconds(1.9f);
        EXPECT_FALSE(popup->activeSelf());
        field.Seconds(0.2f);
        EXPECT_TRUE(popup->activeSelf());
        // The other managers are in the scene too, so this catches a death that opens more than
        // the current mode's popup.
        for (engine::GameObject* other :
             {field.stages->returnPopup, field.unknown->returnPopup, field.baseDefense->returnPopup}) {
            if (other != popup) {
                EXPECT_FALSE(other->activeSelf());
            }
        }
        if (c.title != nullptr) {
            const engine::Text* title = c.mode == StageType::일반 ? field.stages->t_ReturnTitle : field.unknown->t_ReturnTitle;
            EXPECT_EQ(title->text(), c.title);
        } else {
            EXPECT_NE(field.baseDefense->t_ReturnTitle->text().find("방어를 실패했습니다"), std::string::npos);
        }
    }
}

TEST(PlayerControllerTest, RunningDropsTheAimAndTheFirstStillFrameAimsAtTheClosestLivingEnemy) {
    PlayerField field;
    // The nearest enemy of all, but dead, so the search has to skip it.
    field.AddEnemy({0.0f, 0.0f, 1.0f}, /*dead=*/true);
    EnemyController& ahead = field.AddEnemy({0.0f, 0.0f, 3.0f});
    EnemyController& aside = field.AddEnemy({3.0f, 0.0f, 0.0f});  // as near as `ahead`, placed later
    EnemyController& far = field.AddEnemy({0.0f, 0.0f, 4.5f});
    field.Begin();
    // Both `ahead` and `aside` are 3 units away; on a tie the one placed first wins.
    EXPECT_EQ(field.player->target, &ahead);

    field.Stick(1.0f, 0.0f);  // along +z, the way he already faces
    // Thirty frames make half a second, so a frame lasts a sixtieth of a second.
    field.Frames(30);
    EXPECT_EQ(field.player->target, nullptr);
    EXPECT_FALSE(field.Marked(ahead));
    EXPECT_TRUE(field.playerAnim->GetBool("Run"));
    EXPECT_FALSE(field.playerAnim->GetBool("Attack"));
    // Half a second at 0.5 units per second, whatever the stick's deflection.
    EXPECT_NEAR(field.player->transform().position().z, 0.25f, 1e-4f);

    // Enemies placed while he runs are dropped again at once.
    field.player->DistanceCheck(aside);
    field.Frames(1);
    EXPECT_EQ(field.player->target, nullptr);

    field.Stick(0.0f, 0.0f);
    // The run took him to z = 0.25, so the tie is gone: `ahead` is 2.75 away, `aside` about 3.01
    // and `far` 4.25. One frame without stick input is enough to stop the run, pick the target and
    // start attacking.
    field.Frames(1);
    EXPECT_FALSE(field.playerAnim->GetBool("Run"));
    EXPECT_EQ(field.player->target, &ahead);
    EXPECT_TRUE(field.Marked(ahead));
    EXPECT_FALSE(field.Marked(aside));
    EXPECT_FALSE(field.Marked(far));
    EXPECT_TRUE(field.playerAnim->GetBool("Attack"));

    // Out of range he keeps aiming but stops attacking.
    ahead.transform().SetPosition({0.0f, 0.0f, 9.0f});
    field.Frames(1);
    // `ahead` is now 8.75 away and both other living enemies are nearer, yet the aim stays. A
    // target isn't chosen anew on each standing frame, only its range is checked again.
    EXPECT_EQ(field.player->target, &ahead);
    EXPECT_FALSE(field.playerAnim->GetBool("Attack"));
}

TEST(PlayerControllerTest, FacesHisTargetExactlyWhileAttacking) {
    PlayerField field;
    EnemyController& enemy = field.AddEnemy({3.0f, 0.0f, 3.0f});
    field.Begin();
    field.Frames(1);
    ASSERT_TRUE(field.playerAnim->GetBool("Attack"));
    const glm::vec3 forward = field.player->transform().forward();
    // He stands at the origin, so the enemy's position is also the direction to it, about (0.707,
    // 0, 0.707) once normalized. After a single frame he must already face that way, which rules
    // out a gradual turn.
    const glm::vec3 wanted = glm::normalize(enemy.transform().position());
    EXPECT_NEAR(forward.x, wanted.x, 1e-5f);
    EXPECT_NEAR(forward.z, wanted.z, 1e-5f);
}

TEST(PlayerControllerTest, ANewlyPlacedEnemyTakesTheAimOnlyWhenStrictlyNearer) {
    PlayerField field;
    field.Begin();
    ASSERT_EQ(field.player->target, nullptr);

    // With no target yet, DistanceCheck accepts the enemy it is given. Later calls compare the new
    // enemy's distance with the current target's.
    EnemyController& first = field.AddEnemy({0.0f, 0.0f, 4.0f});
    field.player->DistanceCheck(first);
    EXPECT_EQ(field.player->target, &first);
    EXPECT_TRUE(field.Marked(first));

    // Also exactly 4 units away, so a comparison that accepted equal distances would move the aim
    // here.
    EnemyController& equal = field.AddEnemy({4.0f, 0.0f, 0.0f});
    field.player->DistanceCheck(equal);
    EXPECT_EQ(field.player->target, &first);
    EXPECT_FALSE(field.Marked(equal));

    // Behind him but only 2 units away: distance decides, not the direction he faces.
    EnemyController& nearer = field.AddEnemy({0.0f, 0.0f, -2.0f});
    field.player->DistanceCheck(nearer);
    EXPECT_EQ(field.player->target, &nearer);
    EXPECT_TRUE(field.Marked(nearer));
    EXPECT_FALSE(field.Marked(first));

    // A dying enemy sends him to the closest one still alive.
    nearer.death = true;
    // The death flag has to be set before this call, because the new search passes over dead
    // enemies; otherwise `nearer` would win again at 2 units. Of the two left at 4 units, the one
    // placed first is chosen.
    field.player->DeathEnemy();
    EXPECT_EQ(field.player->target, &first);
    EXPECT_FALSE(field.Marked(nearer));
    EXPECT_TRUE(field.Marked(first));
}

// Each fence blocks only the outward direction, so a player who is already past it can still walk
// back in. The -x cases place that fence between -5.5, where he may still go on, and -6.5, where
// he may not.
TEST(PlayerControllerTest, TheBaseDefenceFieldIsFenced) {
    struct Case {
        const char* name;
        StageType mode;
        glm::vec3 start;
        float horizontal;
        float vertical;
        bool fenced;
    };
    const Case cases[] = {
        {"past the -x fence asking for smaller x", StageType::기지방어전, {-6.5f, 0.0f, 0.0f}, 0.0f, 1.0f, true},
        {"past the +x fence asking for larger x", StageType::기지방어전, {5.0f, 0.0f, 0.0f}, 0.0f, -1.0f, true},
        {"past the -z fence asking for smaller z", StageType::기지방어전, {0.0f, 0.0f, -8.0f}, -1.0f, 0.0f, true},
        {"past the +z fence asking for larger z", StageType::기지방어전, {0.0f, 0.0f, 7.5f}, 1.0f, 0.0f, true},
        {"past the -x fence walking back", StageType::기지방어전, {-6.5f, 0.0f, 0.0f}, 0.0f, -1.0f, false},
        {"inside the fences", StageType::기지방어전, {-5.5f, 0.0f, 0.0f}, 0.0f, 1.0f, false},
        {"a normal stage has no fence", StageType::일반, {-6.5f, 0.0f, 0.0f}, 0.0f, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerField field;
        field.player->transform().SetPosition(c.start);
        // Two units from the start, so a fenced player has something in range to aim at and
        // attack. For an unfenced one, the missing target then shows that running dropped it.
        field.AddEnemy(c.start + glm::vec3(0.0f, 0.0f, 2.0f));
        field.Begin();
        // The fences depend on the current stage type, so it is set before the first frame that
        // reads the stick.
        field.stages->currentType = c.mode;
        field.Stick(c.horizontal, c.vertical);
        field.Frames(2);

        const float moved = engine::Distance(field.player->transform().position(), c.start);
        if (c.fenced) {
            // Fenced to no motion at all: he stands, aims and attacks.
            EXPECT_EQ(moved, 0.0f);
            EXPECT_NE(field.player->target, nullptr);
            EXPECT_TRUE(field.playerAnim->GetBool("Attack"));
            EXPECT_FALSE(field.playerAnim->GetBool("Run"));
        } else {
            EXPECT_GT(moved, 0.0f);
            EXPECT_EQ(field.player->target, nullptr);
            EXPECT_TRUE(field.playerAnim->GetBool("Run"));
        }
    }
}

TEST(PlayerControllerTest, PauseHoldsHimIdle) {
    PlayerField field;
    field.AddEnemy({0.0f, 0.0f, 3.0f});
    field.Begin();
    field.Frames(1);
    // He must be attacking first, or the pause would have nothing to end.
    ASSERT_TRUE(field.playerAnim->GetBool("Attack"));
    GameSystem::instance().Pause();
    // The stick is pushed after the pause, so both ways of leaving idle are open to him: an enemy
    // in range and a request to run.
    field.Stick(1.0f, 0.0f);
    field.Frames(10);
    EXPECT_FALSE(field.playerAnim->GetBool("Attack"));
    EXPECT_FALSE(field.playerAnim->GetBool("Run"));
    EXPECT_EQ(field.playerAnim->currentStateName(), "Idle");
    EXPECT_EQ(field.player->transform().position(), glm::vec3(0.0f));
}

TEST(PlayerControllerTest, ThePotionCountsDownFrom180AndEnds) {
    PlayerField field;
    field.Begin();
    CurrencyManager::instance().Increase(Currency::공격력포션, 1.0);
    engine::GameObject& indicator = field.player->damagePotionTime->gameObject();
    // A partly used fill makes the reset visible; the potion has to put it back to 1.
    field.player->damagePotionTime->SetFillAmount(0.3f);

    field.player->DamageX2();
    EXPECT_TRUE(field.player->damageX2);
    EXPECT_TRUE(indicator.activeSelf());
    EXPECT_FLOAT_EQ(field.player->damagePotionTime->fillAmount(), 1.0f);
    EXPECT_EQ(CurrencyManager::instance().GetValue(Currency::공격력포션), 0.0);
    EXPECT_EQ(field.player->t_DamagePotionTime->text(), "180");

    // Half a second off the ticks, so each check falls between two of them.
    field.Seconds(0.5f);
    // The first pass looks at 1.5 seconds, after one tick, and expects 179. The last looks at
    // 180.5 seconds and expects 0. The doubled damage and the indicator stay on while 1 is shown
    // and end together on the tick that shows 0.
    for (int shown = 179; shown >= 0; --shown) {
        field.Seconds(1.0f);
        ASSERT_EQ(field.player->t_DamagePotionTime->text(), std::to_string(shown));
        ASSERT_EQ(field.player->damageX2, shown > 0) << shown;
        ASSERT_EQ(indicator.activeSelf(), shown > 0) << shown;
    }
    // Further time must not restart the potion or count below zero.
    field.Seconds(5.0f);
    EXPECT_FALSE(field.player->damageX2);
    EXPECT_EQ(field.player->t_DamagePotionTime->text(), "0");
}

TEST(PlayerControllerTest, ThePotionRefusesWhileActiveAndWithoutStock) {
    PlayerField field;
    field.Begin();

    // No stock has been added yet, so the call only warns and leaves both the flag and the
    // indicator off.
    field.player->DamageX2();
    EXPECT_EQ(field.warningLabel->text(), "포션이 부족합니다");
    EXPECT_FALSE(field.player->damageX2);
    EXPECT_FALSE(field.player->damagePotionTime->gameObject().activeSelf());

    CurrencyManager::instance().Increase(Currency::공격력포션, 2.0);
    field.player->DamageX2();
    // Ten ticks pass in 10.5 seconds, which brings the display from 180 to 170.
    field.Seconds(10.5f);
    // Cleared so that the next message can't be left over from the earlier refusal.
    field.warningLabel->SetText("");
    field.player->DamageX2();
    EXPECT_EQ(field.warningLabel->text(), "이미 사용중입니다");
    // One of the two potions paid for the first use. The refused call takes none and leaves the
    // countdown running from where it was.
    EXPECT_EQ(CurrencyManager::instance().GetValue(Currency::공격력포션), 1.0);
    EXPECT_EQ(field.player->t_DamagePotionTime->text(), "170");
}

TEST(PlayerControllerTest, TheAutomaticPotionRenewsItselfAndSpendsStockWhileThereIsSome) {
    PlayerField field;
    field.Begin();
    // Turns on automatic renewal, which is read from the saved progress.
    field.progress().SetInt(StoreKey::attackpotion_auto, 1);
    CurrencyManager::instance().Increase(Currency::공격력포션, 1.0);

    field.player->DamageX2();
    EXPECT_EQ(CurrencyManager::instance().GetValue(Currency::공격력포션), 0.0);
    // The tick at 180 seconds ends the first potion and starts the next, so half a second later
    // the display is back at 180 and not at 0.
    field.Seconds(180.5f);
    // Renewed at once, free now that the stock is gone.
    EXPECT_TRUE(field.player->damageX2);
    EXPECT_TRUE(field.player->damagePotionTime->gameObject().activeSelf());
    EXPECT_EQ(field.player->t_DamagePotionTime->text(), "180");
    field.Seconds(1.0f);
    EXPECT_EQ(field.player->t_DamagePotionTime->text(), "179");
    // Renewing without stock must not show the shortage warning that a manual use gives when the
    // automatic setting is off.
    EXPECT_EQ(field.warningLabel->text(), "");
}

TEST(PlayerControllerTest, StoppingThePotionEndsItAtOnce) {
    PlayerField field;
    field.Begin();
    field.progress().SetInt(StoreKey::attackpotion_auto, 1);
    // This test adds no stock: with the automatic setting on, the potion starts anyway.
    field.player->DamageX2();
    field.Seconds(3.5f);

    field.player->DamageX2_Stop();
    EXPECT_FALSE(field.player->damageX2);
    EXPECT_FALSE(field.player->damagePotionTime->gameObject().activeSelf());
    // Longer than a whole potion, so a countdown left running would reach zero and renew itself.
    // The label stays at 177, the value after the three ticks before the stop.
    field.Seconds(200.0f);
    EXPECT_FALSE(field.player->damageX2);
    EXPECT_EQ(field.player->t_DamagePotionTime->text(), "177");

    // Stopping must leave nothing behind that blocks a new use, which starts again from the full
    // 180.
    field.player->DamageX2();
    EXPECT_TRUE(field.player->damageX2);
    EXPECT_EQ(field.player->t_DamagePotionTime->text(), "180");
}

// A heal adds 5% of maximum health, not of current health, and stops at the maximum: 98 plus about
// 5 would be 103 and becomes 100. The long factor is 0.05 as a float widened to double, so the
// exact comparison needs it in that form; 50 becomes 55.000000074505806.
TEST(PlayerControllerTest, AHealRestoresAShareOfMaximumHealthUpToTheMaximum) {
    struct Case {
        double maxHp;
        double currentHp;
        double healed;
    };
    const Case cases[] = {
        {100.0, 98.0, 100.0},
        {100.0, 50.0, 50.0 + 100.0 * 0.05000000074505806},
        {100.0, 100.0, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentHp);
        PlayerField field;
        field.player->maxHp = c.maxHp;
        field.Begin();
        // Set after Begin, so that starting the scene can't replace the value under test.
        field.player->currentHp = c.currentHp;
        field.player->Healing();
        EXPECT_DOUBLE_EQ(field.player->currentHp, c.healed);
        EXPECT_FLOAT_EQ(field.bar->mainBar->fillAmount(), static_cast<float>(c.healed / c.maxHp));
    }
}

TEST(PlayerControllerTest, NoHealWhenDeadOrPaused) {
    PlayerField field;
    field.player->maxHp = 100.0;
    field.Begin();
    field.player->currentHp = 50.0;
    field.player->death = true;
    field.player->Healing();
    EXPECT_EQ(field.player->currentHp, 50.0);

    // Cleared again so that the pause alone has to block the second heal.
    field.player->death = false;
    GameSystem::instance().Pause();
    field.player->Healing();
    EXPECT_EQ(field.player->currentHp, 50.0);
}

TEST(PlayerControllerTest, AMedicHealsEveryThreeSecondsUntilHealingStops) {
    PlayerField field;
    field.AddAdjutant(SoldierType::Medic);
    field.player->maxHp = 100.0;
    field.Begin();  // Initialize at creation: the first schedule
    field.player->currentHp = 50.0;

    // The first heal comes at 3 seconds, so none has happened at 2.5 and exactly one at 3.5.
    field.Seconds(2.5f);
    EXPECT_EQ(field.player->currentHp, 50.0);
    field.Seconds(1.0f);
    EXPECT_DOUBLE_EQ(field.player->currentHp, 55.000000074505806);

    // A second Initialize adds a second schedule beside the first.
    field.player->Initialize();
    field.player->currentHp = 50.0;
    // This covers 3.5 to 6.5 seconds. The first schedule heals at 6 and the one just added at 6.5,
    // so 50 rises by two heals to about 60; a replaced schedule would give only 55.
    field.Seconds(3.0f);
    EXPECT_NEAR(field.player->currentHp, 60.0, 1e-6);

    // One call has to end both schedules, since either one left running would heal again within
    // the ten seconds.
    field.player->StopHealing();
    const double before = field.player->currentHp;
    field.Seconds(10.0f);
    EXPECT_EQ(field.player->currentHp, before);
}

TEST(PlayerControllerTest, OnlyAMedicHeals) {
    PlayerField field;
    field.AddAdjutant(SoldierType::RifleMan);
    field.player->maxHp = 100.0;
    field.Begin();
    field.player->currentHp = 50.0;
    // Long enough for three heals if the adjutant were a medic.
    field.Seconds(10.0f);
    EXPECT_EQ(field.player->currentHp, 50.0);
}

TEST(PlayerControllerTest, InABattleHeShootsTheZombiesAndHisDeathEndsIt) {
    testing_support::BattleHarness battle;
    battle.EnterNormalBattle(0);
    PlayerController& player = battle.player();
    // Adds up the plays of all the weapon's audio sources, so a shot counts whichever source
    // played it.
    auto shots = [&player] {
        unsigned count = 0;
        for (const engine::AudioSource* voice : player.weapon->audioSources) count += voice->playCount();
        return count;
    };

    // Zombies come in beyond his range and run at him; his attack clip fires when they are close.
    for (int i = 0; i < 600 && shots() == 0; ++i) battle.Frames(1);
    // The loop gives up after 600 frames, about ten seconds; this tells a shot apart from running
    // out of time.
    ASSERT_GT(shots(), 0u);
    ASSERT_NE(player.target, nullptr);
    EXPECT_TRUE(player.target->targetUI->activeSelf());

    // No frame runs between scripting the draw and the hit, so nothing else in the battle can use
    // the number up.
    battle.runtime().random().Script({100});
    // Adding his defence cancels its subtraction, so the hit takes his full maximum health and
    // kills him whatever his current health is.
    player.TakeDamage(player.maxHp + player.def);
    ASSERT_TRUE(player.death);
    battle.Seconds(2.1f);
    ASSERT_NE(battle.stages().returnPopup, nullptr);
    EXPECT_TRUE(battle.stages().returnPopup->activeSelf());
    EXPECT_EQ(battle.stages().t_ReturnTitle->text(), "부상을 당해 베이스로 복귀합니다");
}

// The bar shows the value minus the decrease, never below zero, over the maximum: 80 less 30
// leaves 50 of 100, while 20 less 30 shows 0. Thousands are shortened with a unit, so 2000 less
// 500 of 3000 reads "1.50A / 3A", and a whole number of units has no decimals.
TEST(SoftBarTest, ShowsTheValueAndWhatADecreaseLeaves) {
    struct Case {
        const char* name;
        double maxValue;
        double value;
        double decrease;
        float fill;
        const char* label;
    };
    const Case cases[] = {
        {"part of the value left", 100.0, 80.0, 30.0, 0.5f, "50 / 100"},
        {"a decrease equal to the value", 100.0, 30.0, 30.0, 0.0f, "0 / 100"},
        {"a decrease above the value", 100.0, 20.0, 30.0, 0.0f, "0 / 100"},
        {"short form with units", 3000.0, 2000.0, 500.0, 0.5f, "1.50A / 3A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerField field;
        field.Begin();
        field.bar->DirectValueChange(c.maxValue, c.value, c.decrease);
        EXPECT_FLOAT_EQ(field.bar->mainBar->fillAmount(), c.fill);
        EXPECT_EQ(field.bar->t_Value->text(), c.label);
    }
}

TEST(SoftBarTest, InitializeAndRefreshShowTheValueOfTheMaximum) {
    PlayerField field;
    field.Begin();
    // The maximum comes first, then the value: 50 of 200 fills a quarter.
    field.bar->Initialize(200.0, 50.0);
    EXPECT_FLOAT_EQ(field.bar->mainBar->fillAmount(), 0.25f);
    EXPECT_EQ(field.bar->t_Value->text(), "50 / 200");
    field.bar->DirectRferesh(1500.0, 1500.0);
    EXPECT_FLOAT_EQ(field.bar->mainBar->fillAmount(), 1.0f);
    EXPECT_EQ(field.bar->t_Value->text(), "1.50A / 1.50A");

    // A bar without a label only fills.
    field.bar->t_Value = nullptr;
    // With no label the call must skip the text and still set the fill, here 75 of 100.
    field.bar->DirectValueChange(100.0, 100.0, 25.0);
    EXPECT_FLOAT_EQ(field.bar->mainBar->fillAmount(), 0.75f);
}

}  // namespace
