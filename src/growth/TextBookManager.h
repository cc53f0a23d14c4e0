#pragma once
// The textbook collection: crystals buy random draws of books, master's insignia buy ten copies
// of a chosen one. It keeps the copies owned and four percentage totals (damage, health, defence,
// critical damage) that the statistics read; the totals always equal a recount of the stored
// copies.

#include <cstdint>
#include <vector>

#include "engine/Behaviour.h"
#include "growth/Textbook.h"

namespace engine {
class Text;
}

class TextBookManager : public engine::Behaviour {
public:
    // Prices: one draw, eleven draws (crystals), ten copies of a chosen book (insignia).
    static constexpr double kDrawPrice = 100.0;
    static constexpr double kElevenDrawPrice = 1000.0;
    static constexpr double kTenCopiesPrice = 100.0;
    static constexpr std::int32_t kElevenDraws = 11;
    static constexpr std::int32_t kCopiesPerAdd = 10;

    static TextBookManager& instance();

    std::vector<Textbook> textbooks;
    std::int32_t total_Count = 0;
    double total_Damage = 0.0;
    double total_Hp = 0.0;
    double total_Def = 0.0;
    double total_CriticalDamage = 0.0;
    engine::Text* t_Count = nullptr;
    engine::Text* t_Damage = nullptr;
    engine::Text* t_Hp = nullptr;
    engine::Text* t_Def = nullptr;
    engine::Text* t_CriticalDamage = nullptr;

    void Awake() override;

    // 0: recount everything; k: book k - 1 gained copies (1 after a draw, 10 after an add).
    void Refresh(std::int32_t type);
    // 0: one draw; otherwise eleven.
    void Acquisition(std::int32_t type);
    // Ten copies of book `type` (0-based).
    void ADDwithCode(std::int32_t type);

private:
    // Book `index` gained `copies` (already stored): its labels, the totals and the summary.
    void Gain(std::int32_t index, std::int32_t copies);
    void WriteSummary();
    // One draw: a copy of a random book, stored; returns the book's index.
    std::int32_t Draw();
    // The total a book of statistic `stat` adds to; none for the statistics without one.
    double* Total(Stauts stat);
    bool Has(std::int32_t index) const;
};
