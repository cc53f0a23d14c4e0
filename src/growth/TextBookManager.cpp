/*
 * Sells textbook copies, stores them per book and keeps running totals of their percentages. Draw
 * and ADDwithCode write the new copies to the progress store first; the labels and totals are then
 * brought up to date either by Gain, which adds just the change, or by Refresh(0), which recounts
 * the store. Both paths end in WriteSummary, which also saves the overall count. PlayerInfomation
 * is refreshed last, once the totals are current.
 */
#include "growth/TextBookManager.h"

#include <cstddef>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/GameStores.h"
#include "core/NumberFormat.h"
#include "core/StoreKeys.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "growth/PlayerInfomation.h"
#include "ui/GameSystem.h"
#include "ui/ScreenRefs.h"
#include "ui/WarningManager.h"

namespace {

using screen::SetText;

// A retention book that is not owned yet is greyed out.
constexpr glm::vec4 kNotOwnedColour(0.5f, 0.5f, 0.5f, 1.0f);

// Draws pick among the books after the first; the first is never drawn.
constexpr int kFirstDrawnBook = 1;

// The store is the only record of copies; a book never gained has no entry and counts as 0.
std::int32_t Copies(const Textbook& book) { return GameStores::progress().GetInt(book.SaveKey, 0); }

void WriteBookLabels(const Textbook& book, std::int32_t copies) {
    // A retention book shows owned or not owned instead of a number, and its description label is
    // left untouched.
    if (book.retention) {
        if (book.t_Count == nullptr) return;
        if (copies > 0) {
            book.t_Count->SetText("<color=#F3CE94>보유중</color>");
        } else {
            book.t_Count->SetText("미보유");
            book.t_Count->SetColor(kNotOwnedColour);
        }
        return;
    }
    // The description gives the gain of one copy, the count label that of all copies: at 1.5
    // percent per copy and 4 copies they read 1.5% and 6%.
    SetText(book.t_Descript, std::string(StautsName(book.GrowType)) + " <color=#F3CE94>" +
                                 NumberFormat::General(book.GrowValue) + "%</color> 증가");
    SetText(book.t_Count, "보유 개수 : " + NumberFormat::Integer(copies) + "개 /  <color=#F3CE94>" +
                              NumberFormat::Fixed(book.GrowValue * static_cast<double>(copies), 0) + "%</color>");
}

}  // namespace

TextBookManager& TextBookManager::instance() { return engine::Scene::Current().Instance<TextBookManager>(); }

void TextBookManager::Awake() { Refresh(0); }

void TextBookManager::Refresh(std::int32_t type) {
    if (type != 0) {
        Gain(type - 1, 1);
        return;
    }
    // The totals start from zero because the loop adds every stored copy again; without this a
    // second recount would double them.
    total_Count = 0;
    total_Damage = 0.0;
    total_Hp = 0.0;
    total_Def = 0.0;
    total_CriticalDamage = 0.0;
    for (const Textbook& book : textbooks) {
        const std::int32_t copies = Copies(book);
        WriteBookLabels(book, copies);
        total_Count += copies;
        // A book whose statistic has no total still counts towards total_Count.
        if (double* total = Total(book.GrowType)) *total += book.GrowValue * static_cast<double>(copies);
    }
    WriteSummary();
}

void TextBookManager::Gain(std::int32_t index, std::int32_t copies) {
    if (!Has(index)) return;
    const Textbook& book = textbooks[static_cast<std::size_t>(index)];
    // Reads the stored count, so callers must save the new copies before calling Gain; otherwise
    // the label lags behind the totals, which take their change from the argument.
    WriteBookLabels(book, Copies(book));
    total_Count += copies;
    if (double* total = Total(book.GrowType)) *total += static_cast<double>(copies) * book.GrowValue;
    WriteSummary();
}

