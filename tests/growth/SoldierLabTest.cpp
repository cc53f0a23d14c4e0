/*
 * Follows the soldier lab from its stored levels and deployment choice to the adjutant that fights
 * beside the player. SoldierLabField builds the player, adjutant, currency ledger, toast and three
 * soldiers; Start() then runs creation, which writes the rows and sets the adjutant's kind.
 * LevelUp() spends condensed force and rewrites a row, Equip() toggles or moves the deployment,
 * and StatusRefresh() copies damage and fire rate at battle entry. Rows are indexed from zero, but
 * the stored choice is the index plus one, with zero for nobody.
 */
#include <gtest/gtest.h>

#include <string>

#include "battle/PlayerController.h"
#include "battle/SoldierController.h"
#include "battle/SoldierType.h"
#include "battle/WeaponController.h"
#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/StoreKeys.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "growth/SoldierLab.h"
#include "support/ShooterField.h"
#include "ui/GameSystem.h"
#include "ui/WarningManager.h"

namespace {

using testing_support::ShooterField;

// Marker for a deploy label that the lab has not written. Tests use it to tell an untouched row
// from one that was set to either deployment text.
constexpr char kEditorEquipText[] = "editor";

// The player with a gun of damage 200 and a fire rate of 1.5, his adjutant (hidden, as at the
// base) with a gun of its own, the ledger, the toast and a soldier lab of the three kinds. The
// test stores levels and choices, then calls Start().
class SoldierLabField : public ShooterField {
public:
    SoldierLabField() {
        engine::GameObject& system = scene().CreateObject("system");
        system.AddComponent<GameSystem>();
        scene().CreateObject("ledger").AddComponent<CurrencyManager>();
        WarningManager& warnings = scene().CreateObject("warnings").AddComponent<WarningManager>();
        warnings.toast = &scene().CreateObject("toast");
        warnings.label = toast = &Label("toast text");

        gun = &scene().CreateObject("gun").AddComponent<WeaponController>();
        gun->damage = 200.0;
        player->weapon = gun;
        player->attackSpeed = 1.5f;

        engine::GameObject& adjutantObject = scene().CreateObject("adjutant");
        adjutantObject.AddComponent<engine::Animator>(SoldierAnimator());
        adjutant = &adjutantObject.AddComponent<SoldierController>();
        adjutant->anim = adjutantObject.GetComponent<engine::Animator>();
        adjutantGun = &adjutantObject.AddComponent<WeaponController>();
        // A value that no test expects from the lab, so a later 10 or 8 proves that the projectile
        // was really assigned.
        adjutantGun->effectNumber = 99;
        adjutant->weapon = adjutantGun;
        adjutant->soldierType = SoldierType::Turret;  // neither kind the lab gives
        // Hidden before Start(), because the lab chooses the projectile when a hidden adjutant is
        // sent out. One already visible would keep the marker number.
        adjutantObject.SetActive(false);
        player->soldier = adjutant;

        lab = &scene().CreateObject("soldier lab").AddComponent<SoldierLab>();
        // The numbers are, in order, damage and speed as percentages of the player's, their growth
        // per level, the cost of learning and the factor for later costs. The first soldier has a
        // learning cost of zero, which makes him follow the general cost formula from level 0.
        AddSoldier("소총병", 50.0, 80.0, 2.0f, 1.0f, 0.0, 3.0);
        AddSoldier("의무병", 15.0, 60.0, 0.1f, 0.5f, 30.0, 5.0);
        AddSoldier("저격병", 80.0, 40.0, 5.0f, 0.5f, 60.0, 8.0);
    }

    void AddSoldier(const std::string& name, double damage, double speed, float grow, float growSpeed, double learn,
                    double forceGrow) {
        Soldier soldier;
        soldier.name = name;
        soldier.t_Title = &Label(name + " title");
        soldier.t_Damage = &Label(name + " damage");
        soldier.t_Speed = &Label(name + " speed");
        soldier.t_ConsomeForce = &Label(name + " cost");
        soldier.t_EquipButton = &Label(name + " deploy text");
        soldier.t_EquipButton->SetText(kEditorEquipText);
        soldier.defaultValue = damage;
        soldier.defaultValue_Speed = speed;
        soldier.GrowValue = grow;
        soldier.GrowValue_Speed = growSpeed;
        soldier.learnValue = learn;
        soldier.ForceGrowValue = forceGrow;
        // Taken before the push_back, so the size equals the index the soldier is about to get:
        // the first one is saved under "Soldier0".
        soldier.SaveKey = "Soldier" + std::to_string(lab->soldiers.size());
        soldier.equipButton = &scene().CreateObject(name + " deploy");
        soldier.learnButton = &scene().CreateObject(name + " learn");
        soldier.levelUpButton = &scene().CreateObject(name + " level up");
        lab->soldiers.push_back(soldier);
    }

