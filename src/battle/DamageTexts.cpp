#include "battle/DamageTexts.h"

#include "core/CurrencyManager.h"

DamageTexts& DamageTexts::Shared() {
    static DamageTexts texts;
    return texts;
}

const std::string& DamageTexts::For(double amount) {
    // A NaN never equals a kept amount, so it is written (and warned of) each time.
    for (const Written& written : written_) {
        if (written.used && written.amount == amount) return written.text;
    }
    Written& slot = written_[next_];
    next_ = (next_ + 1) % kKept;
    slot.used = true;
    slot.amount = amount;
    slot.text = CurrencyManager::ToCurrencyString(amount);
    return slot.text;
}
