#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "battle/DamageTexts.h"
#include "engine/Log.h"

namespace {

struct Hit {
    double amount;
    const char* shown;
};

// Shooters taking turns, then more amounts than are kept, then the first ones again: every hit
// shows its own amount, never one kept for another.
TEST(DamageTextsTest, EveryHitShowsItsOwnAmountWhateverWasKeptBefore) {
    DamageTexts texts;
    std::vector<Hit> hits = {
        {1500, "1.50A"}, {1234567, "1.23B"}, {1500, "1.50A"}, {12.7, "12"}, {1234567, "1.23B"}, {-0.0, "0"}, {0.5, "0"},
    };
    // Eight more amounts push every one above out.
    for (int i = 1; i <= static_cast<int>(DamageTexts::kKept); ++i) hits.push_back({i * 100.0, nullptr});
    hits.push_back({1500, "1.50A"});
    hits.push_back({12345, "12.35A"});
    hits.push_back({1234567, "1.23B"});
    for (const Hit& hit : hits) {
        const std::string expected = hit.shown != nullptr ? hit.shown : std::to_string(static_cast<int>(hit.amount));
        EXPECT_EQ(texts.For(hit.amount), expected) << "amount " << hit.amount;
    }
}

TEST(DamageTextsTest, NotANumberIsWarnedOfAtEveryHit) {
    DamageTexts texts;
    engine::LogCapture capture;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(texts.For(nan), "0");
    EXPECT_EQ(texts.For(nan), "0");
    EXPECT_EQ(capture.entries().size(), 2u);
}

}  // namespace