    // Levels and the deployment choice belong in the store before this call, because creation
    // reads both to write the rows.
    void Start() { Begin(); }

    const Soldier& soldier(int i) const { return lab->soldiers[static_cast<std::size_t>(i)]; }
    // Writes the store alone. The row's labels and buttons follow at creation or when the lab
    // itself rewrites the row.
    void SetLevel(int i, int level) { progress().SetInt(soldier(i).SaveKey, level); }
    // Goes through the shared CurrencyManager instance, which is why the constructor puts a ledger
    // into the scene.
    double Force() { return CurrencyManager::instance().GetValue(Currency::응축된힘); }
    void GiveForce(double amount) { CurrencyManager::instance().Increase(Currency::응축된힘, amount); }
    bool AdjutantShown() const { return adjutant->gameObject().activeSelf(); }

    engine::Text* toast = nullptr;
    WeaponController* gun = nullptr;
    SoldierController* adjutant = nullptr;
    WeaponController* adjutantGun = nullptr;
    SoldierLab* lab = nullptr;
};

TEST(SoldierLabTest, RowsShowPercentagesCostsAndButtonsByLevel) {
    struct Case {
        int entry;
        int level;
        const char* title;
        const char* damage;
        const char* speed;
        double cost;
        const char* costLabel;
    };
    // Costs follow the factor times the square of the next level: with 5 that is 5 × 2² = 20 at
    // level 1 and 5 × 4² = 80 at level 3. At level 0 a non-zero learning cost replaces the
    // formula, hence 30 for the second soldier and 3 × 1² = 3 for the first. Growth starts after
    // level 1, so levels 0 and 1 show the same percentages.
    const Case cases[] = {
        {0, 0, "Lv.0 소총병", "데미지 <color=#F3CE94>50%</color>", "사격 속도 <color=#F3CE94>80%</color>", 3.0, "3"},
        {0, 1, "Lv.1 소총병", "데미지 <color=#F3CE94>50%</color>", "사격 속도 <color=#F3CE94>80%</color>", 12.0, "12"},
        {1, 0, "Lv.0 의무병", "데미지 <color=#F3CE94>15%</color>", "사격 속도 <color=#F3CE94>60%</color>", 30.0, "30"},
        {1, 1, "Lv.1 의무병", "데미지 <color=#F3CE94>15%</color>", "사격 속도 <color=#F3CE94>60%</color>", 20.0, "20"},
        // Two levels of growth formed in 32-bit floats.
        {1, 3, "Lv.3 의무병", "데미지 <color=#F3CE94>15.2000000029802%</color>", "사격 속도 <color=#F3CE94>61%</color>",
         80.0, "80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        SoldierLabField field;
        field.SetLevel(c.entry, c.level);
        field.Start();
        const Soldier& row = field.soldier(c.entry);
        EXPECT_EQ(row.t_Title->text(), c.title);
        EXPECT_EQ(row.t_Damage->text(), c.damage);
        EXPECT_EQ(row.t_Speed->text(), c.speed);
        EXPECT_EQ(field.lab->Cost(c.entry), c.cost);
        EXPECT_EQ(row.t_ConsomeForce->text(), c.costLabel);
        // Exactly one set of buttons is visible: learn at level 0, deploy and level up from level
        // 1.
        EXPECT_EQ(row.equipButton->activeSelf(), c.level >= 1);
        EXPECT_EQ(row.levelUpButton->activeSelf(), c.level >= 1);
        EXPECT_EQ(row.learnButton->activeSelf(), c.level <= 0);
    }
}

TEST(SoldierLabTest, LearningAndLevellingSpendForceAndRewriteTheRow) {
    SoldierLabField field;
    field.Start();
    // Enough for learning at 30 and one level at 20, so the third attempt meets an empty ledger.
    field.GiveForce(30.0 + 20.0);

    field.lab->LevelUp(1);
    EXPECT_EQ(field.Force(), 20.0);
    EXPECT_EQ(field.lab->Level(1), 1);
    // The label already quotes the next step, 5 × 2² = 20, not the 30 just paid.
    EXPECT_EQ(field.soldier(1).t_ConsomeForce->text(), "20");
    EXPECT_TRUE(field.soldier(1).equipButton->activeSelf());
    EXPECT_FALSE(field.soldier(1).learnButton->activeSelf());

    field.lab->LevelUp(1);
    EXPECT_EQ(field.Force(), 0.0);
    EXPECT_EQ(field.lab->Level(1), 2);
    EXPECT_EQ(field.soldier(1).t_Title->text(), "Lv.2 의무병");

    field.lab->LevelUp(1);  // 45 needed, none left
    EXPECT_EQ(field.toast->text(), "응축된 힘이 부족합니다");
    EXPECT_EQ(field.Force(), 0.0);
    EXPECT_EQ(field.lab->Level(1), 2);
}

TEST(SoldierLabTest, BattleEntryGivesTheAdjutantItsShareOfThePlayer) {
    SoldierLabField field;
    field.SetLevel(0, 1);
    // The stored choice counts from one, so 1 means the soldier at index 0.
    field.progress().SetInt(StoreKey::EquipSoldier, 1);
    field.Start();

    field.lab->StatusRefresh();

    // 50 % of 200 with the 32-bit percentage factor.
    EXPECT_DOUBLE_EQ(field.adjutantGun->damage, 99.99999776482582);
    // 80 % of the player's 1.5 shots a second.
    EXPECT_FLOAT_EQ(field.adjutant->attackSpeed, 1.1999999f);
    EXPECT_TRUE(field.AdjutantShown());
    EXPECT_EQ(field.adjutantGun->effectNumber, 10);
    EXPECT_FALSE(field.adjutantGun->penetration);
    EXPECT_EQ(field.adjutant->soldierType, SoldierType::RifleMan);
}

TEST(SoldierLabTest, AnAdjutantSentOutGetsThePiercingBulletOnlyWhenOwned) {
    SoldierLabField field;
    field.SetLevel(2, 1);
    field.progress().SetInt(StoreKey::EquipSoldier, 3);
    field.Start();
    // Set after Start() to show that ownership of the piercing bullet is read at battle entry, not
    // at creation.
    field.progress().SetInt(StoreKey::T_Penetration, 1);

    field.lab->StatusRefresh();
    EXPECT_EQ(field.adjutantGun->effectNumber, 8);
    EXPECT_TRUE(field.adjutantGun->penetration);

    // Already on the field: the next entry keeps its projectile even when the flag changes.
    field.progress().SetInt(StoreKey::T_Penetration, 0);
    // Raising the level at the same time separates the two rules: damage is recomputed at every
    // entry, here to 80 + 5 = 85 percent, while the projectile is chosen only when the adjutant
    // goes from hidden to shown.
    field.SetLevel(2, 2);
    field.lab->StatusRefresh();
    EXPECT_EQ(field.adjutantGun->effectNumber, 8);
    EXPECT_TRUE(field.adjutantGun->penetration);
    EXPECT_DOUBLE_EQ(field.adjutantGun->damage, 169.9999962002039);  // 85 % of 200

    // Sent home and out again, it gets the plain bullet.
    field.adjutant->gameObject().SetActive(false);
    // The flag is still 0 from above. Hiding the adjutant makes this entry a new departure, so the
    // flag finally takes effect.
    field.lab->StatusRefresh();
    EXPECT_EQ(field.adjutantGun->effectNumber, 10);
    EXPECT_FALSE(field.adjutantGun->penetration);
}

TEST(SoldierLabTest, DeployingAgainWithdrawsAndTheAdjutantStaysHome) {
    SoldierLabField field;
    field.SetLevel(1, 1);
    field.Start();
    // The fixture gave the adjutant a kind the lab never sets, so this proves that creation writes
    // the rifleman even when no choice is stored.
    EXPECT_EQ(field.adjutant->soldierType, SoldierType::RifleMan);

    field.lab->Equip(1);
    EXPECT_EQ(field.soldier(1).t_EquipButton->text(), "출정 해제");
    EXPECT_EQ(field.lab->currentSoldier, 2);
    // The default of -1 keeps a missing key apart from a stored 0, which matters below where 0 is
    // the value written on withdrawal.
    EXPECT_EQ(field.progress().GetInt(StoreKey::EquipSoldier, -1), 2);
    EXPECT_EQ(field.adjutant->soldierType, SoldierType::Medic);
    field.lab->StatusRefresh();
    EXPECT_TRUE(field.AdjutantShown());

    // The same call on the deployed soldier works as a switch: it clears the choice and puts the
    // kind back to rifleman.
    field.lab->Equip(1);
    EXPECT_EQ(field.soldier(1).t_EquipButton->text(), "출정");
    EXPECT_EQ(field.lab->currentSoldier, 0);
    EXPECT_EQ(field.progress().GetInt(StoreKey::EquipSoldier, -1), 0);
    EXPECT_EQ(field.adjutant->soldierType, SoldierType::RifleMan);
    // The adjutant was shown by the earlier entry, so with no choice left he must end up hidden
    // again.
    field.lab->StatusRefresh();
    EXPECT_FALSE(field.AdjutantShown());
}

TEST(SoldierLabTest, DeployingAnotherSoldierRelabelsTheFirst) {
    SoldierLabField field;
    field.SetLevel(0, 1);
    field.SetLevel(2, 1);
    field.progress().SetInt(StoreKey::EquipSoldier, 1);
    field.Start();
    EXPECT_EQ(field.soldier(0).t_EquipButton->text(), "출정 해제");
    // Creation writes the deploy text of the chosen row alone; the other rows keep what the editor
    // gave them.
    EXPECT_EQ(field.soldier(2).t_EquipButton->text(), kEditorEquipText);

    // Moving the deployment touches two rows: the old one gets the plain text and the new one the
    // withdraw text. Without the first step two soldiers would look deployed.
    field.lab->Equip(2);

    EXPECT_EQ(field.soldier(0).t_EquipButton->text(), "출정");
    EXPECT_EQ(field.soldier(2).t_EquipButton->text(), "출정 해제");
    EXPECT_EQ(field.lab->currentSoldier, 3);
    EXPECT_EQ(field.progress().GetInt(StoreKey::EquipSoldier, -1), 3);
    EXPECT_EQ(field.adjutant->soldierType, SoldierType::Sniper);
}

TEST(SoldierLabTest, DeployingASoldierNotLearnedIsIgnored) {
    SoldierLabField field;
    field.SetLevel(0, 1);
    field.progress().SetInt(StoreKey::EquipSoldier, 1);
    field.Start();

    // The third soldier is still at level 0. The request is dropped without a toast, and the
    // earlier deployment stays in the labels, the store and the adjutant.
    field.lab->Equip(2);

    EXPECT_EQ(field.soldier(0).t_EquipButton->text(), "출정 해제");
    EXPECT_EQ(field.soldier(2).t_EquipButton->text(), kEditorEquipText);
    EXPECT_EQ(field.lab->currentSoldier, 1);
    EXPECT_EQ(field.progress().GetInt(StoreKey::EquipSoldier, -1), 1);
    EXPECT_EQ(field.adjutant->soldierType, SoldierType::RifleMan);
    EXPECT_EQ(field.toast->text(), "");
}

TEST(SoldierLabTest, CreationSetsTheKindOfTheStoredChoice) {
    SoldierLabField field;
    field.SetLevel(1, 4);
    field.progress().SetInt(StoreKey::EquipSoldier, 2);
    field.Start();

    // The choice and the kind are restored at creation, but damage is still zero because only
    // StatusRefresh() derives it from the player's weapon.
    EXPECT_EQ(field.lab->currentSoldier, 2);
    EXPECT_EQ(field.adjutant->soldierType, SoldierType::Medic);
    EXPECT_EQ(field.soldier(1).t_EquipButton->text(), "출정 해제");
    EXPECT_EQ(field.soldier(0).t_EquipButton->text(), kEditorEquipText);
    // Its values wait for the battle entry.
    EXPECT_EQ(field.adjutantGun->damage, 0.0);
    EXPECT_FALSE(field.AdjutantShown());
}

}  // namespace
