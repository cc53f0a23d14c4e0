/*
 * Hands argument lists to ParseOptions and checks the ParseResult, which holds either options or
 * an error text. Accepted lines are compared field by field; refused ones must leave options empty
 * and say why. Refusals cover values that are wrong by themselves as well as options that are fine
 * alone but not together. The seed test passes in its own source of numbers, so that draws can be
 * counted and the drawn value is known.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Options.h"

namespace {

TEST(OptionsTest, GoodCommandLines) {
    const ParseResult r = ParseOptions({"--headless", "--seconds", "600", "--seed", "7", "--summary", "json",
                                        "--data-dir", "/tmp/x", "--content-dir", "c"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_TRUE(r.options->headless);
    EXPECT_EQ(r.options->seconds, 600.0);
    EXPECT_EQ(r.options->seed, 7u);
    EXPECT_TRUE(r.options->summaryJson);
    EXPECT_EQ(r.options->dataDir, std::filesystem::path("/tmp/x"));
    EXPECT_EQ(r.options->contentDir, std::filesystem::path("c"));
    EXPECT_FALSE(r.options->frames);

    const ParseResult cloud = ParseOptions({"--autoplay", "--cloud-save", "--cloud-load", "--config", "me.json",
                                            "--server", "http://127.0.0.1:8650"});
    ASSERT_TRUE(cloud.options) << cloud.error;
    EXPECT_TRUE(cloud.options->cloudSave);
    EXPECT_TRUE(cloud.options->cloudLoad);
    EXPECT_EQ(cloud.options->configFile, std::filesystem::path("me.json"));
    EXPECT_EQ(cloud.options->server, "http://127.0.0.1:8650");

    const ParseResult frames = ParseOptions({"--frames", "0"});
    ASSERT_TRUE(frames.options);
    // An empty optional is not equal to 0, so this tells a count of zero from no count given.
    EXPECT_EQ(frames.options->frames, 0);
    EXPECT_FALSE(frames.options->clock);
    EXPECT_FALSE(frames.options->screenshot);
    EXPECT_FALSE(frames.options->gallery);
    EXPECT_EQ(frames.options->adSeconds, 5.0);

    const ParseResult shot = ParseOptions({"--screenshot", "shot.png", "--frames", "30", "--ad-seconds", "2.5"});
    ASSERT_TRUE(shot.options);
    EXPECT_EQ(shot.options->screenshot, std::filesystem::path("shot.png"));
    EXPECT_EQ(shot.options->adSeconds, 2.5);

    const ParseResult gallery = ParseOptions({"--gallery", "pictures", "--seed", "3", "--data-dir", "d"});
    ASSERT_TRUE(gallery.options) << gallery.error;
    EXPECT_EQ(gallery.options->gallery, std::filesystem::path("pictures"));
    EXPECT_EQ(gallery.options->seed, 3u);
}

TEST(OptionsTest, WithoutASeedTheSeedComesFromTheSystem) {
    int asked = 0;
    // Counts its calls. The value needs all 64 bits, so a seed cut to 32 on the way would not
    // compare equal.
    const auto source = [&asked] {
        ++asked;
        return std::uint64_t{0x9E3779B97F4A7C15ull};
    };
    const ParseResult drawn = ParseOptions({"--headless"}, source);
    ASSERT_TRUE(drawn.options) << drawn.error;
    EXPECT_EQ(drawn.options->seed, 0x9E3779B97F4A7C15ull);
    EXPECT_EQ(asked, 1);

    // Zero must count as given: code that took 0 for "no seed" would draw again and make asked 2.
    const ParseResult given = ParseOptions({"--seed", "0"}, source);
    ASSERT_TRUE(given.options) << given.error;
    EXPECT_EQ(given.options->seed, 0u);
    EXPECT_EQ(asked, 1);  // a seed on the command line is never replaced

    // The program's own source: two starts draw from two seeds.
    EXPECT_NE(ParseOptions({}).options->seed, ParseOptions({}).options->seed);
}

TEST(OptionsTest, ClockTakesAnInstantWithItsOffset) {
    using namespace std::chrono_literals;
    const ParseResult r = ParseOptions({"--headless", "--clock", "2026-12-24T23:59:00+09:00", "--seconds", "60"});
    ASSERT_TRUE(r.options) << r.error;
    ASSERT_TRUE(r.options->clock);
    // 23:59 at +09:00 is nine hours ahead of UTC, so the instant is 14:59 UTC on the same day.
    EXPECT_EQ(r.options->clock->utc, std::chrono::sys_days(2026y / 12 / 24) + 14h + 59min);
    EXPECT_EQ(r.options->clock->offset, 9h);

    // In turn: no value, no offset, a day February does not have, text that is no date, and a good
    // instant beside --gallery.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--clock"},
             {"--clock", "2026-12-24T23:59:00"},
             {"--clock", "2026-02-30T00:00:00+09:00"},
             {"--clock", "soon"},
             {"--gallery", "pictures", "--clock", "2026-12-24T23:59:00+09:00"},  // the gallery has its own day
         }) {
        const ParseResult bad = ParseOptions(args);
        EXPECT_FALSE(bad.options) << args.back();
        // The message must name the option, so a refusal for some other reason does not pass.
        EXPECT_NE(bad.error.find("--clock"), std::string::npos) << bad.error;
    }
}

TEST(OptionsTest, BadCommandLinesAreRefusedWithAMessage) {
    // Each inner list is one command line. The standard number parsers accept "nan" and "inf", and
    // nan also slips past a test for below zero, so both need a refusal of their own. --frames 10
    // and --seconds 1 are good values, so that line is refused for the pair.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--frames"},
        {"--frames", "ten"},
        {"--frames", "-1"},
        {"--frames", "5x"},
        {"--seconds", "-2"},
        {"--seconds", "nan"},
        {"--seconds", "inf"},
        {"--summary", "xml"},
        {"--seed", "-4"},
        {"--seed", "1.5"},
        {"--data-dir"},
        {"--frames", "10", "--seconds", "1"},
        {"--config"},
        {"--server", ""},
        {"--screenshot"},
        {"--screenshot", "shot.png", "--headless"},  // a picture needs the window
        {"--ad-seconds", "-1"},
        {"--ad-seconds", "soon"},
        {"--gallery"},
        {"--gallery", ""},
        {"--gallery", "pictures", "--headless"},  // the pictures need the window
        {"--gallery", "pictures", "--screenshot", "shot.png"},
        {"--gallery", "pictures", "--autoplay"},  // the gallery plays its own script
        {"--gallery", "pictures", "--frames", "10"},
        {"--gallery", "pictures", "--cloud-save"},
    };
    for (const auto& args : bad) {
        const ParseResult r = ParseOptions(args);
        EXPECT_FALSE(r.options) << args.front();
        EXPECT_FALSE(r.error.empty()) << args.front();
    }
}

TEST(OptionsTest, HelpDescribesEveryOption) {
    const std::string usage = UsageText();
    // A plain text search is enough because no name in this list is part of another:
    // "--ad-seconds" contains "-seconds" but not "--seconds". The list is kept by hand, so a new
    // option is checked only once it is added here.
    for (const char* option : {"--headless", "--frames", "--seconds", "--summary", "--data-dir", "--content-dir",
                               "--seed", "--config", "--server", "--cloud-save", "--cloud-load", "--screenshot",
                               "--gallery", "--ad-seconds", "--clock", "--help"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

}  // namespace
