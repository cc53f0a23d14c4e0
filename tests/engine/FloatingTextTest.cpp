/*
 * Checks the fixed-size store of floating texts: adding to a full store drops the oldest entry,
 * and Step ages the entries until they expire. Index 0 is the oldest text and the last index the
 * newest, so indices shift whenever an entry goes.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/FloatingText.h"

namespace {

using engine::FloatingTextSystem;

TEST(FloatingTextTest, FullRingReplacesTheOldestAndKeepsItsStorage) {
    FloatingTextSystem texts;
    std::set<const char*> storage;
    for (int i = 0; i < FloatingTextSystem::kCapacity; ++i) texts.Add(std::to_string(i), {0, 0, 0}, "default");
    for (int i = 0; i < texts.count(); ++i) storage.insert(texts.at(i).text.data());

    texts.Add("128", {0, 0, 0}, "critical");
    texts.Add("129", {0, 0, 0}, "default");
    ASSERT_EQ(texts.count(), FloatingTextSystem::kCapacity);
    // Two additions to a full ring replaced "0" and "1", which leaves "2" as the oldest.
    EXPECT_EQ(texts.at(0).text, "2");
    EXPECT_EQ(texts.at(FloatingTextSystem::kCapacity - 2).text, "128");
    EXPECT_EQ(texts.at(FloatingTextSystem::kCapacity - 2).style, "critical");
    EXPECT_EQ(texts.at(FloatingTextSystem::kCapacity - 1).text, "129");
    for (int i = 0; i < texts.count(); ++i) EXPECT_TRUE(storage.contains(texts.at(i).text.data()));
}

TEST(FloatingTextTest, TextRisesAndFadesOverItsLifetimeThenGoes) {
    FloatingTextSystem texts;
    texts.Add("1.5K", {2, 1, 3}, "default");
    texts.Step(FloatingTextSystem::kLifetime * 0.5f);
    // Added half a lifetime later, so it must outlive the first text by as much.
    texts.Add("회피", {0, 0, 0}, "critical");
    const auto& first = texts.at(0);
    EXPECT_FLOAT_EQ(first.alpha(), 0.5f);
    EXPECT_FLOAT_EQ(first.position().y, 1.0f + FloatingTextSystem::kRiseDistance * 0.5f);
    EXPECT_FLOAT_EQ(first.position().x, 2.0f);

    // The two halves bring the first text to its full lifetime, which removes it and moves the
    // second to index 0. The reference taken above must not be read after this.
    texts.Step(FloatingTextSystem::kLifetime * 0.5f);
    ASSERT_EQ(texts.count(), 1);
    EXPECT_EQ(texts.at(0).text, "회피");
    texts.Step(0.0f);
    EXPECT_EQ(texts.count(), 1);  // time standing still keeps it
    texts.Step(FloatingTextSystem::kLifetime);
    EXPECT_EQ(texts.count(), 0);
}

}  // namespace
