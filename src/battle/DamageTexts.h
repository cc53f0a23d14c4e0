#pragma once
// The texts of the damage numbers that float up from a hit enemy, kept for the last few amounts.
// Each shooter hits for the same amount shot after shot (the player, the adjutants and the
// turret each their own, a critical or a damage potion another), so a hit finds its number here
// instead of writing it out again. It only writes numbers; where and how long they show is the
// floating text system's.

#include <array>
#include <cstddef>
#include <string>

class DamageTexts {
public:
    // Amounts remembered; the oldest is written over first.
    static constexpr std::size_t kKept = 8;

    // The one the battle field's enemies share.
    static DamageTexts& Shared();

    // The currency form of `amount`, as CurrencyManager::ToCurrencyString writes it. Valid
    // until the next call.
    const std::string& For(double amount);

private:
    struct Written {
        bool used = false;
        double amount = 0.0;
        std::string text;
    };
    std::array<Written, kKept> written_;
    std::size_t next_ = 0;
};
