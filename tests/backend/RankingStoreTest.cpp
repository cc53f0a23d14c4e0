#include "BackendFixture.h"

#include <string>
#include <vector>

namespace {

using backend_testing::BackendFixture;
using backend_testing::kAreaBoard;
using backend_testing::kLevelBoard;
using nlohmann::json;

class RankingStoreTest : public BackendFixture {
protected:
    struct Entry {
        std::string nickname;
        std::string token;
        std::string row;
    };

    Entry Ranked(const std::string& nickname, int64_t exp) {
        Entry entry{nickname, Player(nickname), ""};
        entry.row = InsertRow(entry.token, json::object());
        SetExp(entry, exp);
        return entry;
    }

    void SetExp(const Entry& entry, int64_t exp) {
        const auto answer = service().SetRankingColumn(
            entry.token, {{"table", "character"}, {"column", "Exp"}, {"value", exp}, {"inDate", entry.row}});
        ASSERT_EQ(answer.status, 200) << answer.body.dump();
    }

    json Page(const std::string& token, int64_t limit, int64_t offset, const std::string& board = kLevelBoard) {
        const auto answer = service().ReadRankingPage(token, {{"board", board}, {"limit", limit}, {"offset", offset}});
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return answer.body["rows"];
    }

    std::vector<std::string> Names(const json& rows) {
        std::vector<std::string> names;
        for (const json& row : rows) names.push_back(row["nickname"]);
        return names;
    }
};

TEST_P(RankingStoreTest, ScoresRankDescendingAndTiesGoToTheEarlierWrite) {
    const Entry late = Ranked("Late", 0);
    now_ += 1000;
    const Entry high = Ranked("High", 900);
    now_ += 1000;
    const Entry early = Ranked("Early", 500);
    now_ += 1000;
    SetExp(late, 500);
    now_ += 1000;
    // Writing the same score again keeps the time it was first reached.
    SetExp(early, 500);

    const json rows = Page(high.token, 10, 0);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"High", "Early", "Late"}));
    EXPECT_EQ(rows[0]["rank"], json({{"N", "1"}}));
    EXPECT_EQ(rows[0]["score"], json({{"N", "900"}}));
    EXPECT_EQ(rows[2]["rank"], json({{"N", "3"}}));

    // The score is also a column of the row, read back as a number.
    EXPECT_EQ(OwnRows(late.token)[0]["Exp"], json({{"N", "500"}}));
}

TEST_P(RankingStoreTest, EqualScoresWrittenAtOnceGoToTheOlderAccount) {
    const Entry first = Ranked("First", 7);
    const Entry second = Ranked("Second", 7);
    EXPECT_EQ(Names(Page(second.token, 10, 0)), (std::vector<std::string>{"First", "Second"}));
}

TEST_P(RankingStoreTest, PagesConcatenateToTheFullListAndOwnRankIsThePosition) {
    const std::vector<int64_t> scores = {40, 10, 40, 90, 0, 25, 90, 10, 60, 33, 40};
    std::vector<Entry> entries;
    for (size_t i = 0; i < scores.size(); ++i) {
        entries.push_back(Ranked(std::string("P").append(std::to_string(i)), scores[i]));
        now_ += i % 3 == 0 ? 0 : 17;
    }
    const std::string viewer = entries[0].token;
    const json full = Page(viewer, 100, 0);
    ASSERT_EQ(full.size(), scores.size());

    json concatenated = json::array();
    for (int64_t offset = 0; offset < 15; offset += 4) {
        for (const json& row : Page(viewer, 4, offset)) concatenated.push_back(row);
    }
    EXPECT_EQ(concatenated, full);
    EXPECT_TRUE(Page(viewer, 10, 20).empty());

    for (const Entry& entry : entries) {
        const auto own = service().ReadOwnRank(entry.token, {{"board", kLevelBoard}});
        ASSERT_EQ(own.status, 200);
        const json& mine = own.body["rows"][0];
        const size_t position = std::stoul(mine["rank"]["N"].get<std::string>()) - 1;
        ASSERT_LT(position, full.size());
        EXPECT_EQ(full[position]["nickname"], entry.nickname);
        EXPECT_EQ(mine["score"], full[position]["score"]);
    }
}

TEST_P(RankingStoreTest, BoardsListOnlyNamedUnblockedPlayersWithScores) {
    const Entry ranked = Ranked("Ranked", 3);
    const Entry blocked = Ranked("Blocked", 99);
    const std::string nameless = SignUp("nameless");
    const std::string namelessRow = InsertRow(nameless, json::object());
    service().SetRankingColumn(nameless,
                               {{"table", "character"}, {"column", "Exp"}, {"value", 50}, {"inDate", namelessRow}});
    const json accounts = service().ListAccounts().body["accounts"];
    for (const json& account : accounts) {
        if (account["nickname"] == "Blocked")
            service().BlockAccount({{"account", account["account"]}, {"reason", "x"}});
    }

    EXPECT_EQ(Names(Page(ranked.token, 10, 0)), (std::vector<std::string>{"Ranked"}));
    EXPECT_EQ(service().ReadOwnRank(ranked.token, {{"board", kLevelBoard}}).body["rows"][0]["rank"],
              json({{"N", "1"}}));
    EXPECT_EQ(service().ReadOwnRank(nameless, {{"board", kLevelBoard}}).status, 404);
    EXPECT_EQ(service().ReadOwnRank(ranked.token, {{"board", kAreaBoard}}).status, 404);
    EXPECT_TRUE(Page(ranked.token, 10, 0, kAreaBoard).empty());
    EXPECT_EQ(service()
                  .ReadRankingPage(ranked.token,
                                   {{"board", "ffffffff-ffff-4fff-8fff-ffffffffffff"}, {"limit", 10}, {"offset", 0}})
                  .status,
              404);
    EXPECT_EQ(service()
                  .SetRankingColumn(ranked.token,
                                    {{"table", "character"}, {"column", "Gold"}, {"value", 1}, {"inDate", ranked.row}})
                  .status,
              400);
}

INSTANTIATE_TEST_SUITE_P(Storages, RankingStoreTest, backend_testing::EveryStorage(), backend_testing::StorageName);

}  // namespace
