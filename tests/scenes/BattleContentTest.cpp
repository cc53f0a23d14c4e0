/*
 * Loads the battle, mission and growth content twice over: as the game has it, checking counts and
 * a few known values, and then from a private copy with one file damaged, checking that the load
 * is refused with the right message. The loaders read from one directory shared by the whole
 * process. ContentCopy points that directory at a temporary folder and puts it back when it goes
 * out of scope, so a test makes its copy before it rewrites or loads anything.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/GameContent.h"
#include "scenes/BattleContent.h"
#include "scenes/GrowthContent.h"
#include "scenes/MissionContent.h"
#include "support/TempDir.h"

namespace {

// A copy of the game's content in a folder of the test's own, with one file rewritten.
class ContentCopy {
public:
    // All three files are copied before the directory is switched, so a test can break one and
    // still load the others.
    ContentCopy() {
        for (const char* name : {"battle.json", "missions.json", "growth.json"}) {
            std::filesystem::copy_file(std::filesystem::path(OUTPOST_CONTENT_DIR) / name, dir_.path() / name);
        }
        GameContent::SetDirectory(dir_.path());
    }
    // Runs before dir_ is destroyed, so the shared directory is back on the game's content by the
    // time the temporary folder goes away.
    ~ContentCopy() { GameContent::SetDirectory(OUTPOST_CONTENT_DIR); }

    nlohmann::json Read(const char* name) const {
        std::ifstream in(dir_.path() / name);
        return nlohmann::json::parse(in);
    }
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // next load reads it.
    void Write(const char* name, const nlohmann::json& value) const { std::ofstream(dir_.path() / name) << value.dump(); }
    void WriteText(const char* name, const std::string& text) const { std::ofstream(dir_.path() / name) << text; }

private:
    testing_support::TempDir dir_;
};

// Gives the message of a refused load, or an empty string when the load succeeds. Searching the
// empty string finds nothing, so a load that wrongly succeeds fails the caller's check. Exceptions
// other than ContentError pass through to the test.
std::string LoadError() {
    try {
        BattleContent::Load();
    } catch (const ContentError& error) {
        return error.what();
    }
    return {};
}

TEST(BattleContentTest, TheGamesContentLoadsWithTheBulletKindsTheLabsEquip) {
    GameContent::SetDirectory(OUTPOST_CONTENT_DIR);
    const BattleContent content = BattleContent::Load();
    std::vector<int> indices;
    for (const BulletContent& bullet : content.bullets) indices.push_back(bullet.index);
    EXPECT_EQ(indices, (std::vector<int>{8, 10, 13}));
    EXPECT_GE(content.enemyPool, 20);
    EXPECT_GE(content.enemyCostumes.size(), 3u);
    ASSERT_EQ(content.enemyClips.attack.events.size(), 1u);
    EXPECT_EQ(content.enemyClips.attack.events[0].functionName, "Attack");
    EXPECT_EQ(content.playerClips.attack.events[0].functionName, "Shooting");
    EXPECT_EQ(MissionContent::Load().at(1).valueSaveKey, "ZombieCount");
}

TEST(BattleContentTest, BrokenContentIsRefusedNamingTheFileAndField) {
    ContentCopy copy;
    nlohmann::json battle = copy.Read("battle.json");
    battle["enemy"].erase("rotSpeed");
    copy.Write("battle.json", battle);
    EXPECT_NE(LoadError().find("battle.json: enemy: missing field \"rotSpeed\""), std::string::npos) << LoadError();

    // This reads back the file that was just broken, so rotSpeed has to be restored first;
    // otherwise two faults would be present and the message could name the wrong one.
    battle = copy.Read("battle.json");
    battle["enemy"]["rotSpeed"] = 2.0;
    battle["player"]["clips"]["attack"]["length"] = 0.0;
    copy.Write("battle.json", battle);
    EXPECT_NE(LoadError().find("player.clips.attack: \"length\" must be above 0"), std::string::npos) << LoadError();

    copy.WriteText("battle.json", "{ not json");
    EXPECT_NE(LoadError().find("not valid JSON"), std::string::npos) << LoadError();

    nlohmann::json missions = copy.Read("missions.json");
    // The pair runs downwards, 10 and then 5, and the mission loader must refuse it. The battle
    // file is still broken at this point, but the missions are loaded on their own.
    missions["missions"][1]["values"] = {10, 5};
    copy.Write("missions.json", missions);
    EXPECT_THROW(MissionContent::Load(), ContentError);
}

TEST(BattleContentTest, ANumberThatDoesNotFitItsFieldIsRefusedNotNarrowed) {
    // The first two values are held as floating point, so they are refused as not whole, even
    // 2.77778e32, which has no fraction. The rest are integers outside 32 bits: 5000000000 is
    // above 2147483647, and 18446744073709551615 would turn into -1 if it were simply cast to a
    // signed type.
    const struct {
        nlohmann::json value;
        const char* error;
    } cases[] = {
        {2.77778e32, "\"code\" must be a whole number"},
        {1.5, "\"code\" must be a whole number"},
        {5000000000LL, "\"code\" is out of range"},
        {-5000000000LL, "\"code\" is out of range"},
        {18446744073709551615ULL, "\"code\" is out of range"},
    };
    ContentCopy copy;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        nlohmann::json missions = copy.Read("missions.json");
        missions["missions"][0]["code"] = c.value;
        copy.Write("missions.json", missions);
        try {
            MissionContent::Load();
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
    }

    // The loop rewrote only the missions, so this starts from an intact battle file.
    nlohmann::json battle = copy.Read("battle.json");
    battle["enemy"]["rotSpeed"] = 1e300;  // far past a float
    copy.Write("battle.json", battle);
    EXPECT_NE(LoadError().find("\"rotSpeed\" is out of range"), std::string::npos) << LoadError();
}

TEST(GrowthContentTest, TheGamesRecordsLoadAndAKeyUsedTwiceIsRefused) {
    GameContent::SetDirectory(OUTPOST_CONTENT_DIR);
    const GrowthContent content = GrowthContent::Load();
    EXPECT_EQ(content.statusUI.size(), 8u);
    EXPECT_EQ(content.upgradeUI.size(), 8u);
    EXPECT_GE(content.bullets.size(), 3u);
    EXPECT_EQ(content.soldiers.size(), 3u);
    EXPECT_GE(content.textbooks.size(), 12u);
    int retention = 0;
    for (const Textbook& book : content.textbooks) retention += book.retention ? 1 : 0;
    EXPECT_GE(retention, 2);

    ContentCopy copy;
    nlohmann::json growth = copy.Read("growth.json");
    // The repeated key sits in two different lists, a bullet and an upgrade row, so checking each
    // list by itself would not catch it.
    growth["bullets"][1]["SaveKey"] = growth["upgradeUI"][0]["SaveKey"];
    copy.Write("growth.json", growth);
    try {
        GrowthContent::Load();
        ADD_FAILURE() << "a key used twice was accepted";
    } catch (const ContentError& error) {
        EXPECT_NE(std::string(error.what()).find("is used twice"), std::string::npos) << error.what();
    }
}

}  // namespace