void TextBookManager::WriteSummary() {
    SetText(t_Count, "습득 한 교본 개수 : <color=#F3CE94>" + NumberFormat::Integer(total_Count) + "</color>개");
    SetText(t_Damage, "데미지 <color=#F3CE94>" + NumberFormat::General(total_Damage) + "%</color> 증가");
    SetText(t_Hp, "생명력 <color=#F3CE94>" + NumberFormat::General(total_Hp) + "%</color> 증가");
    SetText(t_Def, "방어력 <color=#F3CE94>" + NumberFormat::General(total_Def) + "%</color> 증가");
    SetText(t_CriticalDamage,
            "치명타 데미지 <color=#F3CE94>" + NumberFormat::General(total_CriticalDamage) + "%</color> 증가");
    // The textbook ranking board reads the count from here.
    GameStores::progress().SetInt(StoreKey::TextbookCount, total_Count);
}

void TextBookManager::Acquisition(std::int32_t type) {
    GameSystem::instance().ButtonSound();
    // With one book or none there is nothing to draw from, and testing this before the payment
    // means no crystals are taken.
    if (textbooks.size() <= static_cast<std::size_t>(kFirstDrawnBook)) {
        engine::Log::Error("TextBookManager: a draw needs at least two books, the collection has " +
                           std::to_string(textbooks.size()));
        return;
    }
    const bool single = type == 0;
    // Decrease takes the price and reports whether it could, so a refusal ends the press before
    // any book is drawn.
    if (!CurrencyManager::instance().Decrease(Currency::크리스탈, single ? kDrawPrice : kElevenDrawPrice)) {
        WarningManager::instance().Warning("크리스탈이 부족합니다");
        return;
    }
    if (single) {
        const std::int32_t index = Draw();
        const Textbook& book = textbooks[static_cast<std::size_t>(index)];
        // Draw has already stored the copy; the offset of one is needed because 0 asks for a full
        // recount, so book 3 is passed as 4 and reaches Gain as 3.
        Refresh(index + 1);
        WarningManager::instance().Warning(book.name + "을 획득 했습니다");
        PlayerInfomation::instance().Refresh(PlayerInfomation::RefreshType(book.GrowType));
        return;
    }
    // The draws only write to the store, and the same book can come up several times. One recount
    // afterwards covers them all.
    for (std::int32_t i = 0; i < kElevenDraws; ++i) Draw();
    Refresh(0);
    WarningManager::instance().Warning("교본 11개를 획득 했습니다");
    // Eleven draws can raise several statistics, so refreshing a single one would not be enough.
    PlayerInfomation::instance().Refresh(0);
}

void TextBookManager::ADDwithCode(std::int32_t type) {
    GameSystem::instance().ButtonSound();
    // Tested before the payment, so an index outside the collection costs no insignia.
    if (!Has(type)) return;
    if (!CurrencyManager::instance().Decrease(Currency::주인의휘장, kTenCopiesPrice)) {
        WarningManager::instance().Warning("주인의 휘장이 부족합니다");
        return;
    }
    const Textbook& book = textbooks[static_cast<std::size_t>(type)];
    // Stored before Gain, which rereads the count for the label: 7 copies become 17 and the totals
    // grow by ten.
    GameStores::progress().SetInt(book.SaveKey, Copies(book) + kCopiesPerAdd);
    Gain(type, kCopiesPerAdd);
    WarningManager::instance().Warning(book.name + " 10개를 획득 했습니다");
    PlayerInfomation::instance().Refresh(PlayerInfomation::RefreshType(book.GrowType));
}

// Leaves labels and totals alone; the caller must follow with Refresh, or the totals fall behind
// the store.
std::int32_t TextBookManager::Draw() {
    const auto count = static_cast<int>(textbooks.size());
    const std::int32_t index = engine::Runtime::Get().random().Range(kFirstDrawnBook, count);
    const Textbook& book = textbooks[static_cast<std::size_t>(index)];
    GameStores::progress().SetInt(book.SaveKey, Copies(book) + 1);
    return index;
}

// Returns the address of the member so that callers can add to it in place; they must test for
// null first.
double* TextBookManager::Total(Stauts stat) {
    switch (stat) {
        case Stauts::데미지:
            return &total_Damage;
        case Stauts::생명력:
            return &total_Hp;
        case Stauts::방어력:
            return &total_Def;
        case Stauts::치명타데미지:
            return &total_CriticalDamage;
        default:
            return nullptr;
    }
}

bool TextBookManager::Has(std::int32_t index) const {
    return index >= 0 && static_cast<std::size_t>(index) < textbooks.size();
}
