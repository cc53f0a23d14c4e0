/*
 * Gives a statistic's displayed name by its position, so kNames must keep the order of the enum.
 */
#include "growth/Stauts.h"

#include <array>

std::string_view StautsName(Stauts stat) {
    static constexpr std::array<std::string_view, kStautsCount> kNames = {
        "데미지", "사격속도", "치명타확률", "생명력", "방어력", "이동속도", "치명타데미지", "회피율",
    };
    // A negative value turns huge here, so the single bound check rejects it too.
    const auto index = static_cast<std::size_t>(stat);
    return index < kNames.size() ? kNames[index] : std::string_view();
}
