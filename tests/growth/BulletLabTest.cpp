/*
 * Exercises the bullet upgrade screen together with the components it drives: the currency ledger,
 * the player's gun, the damage statistic, the stored progress, the toast and the button texts. The
 * fixture wires these up in its constructor; a test stores levels or a choice, calls Start() so
 * that they are taken over, then calls LevelUp() or Equip() and compares the results. No frames
 * are run after that, so a call must refresh labels and statistic before it returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/PlayerController.h"
#include "battle/WeaponController.h"
#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/StoreKeys.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "growth/BulletLab.h"
#include "growth/PlayerInfomation.h"
#include "growth/WeaponLab.h"
#include "support/ShooterField.h"
#include "ui/GameSystem.h"
#include "ui/WarningManager.h"

namespace {

using testing_support::ShooterField;

constexpr double kBaseDamage = 100.0;
// A placeholder on the equip buttons: finding it later proves that the lab has not written that
// label.
constexpr char kEditorEquipText[] = "editor";

// The player with his gun, the ledger, the toast, the statistics (with a weapon lab that adds
// nothing, so the damage statistic is 100 raised by the bullet bonus) and a bullet lab of four
// kinds. The test stores levels and choices, then calls Start().
class BulletLabField : public ShooterField {
public:
    BulletLabField() {
        engine::GameObject& system = scene().CreateObject("system");
        click = &system.AddComponent<engine::AudioSource>();
        system.AddComponent<GameSystem>().audioSource = click;
        scene().CreateObject("ledger").AddComponent<CurrencyManager>();
        WarningManager& warnings = scene().CreateObject("warnings").AddComponent<WarningManager>();
        warnings.toast = &scene().CreateObject("toast");
        warnings.label = toast = &Label("toast text");

        gun = &scene().CreateObject("gun").AddComponent<WeaponController>();
        // A number that none of the kinds sets, so a later 10, 8 or 13 must have been written by
        // the lab.
        gun->effectNumber = 99;
        player->weapon = gun;

        weaponLab = &scene().CreateObject("weapon lab").AddComponent<WeaponLab>();
        weaponLab->upgradeUI.resize(kStautsCount);
        for (std::size_t i = 0; i < weaponLab->upgradeUI.size(); ++i) {
            weaponLab->upgradeUI[i].SaveKey = "Upgrade" + std::to_string(i);
        }
        info = &scene().CreateObject("info").AddComponent<PlayerInfomation>();
        info->statusUI.resize(kStautsCount);
        info->statusUI[0].defaultValue = kBaseDamage;
        info->weaponLab = weaponLab;

        lab = &scene().CreateObject("bullet lab").AddComponent<BulletLab>();
        // The lab and the statistics are separate components; this link lets the damage total
        // include the equipped bullet's bonus.
        info->bulletLab = lab;
        // The numbers are the base bonus in per cent, the bonus per level, the price of learning
        // and the price factor. The price of a level is the factor times the square of the level
        // being bought: 2 x 1 at level 0, 2 x 4 at level 1.
        AddBullet("일반탄", 5.0, 2.0f, 0.0, 2.0);
        AddBullet("관통탄", 10.0, 3.0f, 30.0, 5.0);
        AddBullet("연쇄탄", 10.0, 0.1f, 100.0, 10.0);
        AddBullet("시험탄", 1.0, 1.0f, 1.0, 1.0);
    }

    void AddBullet(const std::string& name, double defaultValue, float grow, double learn, double bloodGrow) {
        Bullet bullet;
        bullet.name = name;
        bullet.t_Title = &Label(name + " title");
        bullet.t_Damage = &Label(name + " damage");
        bullet.t_ConsomeBlood = &Label(name + " cost");
        bullet.t_EquipButton = &Label(name + " equip text");
        bullet.t_EquipButton->SetText(kEditorEquipText);
        bullet.defaultValue = defaultValue;
        bullet.GrowValue = grow;
        bullet.learnValue = learn;
        bullet.BloodGrowValue = bloodGrow;
        // The size is read before the bullet is added, so it equals the bullet's index and the
        // keys run from Bullet0 upwards.
        bullet.SaveKey = "Bullet" + std::to_string(lab->bullets.size());
        bullet.equipButton = &scene().CreateObject(name + " equip");
        bullet.learnButton = &scene().CreateObject(name + " learn");
        bullet.levelUpButton = &scene().CreateObject(name + " level up");
        lab->bullets.push_back(bullet);
    }

    void Start() { Begin(); }

    const Bullet& bullet(int i) const { return lab->bullets[static_cast<std::size_t>(i)]; }
    // Writes to the stored progress, not to the lab, so it has to come before Start() to have an
    // effect on the levels taken at creation.
    void SetLevel(int i, int level) { progress().SetInt(bullet(i).SaveKey, level); }
    double Blood() { return CurrencyManager::instance().GetValue(Currency::혈액샘플); }
    void GiveBlood(double amount) { CurrencyManager::instance().Increase(Currency::혈액샘플, amount); }
    // Reads the stored total rather than calculating it, so a check fails when the lab changes its
    // bonus without having the statistics recalculated.
    double DamageStatistic() const { return info->statusUI[0].totalValue; }

    engine::AudioSource* click = nullptr;
    engine::Text* toast = nullptr;
    WeaponController* gun = nullptr;
    WeaponLab* weaponLab = nullptr;
    PlayerInfomation* info = nullptr;
    BulletLab* lab = nullptr;
};

// Kind 0 is the exception among the bullets: it is owned and equipped at level 0, and its growth
// counts from the first level bought.
TEST(BulletLabTest, StartingBulletAtLevelZeroIsEquippedWithItsBaseBonusAndCostsOneFactor) {
    BulletLabField field;
    field.Start();

    EXPECT_EQ(field.lab->currentBullet, 0);
    EXPECT_EQ(field.lab->total_GrowValue, 5.0);
    // The bonus is multiplied by 0.01 held as a float, about 0.0099999998, which puts the result
    // slightly below 105. The other damage figures in these tests come about the same way.
    EXPECT_DOUBLE_EQ(field.DamageStatistic(), 104.99999988824129);  // 100 raised by 5 %, the percentage in 32 bits
    EXPECT_EQ(field.bullet(0).t_EquipButton->text(), "장착중");
    // Creation labels the equipped bullet only; the others keep the text they came with.
    EXPECT_EQ(field.bullet(1).t_EquipButton->text(), kEditorEquipText);
    EXPECT_EQ(field.bullet(0).t_Title->text(), "Lv.0 일반탄");
    EXPECT_EQ(field.bullet(0).t_Damage->text(), "데미지 <color=#F3CE94>5%</color> 증가");
    EXPECT_EQ(field.lab->Cost(0), 2.0);
    EXPECT_EQ(field.bullet(0).t_ConsomeBlood->text(), "2");
    // The kind equipped at creation sets the gun.
    EXPECT_EQ(field.gun->effectNumber, 10);
    EXPECT_FALSE(field.gun->penetration);
    EXPECT_FALSE(field.gun->chain);
    // The starting bullet's buttons stay as the scene made them; a bullet not learned offers
    // only learning.
    EXPECT_TRUE(field.bullet(0).learnButton->activeSelf());
    EXPECT_FALSE(field.bullet(1).equipButton->activeSelf());
    EXPECT_FALSE(field.bullet(1).levelUpButton->activeSelf());
    EXPECT_TRUE(field.bullet(1).learnButton->activeSelf());

    // Exactly the price, so a balance equal to the cost has to be enough.
    field.GiveBlood(2.0);
    field.lab->LevelUp(0);

    EXPECT_EQ(field.Blood(), 0.0);
    EXPECT_EQ(field.lab->Level(0), 1);
    // The base of 5 plus one level of 2. The next price is 2 x 2 x 2 = 8.
    EXPECT_EQ(field.lab->total_GrowValue, 7.0);
    EXPECT_DOUBLE_EQ(field.DamageStatistic(), 106.99999984353781);  // 100 raised by 7 %, the percentage in 32 bits
    EXPECT_EQ(field.bullet(0).t_Title->text(), "Lv.1 일반탄");
    EXPECT_EQ(field.bullet(0).t_ConsomeBlood->text(), "8");
    // One successful purchase plays one click, through the audio source shared with GameSystem.
    EXPECT_EQ(field.click->playCount(), 1u);
}

TEST(BulletLabTest, LearningCostsTheLearningPriceAndBringsOnlyTheBaseBonus) {
    BulletLabField field;
    field.Start();
    // At level 0 a bullet other than the starting one costs its learning price, not the factor
    // times one.
    EXPECT_EQ(field.lab->Cost(1), 30.0);
    EXPECT_EQ(field.bullet(1).t_ConsomeBlood->text(), "30");
    EXPECT_EQ(field.lab->DamageBonus(1), 10.0);

    field.GiveBlood(30.0);
    field.lab->LevelUp(1);

    EXPECT_EQ(field.Blood(), 0.0);
    EXPECT_EQ(field.lab->Level(1), 1);
    EXPECT_EQ(field.lab->DamageBonus(1), 10.0);
    // From level 1 the square rule takes over: 5 x 2 x 2 = 20.
    EXPECT_EQ(field.lab->Cost(1), 20.0);
    EXPECT_EQ(field.bullet(1).t_Title->text(), "Lv.1 관통탄");
    EXPECT_EQ(field.bullet(1).t_ConsomeBlood->text(), "20");
    EXPECT_TRUE(field.bullet(1).equipButton->activeSelf());
    EXPECT_TRUE(field.bullet(1).levelUpButton->activeSelf());
    EXPECT_FALSE(field.bullet(1).learnButton->activeSelf());
    // Not equipped: neither the bonus nor the damage statistic moves.
    EXPECT_EQ(field.lab->total_GrowValue, 5.0);
    EXPECT_DOUBLE_EQ(field.DamageStatistic(), 104.99999988824129);  // 100 raised by 5 %, the percentage in 32 bits

    field.GiveBlood(20.0);
    field.lab->LevelUp(1);
    // Level 2 is the first to add growth for a learned bullet: 10 + 3 x (2 - 1) = 13. The equipped
    // total stays at 5 until this kind is equipped.
    EXPECT_EQ(field.lab->DamageBonus(1), 13.0);
    EXPECT_EQ(field.lab->total_GrowValue, 5.0);
    EXPECT_DOUBLE_EQ(field.DamageStatistic(), 104.99999988824129);  // 100 raised by 5 %, the percentage in 32 bits

    field.lab->Equip(1);
    EXPECT_EQ(field.lab->total_GrowValue, 13.0);
    EXPECT_DOUBLE_EQ(field.DamageStatistic(), 112.99999970942736);  // 100 raised by 13 %, the percentage in 32 bits
}

TEST(BulletLabTest, EquippingSetsTheGunAndTheButtonTexts) {
    // The rows form one sequence on a single field and cannot be reordered freely: the row for
    // kind 3 expects the gun settings left by the row before it.
    struct Step {
        int equip;
        int effectNumber;
        bool penetration;
        bool chain;
        double bonus;   // per cent: the base of a bullet at its first level, or the starting one's own
        double damage;  // 100 raised by the bonus through the 32-bit percentage factor
    };
    // Kind 3 has no projectile of its own: the gun keeps the chain bullet's settings.
    const Step steps[] = {{1, 8, true, false, 10.0, 109.99999977648258},
                          {2, 13, false, true, 10.0, 109.99999977648258},
                          {3, 13, false, true, 1.0, 100.99999997764826},
                          {0, 10, false, false, 5.0, 104.99999988824129}};
    BulletLabField field;
    // Level 1 makes kinds 1 to 3 owned while giving just their base bonus. Kind 0 stays at level
    // 0.
    for (int i = 1; i <= 3; ++i) field.SetLevel(i, 1);
    field.Start();
    int previous = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.equip);
        field.lab->Equip(step.equip);
        EXPECT_EQ(field.lab->currentBullet, step.equip);
        // The fallback of -1 is not a valid kind, so a choice that was never stored cannot pass
        // for kind 0.
        EXPECT_EQ(field.progress().GetInt(StoreKey::EquipBullet, -1), step.equip);
        EXPECT_EQ(field.gun->effectNumber, step.effectNumber);
        EXPECT_EQ(field.gun->penetration, step.penetration);
        EXPECT_EQ(field.gun->chain, step.chain);
        // The bullet being replaced gets the plain equip text back, which is why the loop
        // remembers the previous kind.
        EXPECT_EQ(field.bullet(previous).t_EquipButton->text(), "장착");
        EXPECT_EQ(field.bullet(step.equip).t_EquipButton->text(), "장착중");
        EXPECT_EQ(field.lab->total_GrowValue, step.bonus);
        EXPECT_DOUBLE_EQ(field.DamageStatistic(), step.damage);
        previous = step.equip;
    }
}

TEST(BulletLabTest, EquippingABulletNotOwnedOrTheEquippedOneIsIgnored) {
    BulletLabField field;
    field.SetLevel(1, 1);
    field.Start();
    // Kind 2 has level 0 and kind 0 is already equipped, so the two values cover both reasons for
    // ignoring the call. Neither may store a choice, change a label or raise a toast.
    for (int ignored : {2, 0}) {
        SCOPED_TRACE(ignored);
        field.lab->Equip(ignored);
        EXPECT_EQ(field.lab->currentBullet, 0);
        EXPECT_FALSE(field.progress().HasKey(StoreKey::EquipBullet));
        EXPECT_EQ(field.gun->effectNumber, 10);
        EXPECT_EQ(field.bullet(0).t_EquipButton->text(), "장착중");
        EXPECT_EQ(field.bullet(2).t_EquipButton->text(), kEditorEquipText);
        EXPECT_EQ(field.toast->text(), "");
    }
    // The starting bullet is owned at level 0 and can be equipped back.
    field.lab->Equip(1);
    // Equipping kind 1 first makes this a real change; otherwise the call would be ignored as
    // already equipped.
    field.lab->Equip(0);
    EXPECT_EQ(field.lab->currentBullet, 0);
    EXPECT_EQ(field.gun->effectNumber, 10);
}

TEST(BulletLabTest, ShortOfBloodSpendsNothing) {
    BulletLabField field;
    field.SetLevel(0, 3);
    field.Start();
    // One unit below the price, the closest whole amount that must still be refused.
    field.GiveBlood(31.0);  // the next level costs 2 × 16

    field.lab->LevelUp(0);

    EXPECT_EQ(field.toast->text(), "혈액 샘플이 부족합니다");
    EXPECT_EQ(field.Blood(), 31.0);
    EXPECT_EQ(field.lab->Level(0), 3);
    // The unchanged bonus of level 3: 5 + 3 x 2 = 11.
    EXPECT_EQ(field.lab->total_GrowValue, 11.0);
}

TEST(BulletLabTest, CreationTakesTheStoredChoiceAndShowsThe32BitGrowth) {
    BulletLabField field;
    field.SetLevel(2, 3);
    // The stored choice goes straight into effect at creation. Kind 0 is not equipped first, which
    // its untouched button text confirms further down.
    field.progress().SetInt(StoreKey::EquipBullet, 2);
    field.Start();

    // Two bonus levels of 0.1 formed in 32-bit floats.
    const double bonus = 10.0 + static_cast<double>(0.1f * 2.0f);
    EXPECT_EQ(field.lab->currentBullet, 2);
    EXPECT_EQ(field.lab->total_GrowValue, bonus);
    EXPECT_DOUBLE_EQ(field.DamageStatistic(), 110.19999977499246);
    // The label shows the widened float sum with 15 significant digits, so the excess of 0.2f over
    // 0.2 becomes visible. Doing the growth in double would print 10.2 instead.
    EXPECT_EQ(field.bullet(2).t_Damage->text(), "데미지 <color=#F3CE94>10.2000000029802%</color> 증가");
    EXPECT_EQ(field.bullet(2).t_Title->text(), "Lv.3 연쇄탄");
    // The price of the fourth level: 10 x 4 x 4.
    EXPECT_EQ(field.bullet(2).t_ConsomeBlood->text(), "160");
    EXPECT_EQ(field.bullet(2).t_EquipButton->text(), "장착중");
    EXPECT_EQ(field.bullet(0).t_EquipButton->text(), kEditorEquipText);
    EXPECT_EQ(field.gun->effectNumber, 13);
    EXPECT_TRUE(field.gun->chain);
}

}  // namespace
