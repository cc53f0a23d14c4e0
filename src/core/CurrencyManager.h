#pragma once
// The one place through which the game credits, debits and reads its eight currencies. The
// amounts live in the progress store and are read and written there at every operation (the
// ledger keeps no copy, so a cloud load is seen at the next operation); every change rewrites
// the labels that show the changed currency. The short and comma number forms that the whole
// game uses are here too (they are kept in NumberFormat). It shows no refusal texts: callers do.

#include <array>
#include <string>
#include <vector>

#include "core/Currency.h"
#include "engine/Behaviour.h"

namespace engine {
class Text;
}

class CurrencyManager : public engine::Behaviour {
public:
    static CurrencyManager& instance();

    // Labels set by the scene, one list per currency in enum order; any number of labels.
    std::vector<engine::Text*> t_Golds;
    std::vector<engine::Text*> t_Crital;
    std::vector<engine::Text*> t_Blood;
    std::vector<engine::Text*> t_Force;
    std::vector<engine::Text*> t_BossMap;
    std::vector<engine::Text*> t_Insignia;
    std::vector<engine::Text*> t_DamagePotion;
    std::vector<engine::Text*> t_Iron;

    static constexpr const char* Zero = "0";
    // Unit suffixes of the short form: "", "A" .. "Z", "AA" .. "CX".
    static const std::array<std::string, 103>& CurrencyUnits();

    // Adds `value` to the stored amount (damage potions: the value truncated to whole potions)
    // and rewrites the labels. False only for a value outside the enum.
    bool Increase(Currency currency, double value);
    // Takes `value` when that much is stored, rewriting the labels; otherwise changes nothing and
    // returns false.
    bool Decrease(Currency currency, double value);
    // The stored amount; 0 outside the enum.
    double GetValue(Currency currency) const;

    static std::string ToCurrencyString(double number);
    static std::string Comma_Set(double value);

    // Fills every label of every currency (at creation).
    void Awake() override;

private:
    std::vector<engine::Text*>& Labels(Currency currency);
    void RefreshLabels(Currency currency);
    // The stored "Iron" must be a double; an old int entry is converted in place.
    void ConvertIronEntry();
};
