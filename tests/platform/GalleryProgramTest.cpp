// The gallery as the program writes it: `outpost --gallery` run to its end in a hidden window on
// the offscreen driver, in a new data folder each time. The account is fixed by a configuration,
// so that both runs show the same player's name.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

const std::vector<std::string> kPictures = {
    "01-login.png", "02-nickname.png", "03-blocked-account.png", "04-update.png", "05-base.png", "06-character.png",
    "07-statistics.png", "08-weapon-lab.png", "09-bullet-lab.png", "10-soldier-lab.png", "11-textbooks.png",
    "12-missions.png", "13-ranking-level.png", "14-ranking-area.png", "15-ranking-unknown-area.png",
    "16-ranking-textbooks.png", "17-ranking-base-defence.png", "18-cloud-save.png", "19-stage-info.png",
    "20-shop-packages.png", "21-shop-crystals.png", "22-shop-items.png", "23-shop-gold.png", "24-shop-free.png",
    "25-settings.png", "26-toast.png", "27-alert.png", "28-battle.png", "29-pause.png", "30-power-saving.png",
    "31-boss.png", "32-return.png", "33-unknown-area.png", "34-special-lab.png", "35-unknown-area-return.png",
    "36-base-defence.png", "37-base-defence-return.png",
};

class GalleryProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        config_ = (dir_.path() / "config.json").string();
        std::ofstream(config_) << R"({"account": {"id": "gallery-player", "password": "gallery-password-0001"}})";
    }

    // One gallery of seed 3 in `pictures` (a folder not made yet), playing in its own data folder.
    testing_support::ProgramOutput Run(const std::filesystem::path& pictures, const std::string& data) {
        return testing_support::RunProgram(OUTPOST_BINARY, "--gallery " + pictures.string() + " --seed 3 --config " +
                                                               config_ + " --data-dir " + (dir_.path() / data).string());
    }

    testing_support::TempDir dir_;
    std::string config_;
};

// Width and height from a PNG's header; zeros when it is not one.
std::pair<int, int> PngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.substr(1, 3) != "PNG") return {0, 0};
    const auto big = [&](std::size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    return {big(16), big(20)};  // the IHDR's width and height
}

TEST_F(GalleryProgramTest, WritesEveryScreenOnceTheSameForTheSameSeed) {
    const std::filesystem::path first = dir_.path() / "pictures" / "first";
    const std::filesystem::path second = dir_.path() / "pictures" / "second";
    const testing_support::ProgramOutput run = Run(first, "data-first");
    ASSERT_EQ(run.status, 0) << run.err;
    const testing_support::ProgramOutput again = Run(second, "data-second");
    ASSERT_EQ(again.status, 0) << again.err;

    std::istringstream lines(run.out);
    std::vector<std::string> printed;
    for (std::string line; std::getline(lines, line);) printed.push_back(line);
    ASSERT_EQ(printed.size(), kPictures.size()) << run.out;

    // Each picture is looked over as it is taken: no text cut, nothing off the screen, no button
    // partly under something drawn over it. The boards' rivals are in the service before it
    // opens, though the data folder is new.
    std::istringstream errors(run.err);
    for (std::string line; std::getline(errors, line);) {
        EXPECT_EQ(line.find("outpost: --gallery: "), std::string::npos) << line;
        EXPECT_EQ(line.find("the gallery's "), std::string::npos) << line;
    }

    std::map<std::string, std::string> seen;  // picture bytes -> the file that has them
    for (std::size_t i = 0; i < kPictures.size(); ++i) {
        const std::string& name = kPictures[i];
        EXPECT_EQ(printed[i], (first / name).string());
        const std::string bytes = testing_support::ReadFile((first / name).string());
        EXPECT_EQ(PngSize(bytes), std::make_pair(1280, 720)) << name;
        EXPECT_EQ(bytes, testing_support::ReadFile((second / name).string())) << name << " differs between the runs";
        const auto [at, added] = seen.emplace(bytes, name);
        EXPECT_TRUE(added) << name << " shows the same as " << at->second;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(first), std::filesystem::directory_iterator()),
              static_cast<std::ptrdiff_t>(kPictures.size()));
}

TEST_F(GalleryProgramTest, AFolderThatCannotBeMadeEndsTheRunWithStatus4) {
    const std::filesystem::path file = dir_.path() / "taken";
    std::ofstream(file) << "not a folder";
    const testing_support::ProgramOutput run = Run(file / "pictures", "data");
    EXPECT_EQ(run.status, 4);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "data" / "service.sqlite"));
}

}  // namespace
