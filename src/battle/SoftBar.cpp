/*
 * Turns the owner's numbers into a fill fraction and a label in the same call, without easing.
 * Initialize ends a running animation and then shares DirectRferesh; mainBar must be set, while
 * the label may be absent.
 */
#include "battle/SoftBar.h"

#include <string>

#include "core/CurrencyManager.h"
#include "core/LabelText.h"
#include "engine/Image.h"
#include "engine/Text.h"

namespace {

// "value / maximum" in the short currency form, built without the heap: it changes with every hit.
LabelText ValueLabel(std::string_view value, double maxValue) {
    LabelText label;
    label << value << " / " << CurrencyManager::ToCurrencyString(maxValue);
    return label;
}

}  // namespace

void SoftBar::RemapReferences(const engine::CloneMap& map) {
    mainBar = map.Map(mainBar);
    t_Value = map.Map(t_Value);
    follow = map.Map(follow);
}

void SoftBar::Initialize(double maxValue, double value) {
    if (IsRunning(valueChanging)) StopRoutine(valueChanging);
    DirectRferesh(maxValue, value);
}

void SoftBar::DirectValueChange(double maxValue, double value, double decreaseValue) {
    // For a maximum of 10, a value of 4 and a decrease of 1, 3 remains and the fill is 0.3. A
    // decrease of 4 or more takes the branch below, so the bar and label stop at zero instead of
    // going negative.
    if (value > decreaseValue) {
        const double remaining = value - decreaseValue;
        mainBar->SetFillAmount(static_cast<float>(remaining / maxValue));
        if (t_Value != nullptr) t_Value->SetText(ValueLabel(CurrencyManager::ToCurrencyString(remaining), maxValue).view());
        return;
    }
    mainBar->SetFillAmount(0.0f);
    if (t_Value != nullptr) t_Value->SetText(ValueLabel(CurrencyManager::Zero, maxValue).view());
}

void SoftBar::DirectRferesh(double maxValue, double value) {
    mainBar->SetFillAmount(static_cast<float>(value / maxValue));
    if (t_Value != nullptr) t_Value->SetText(ValueLabel(CurrencyManager::ToCurrencyString(value), maxValue).view());
}
