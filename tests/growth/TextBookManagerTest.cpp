/*
 * Covers the textbook collection: counting stored copies into totals, drawing books for crystals
 * and buying ten copies of a chosen book for emblems. TextbookField builds seven books and links
 * them to a statistics screen, so a purchase can be followed from the store through the running
 * totals to the damage statistic. Start() runs creation, which counts the copies stored
 * beforehand. Purchases then update the totals step by step, and ExpectTotalsMatchRecount()
 * compares them with a fresh count from the store.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/StoreKeys.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "growth/PlayerInfomation.h"
#include "growth/TextBookManager.h"
#include "growth/WeaponLab.h"
#include "support/GameHarness.h"
#include "ui/GameSystem.h"
#include "ui/WarningManager.h"

namespace {

using testing_support::GameHarness;

// With a base of 100 the damage statistic reads directly as 100 plus the book percentage.
constexpr double kBaseDamage = 100.0;
constexpr char kHighlightOwned[] = "<color=#F3CE94>보유중</color>";

// The values are positions in the collection and must follow the order of the AddBook() calls. A
// plain enum is used so that they convert to the int indices without a cast.
enum Book { 기초 = 0, 실전 = 1, 체력 = 2, 방어 = 3, 급소 = 4, 속도 = 5, 전설 = 6 };

// The ledger, the toast, the statistics (with a weapon lab that adds nothing, so the damage
// statistic is 100 raised by the textbook damage total) and a collection of seven books: one of
// each total, one of a statistic without a total, and a retention book. The test stores copies,
// then calls Start().
class TextbookField : public GameHarness {
public:
    TextbookField() {
        scene().CreateObject("system").AddComponent<GameSystem>();
        scene().CreateObject("ledger").AddComponent<CurrencyManager>();
        WarningManager& warnings = scene().CreateObject("warnings").AddComponent<WarningManager>();
        warnings.toast = &scene().CreateObject("toast");
        warnings.label = toast = &Label("toast text");

        weaponLab = &scene().CreateObject("weapon lab").AddComponent<WeaponLab>();
        // One default upgrade per statistic is needed even though none adds anything, because the
        // statistics screen skips a statistic without an upgrade.
        weaponLab->upgradeUI.resize(kStautsCount);
        for (std::size_t i = 0; i < weaponLab->upgradeUI.size(); ++i) {
            weaponLab->upgradeUI[i].SaveKey = "Upgrade" + std::to_string(i);
        }
        info = &scene().CreateObject("info").AddComponent<PlayerInfomation>();
        info->statusUI.resize(kStautsCount);
        // The damage record is the only one given a base, as it is the only statistic these tests
        // read.
        info->statusUI[0].defaultValue = kBaseDamage;
        info->weaponLab = weaponLab;

        books = &scene().CreateObject("textbooks").AddComponent<TextBookManager>();
        info->textbook = books;
        books->t_Count = &Label("count");
        books->t_Damage = &Label("damage");
        books->t_Hp = &Label("hp");
        books->t_Def = &Label("def");
        books->t_CriticalDamage = &Label("critical damage");
        AddBook("기초 교본", Stauts::데미지, 1.0);
        AddBook("실전 교본", Stauts::데미지, 2.0);
        AddBook("체력 교본", Stauts::생명력, 1.5);
        AddBook("방어 교본", Stauts::방어력, 0.5);
        AddBook("급소 교본", Stauts::치명타데미지, 2.5);
        AddBook("속도 교본", Stauts::사격속도, 3.0);
        AddBook("전설 교본", Stauts::데미지, 5.0, true);
    }

    // The growth is a percentage per copy. A retention book shows whether it is owned instead of a
    // number of copies, though its copies still count towards the totals.
    void AddBook(const std::string& name, Stauts stat, double grow, bool retention = false) {
        Textbook book;
        book.name = name;
        book.t_Descript = &Label(name + " descript");
        book.t_Count = &Label(name + " count");
        book.retention = retention;
        book.GrowType = stat;
        book.GrowValue = grow;
        // Uses the size before the push_back, so the key's number equals the book's index.
        book.SaveKey = "Book" + std::to_string(books->textbooks.size());
        books->textbooks.push_back(book);
    }

    void Start() { Begin(); }

    const Textbook& book(int i) const { return books->textbooks[static_cast<std::size_t>(i)]; }
    // Reads the store rather than a label, so it shows what was really saved.
    int Copies(int i) { return progress().GetInt(book(i).SaveKey, 0); }
    void SetCopies(int i, int copies) { progress().SetInt(book(i).SaveKey, copies); }
    double Amount(Currency currency) { return CurrencyManager::instance().GetValue(currency); }
    void Give(Currency currency, double amount) { CurrencyManager::instance().Increase(currency, amount); }
    double DamageStatistic() const { return info->statusUI[0].totalValue; }

    // Holds copies of the numbers and label texts, so an earlier reading survives the recount that
    // overwrites the originals.
    struct Totals {
        int count;
        double damage, hp, def, criticalDamage;
        std::string countLabel, damageLabel;
    };
    Totals Read() const {
        return {books->total_Count, books->total_Damage, books->total_Hp, books->total_Def,
                books->total_CriticalDamage, books->t_Count->text(), books->t_Damage->text()};
    }
    // The running totals agree with a recount of the stored copies, and the store has the count.
    void ExpectTotalsMatchRecount() {
        // The running state has to be captured before Refresh(0), which counts the stored copies
        // again and rewrites the totals and labels. Reading it later would compare the recount
        // with itself.
        const Totals running = Read();
        EXPECT_EQ(progress().GetInt(StoreKey::TextbookCount, -1), running.count);
        books->Refresh(0);
        const Totals recount = Read();
        EXPECT_EQ(running.count, recount.count);
        // Exact equality is possible because the growth values are multiples of 0.5, whose sums
        // are exact in a double whatever the order of adding.
        EXPECT_EQ(running.damage, recount.damage);
        EXPECT_EQ(running.hp, recount.hp);
        EXPECT_EQ(running.def, recount.def);
        EXPECT_EQ(running.criticalDamage, recount.criticalDamage);
        EXPECT_EQ(running.countLabel, recount.countLabel);
        EXPECT_EQ(running.damageLabel, recount.damageLabel);
    }

    engine::Text* toast = nullptr;
    WeaponLab* weaponLab = nullptr;
    PlayerInfomation* info = nullptr;
    TextBookManager* books = nullptr;
};

TEST(TextBookManagerTest, CreationCountsTheStoredCopiesAndWritesEveryLabel) {
    TextbookField field;
    field.SetCopies(기초, 2);
    field.SetCopies(실전, 3);
    field.SetCopies(체력, 3);
    field.SetCopies(방어, 1);
    field.SetCopies(급소, 4);
    field.SetCopies(속도, 5);
    field.Start();

    // 2 + 3 + 3 + 1 + 4 + 5 = 18 copies. Damage adds up two books, 2 × 1 + 3 × 2 = 8. The five
    // fire-rate books are part of the count but feed none of the four totals.
    EXPECT_EQ(field.books->total_Count, 18);
    EXPECT_EQ(field.books->total_Damage, 8.0);
    EXPECT_EQ(field.books->total_Hp, 4.5);
    EXPECT_EQ(field.books->total_Def, 0.5);
    EXPECT_EQ(field.books->total_CriticalDamage, 10.0);
    EXPECT_EQ(field.progress().GetInt(StoreKey::TextbookCount, -1), 18);
    EXPECT_EQ(field.books->t_Count->text(), "습득 한 교본 개수 : <color=#F3CE94>18</color>개");
    EXPECT_EQ(field.books->t_Damage->text(), "데미지 <color=#F3CE94>8%</color> 증가");
    EXPECT_EQ(field.books->t_Hp->text(), "생명력 <color=#F3CE94>4.5%</color> 증가");
    EXPECT_EQ(field.books->t_Def->text(), "방어력 <color=#F3CE94>0.5%</color> 증가");
    EXPECT_EQ(field.books->t_CriticalDamage->text(), "치명타 데미지 <color=#F3CE94>10%</color> 증가");
    EXPECT_EQ(field.book(체력).t_Descript->text(), "생명력 <color=#F3CE94>1.5%</color> 증가");
    // 4.5 % shown without decimals rounds half away from zero.
    EXPECT_EQ(field.book(체력).t_Count->text(), "보유 개수 : 3개 /  <color=#F3CE94>5%</color>");
    EXPECT_EQ(field.book(속도).t_Descript->text(), "사격속도 <color=#F3CE94>3%</color> 증가");
    // A statistic without a collection total still gets its share on the book's own row, 5 × 3 =
    // 15 percent.
    EXPECT_EQ(field.book(속도).t_Count->text(), "보유 개수 : 5개 /  <color=#F3CE94>15%</color>");
    // The collection's totals are there before the statistics read them.
    field.info->Refresh(0);
    EXPECT_DOUBLE_EQ(field.DamageStatistic(), 107.99999982118607);  // 100 raised by 8 %, the percentage in 32 bits
}

TEST(TextBookManagerTest, RetentionBookReadsNotOwnedInGreyThenOwned) {
    TextbookField field;
    field.Start();
    const Textbook& legend = field.book(전설);
    EXPECT_EQ(legend.t_Count->text(), "미보유");
    EXPECT_EQ(legend.t_Count->color(), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(legend.t_Descript->text(), "");

    // Exactly the price of ten copies. They bring 10 × 5 = 50 percent, while the row only changes
    // from not owned to owned.
    field.Give(Currency::주인의휘장, 100.0);
    field.books->ADDwithCode(전설);

    EXPECT_EQ(legend.t_Count->text(), kHighlightOwned);
    EXPECT_EQ(field.books->total_Damage, 50.0);
    // The purchase and the recount each write the row, so the owned text is checked again after
    // the second of them.
    field.books->Refresh(0);
    EXPECT_EQ(legend.t_Count->text(), kHighlightOwned);
}

TEST(TextBookManagerTest, OneDrawAddsACopyOfABookAfterTheFirst) {
    TextbookField field;
    field.Start();
    // Enough for two draws at 100 each. The odd 50 shows that the price is subtracted and the
    // balance is not simply cleared.
    field.Give(Currency::크리스탈, 250.0);
    // A scripted 0 is clamped into the drawn range: it lands on the second book.
    field.runtime().random().Script({0, 4});

    field.books->Acquisition(0);
    EXPECT_EQ(field.Copies(기초), 0);
    EXPECT_EQ(field.Copies(실전), 1);
    EXPECT_EQ(field.toast->text(), "실전 교본을 획득 했습니다");
    EXPECT_EQ(field.Amount(Currency::크리스탈), 150.0);
    EXPECT_EQ(field.book(실전).t_Count->text(), "보유 개수 : 1개 /  <color=#F3CE94>2%</color>");
    EXPECT_DOUBLE_EQ(field.DamageStatistic(), 101.99999995529652);  // 100 raised by 2 %, the percentage in 32 bits
    field.ExpectTotalsMatchRecount();

    // The second scripted number, 4, is the index of the critical damage book, so a different
    // total has to move this time.
    field.books->Acquisition(0);
    EXPECT_EQ(field.Copies(급소), 1);
    EXPECT_EQ(field.books->total_CriticalDamage, 2.5);
    EXPECT_EQ(field.books->total_Count, 2);
    field.ExpectTotalsMatchRecount();
}

TEST(TextBookManagerTest, ElevenDrawsCountEveryHitOfTheSameBook) {
    TextbookField field;
    field.SetCopies(실전, 1);
    field.Start();
    field.Give(Currency::크리스탈, 1000.0);
    // Eleven numbers for eleven draws: index 1 comes up six times, 2 twice, and 3, 5 and 6 once
    // each. The repeats matter, because a draw that counted each distinct book once would add only
    // five copies.
    field.runtime().random().Script({1, 1, 2, 1, 6, 1, 3, 5, 1, 2, 1});

    field.books->Acquisition(1);

    EXPECT_EQ(field.Amount(Currency::크리스탈), 0.0);
    EXPECT_EQ(field.toast->text(), "교본 11개를 획득 했습니다");
    EXPECT_EQ(field.Copies(기초), 0);
    EXPECT_EQ(field.Copies(실전), 1 + 6);
    EXPECT_EQ(field.Copies(체력), 2);
    EXPECT_EQ(field.Copies(방어), 1);
    EXPECT_EQ(field.Copies(속도), 1);
    EXPECT_EQ(field.Copies(전설), 1);
    // The copy owned beforehand plus the eleven drawn. Of these, seven copies at 2 percent and one
    // at 5 make the 19 percent of damage.
    EXPECT_EQ(field.books->total_Count, 12);
    EXPECT_EQ(field.books->total_Damage, 7 * 2.0 + 5.0);
    EXPECT_EQ(field.progress().GetInt(StoreKey::TextbookCount, -1), 12);
    EXPECT_DOUBLE_EQ(field.DamageStatistic(), 118.9999995753169);  // 100 raised by 19 %, the percentage in 32 bits
    field.ExpectTotalsMatchRecount();
}

TEST(TextBookManagerTest, UnscriptedDrawsNeverGiveTheFirstBook) {
    TextbookField field;
    field.Start();
    field.Give(Currency::크리스탈, 5 * 1000.0);
    // Five purchases of eleven draws give 55 copies. Without a script the books vary, so the test
    // checks only what holds for any sequence: the count, the untouched first book and the
    // agreement with a recount.
    for (int i = 0; i < 5; ++i) field.books->Acquisition(1);

    EXPECT_EQ(field.Copies(기초), 0);
    EXPECT_EQ(field.books->total_Count, 55);
    field.ExpectTotalsMatchRecount();
}

TEST(TextBookManagerTest, TenCopiesOfATwoPercentBookAddTwentyAtOnce) {
    TextbookField field;
    field.SetCopies(실전, 2);
    field.Start();
    // Brings the statistic to its value for the two stored copies first, so the later 124 shows
    // that the purchase itself refreshes it.
    field.info->Refresh(0);
    field.Give(Currency::주인의휘장, 150.0);

    // Ten copies for 100 emblems: the copies go from 2 to 12 and the damage total from 4 to 24
    // percent.
    field.books->ADDwithCode(실전);

    EXPECT_EQ(field.Amount(Currency::주인의휘장), 50.0);
    EXPECT_EQ(field.Copies(실전), 12);
    EXPECT_EQ(field.books->total_Damage, 24.0);
    EXPECT_EQ(field.books->total_Count, 12);
    EXPECT_EQ(field.toast->text(), "실전 교본 10개를 획득 했습니다");
    EXPECT_EQ(field.book(실전).t_Count->text(), "보유 개수 : 12개 /  <color=#F3CE94>24%</color>");
    EXPECT_EQ(field.books->t_Count->text(), "습득 한 교본 개수 : <color=#F3CE94>12</color>개");
    EXPECT_DOUBLE_EQ(field.DamageStatistic(), 123.9999994635582);  // 100 raised by 24 %, the percentage in 32 bits
    field.ExpectTotalsMatchRecount();

    // The first book, which no draw gives, can be bought by name.
    field.Give(Currency::주인의휘장, 50.0);
    // The balance is back at exactly 100, so the full price can be paid. Ten copies at 1 percent
    // raise the total from 24 to 34.
    field.books->ADDwithCode(기초);
    EXPECT_EQ(field.Copies(기초), 10);
    EXPECT_EQ(field.books->total_Damage, 34.0);
    field.ExpectTotalsMatchRecount();
}

TEST(TextBookManagerTest, ShortCurrencyBuysNothing) {
    struct Case {
        const char* name;
        Currency currency;
        double amount;
        int acquisition;  // -1: add ten copies of the second book
        const char* warning;
    };
    // Each amount is one below the price, which tests the boundary: 100 for a draw, 1000 for
    // eleven draws and 100 for ten copies.
    const Case cases[] = {
        {"one draw", Currency::크리스탈, 99.0, 0, "크리스탈이 부족합니다"},
        {"eleven draws", Currency::크리스탈, 999.0, 1, "크리스탈이 부족합니다"},
        {"ten copies", Currency::주인의휘장, 99.0, -1, "주인의 휘장이 부족합니다"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextbookField field;
        field.SetCopies(체력, 1);
        field.Start();
        field.Give(c.currency, c.amount);
        // Taken just before the purchase so that only its own draws would show. An unchanged count
        // means the balance is checked before any book is drawn.
        const std::uint64_t drawsBefore = field.runtime().random().drawCount();

        if (c.acquisition < 0) {
            field.books->ADDwithCode(실전);
        } else {
            field.books->Acquisition(c.acquisition);
        }

        EXPECT_EQ(field.toast->text(), c.warning);
        EXPECT_EQ(field.Amount(c.currency), c.amount);
        EXPECT_EQ(field.runtime().random().drawCount(), drawsBefore);
        EXPECT_EQ(field.Copies(실전), 0);
        // The single copy stored at the start makes the expected count 1, so a total that was
        // wrongly cleared would not pass unnoticed.
        EXPECT_EQ(field.books->total_Count, 1);
        EXPECT_EQ(field.progress().GetInt(StoreKey::TextbookCount, -1), 1);
    }
}

TEST(TextBookManagerTest, ACollectionOfOneBookHasNothingToDraw) {
    TextbookField field;
    // Draws start at the second book, so a collection of one leaves an empty range.
    field.books->textbooks.resize(1);
    field.Start();
    // The price is fully covered, which makes the missing books the sole reason for the refusal.
    // The balance must still be 100 afterwards, so the range is checked before payment.
    field.Give(Currency::크리스탈, 100.0);
    // Created before the call, so that the error reported during the draw is captured.
    engine::LogCapture log;

    field.books->Acquisition(0);

    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "at least two books"));
    EXPECT_EQ(field.Amount(Currency::크리스탈), 100.0);
    EXPECT_EQ(field.Copies(기초), 0);
}

}  // namespace
