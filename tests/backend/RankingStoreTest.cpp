/*
 * Runs the ranking boards through the service on each storage and compares pages and own ranks
 * with the expected order: higher score first, then the earlier time, then the older account.
 * Small fixed cases come first; then random writes are checked against a plain sorted copy. The
 * later tests open the database directly and compare the incrementally kept counts in
 * ranking_counts with counts rebuilt from scratch, after concurrent writers and after folds that
 * fail. Time moves only where a test changes now_, which is what makes ties on time possible.
 */
#include "BackendFixture.h"

#include "backend/PostgresDatabase.h"
#include "backend/RankingStore.h"
#include "backend/SqliteDatabase.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using backend_testing::BackendFixture;
using backend_testing::kAreaBoard;
using backend_testing::kLevelBoard;
using nlohmann::json;

class RankingStoreTest : public BackendFixture {
protected:
    // A signed-up player: the token authorises its calls, and row is the inDate that picks out its
    // character row in later writes.
    struct Entry {
        std::string nickname;
        std::string token;
        std::string row;
    };

    // Signs up a named player, inserts an empty character row and then writes Exp. The account is
    // created by this call, so the order of calls to Ranked is also the order of account age that
    // settles full ties.
    Entry Ranked(const std::string& nickname, int64_t exp) {
        Entry entry{nickname, Player(nickname), ""};
        entry.row = InsertRow(entry.token, json::object());
        SetExp(entry, exp);
        return entry;
    }

    void SetExp(const Entry& entry, int64_t exp) {
        const auto answer = service().SetRankingColumn(
            entry.token, {{"table", "character"}, {"column", "Exp"}, {"value", exp}, {"inDate", entry.row}});
        // ASSERT_EQ leaves only this helper and works only in a function returning void; the
        // calling test goes on after a failure. Page returns a value, so it has to use EXPECT_EQ.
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
    // Late reaches 500 a second after Early did, so the tie goes to Early although Late has the
    // older account. Were Early's repeated write below to refresh its time, the two would swap
    // places.
    SetExp(late, 500);
    now_ += 1000;
    // Writing the same score again keeps the time it was first reached.
    SetExp(early, 500);

    const json rows = Page(high.token, 10, 0);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"High", "Early", "Late"}));
    // Numbers are answered as an object holding the decimal digits as a string under "N", not as
    // plain JSON numbers.
    EXPECT_EQ(rows[0]["rank"], json({{"N", "1"}}));
    EXPECT_EQ(rows[0]["score"], json({{"N", "900"}}));
    EXPECT_EQ(rows[2]["rank"], json({{"N", "3"}}));

    // The score is also a column of the row, read back as a number.
    EXPECT_EQ(OwnRows(late.token)[0]["Exp"], json({{"N", "500"}}));
}

TEST_P(RankingStoreTest, EqualScoresWrittenAtOnceGoToTheOlderAccount) {
    // The clock is not moved between the two writes, so score and time are both equal and only the
    // age of the account is left to decide.
    const Entry first = Ranked("First", 7);
    const Entry second = Ranked("Second", 7);
    EXPECT_EQ(Names(Page(second.token, 10, 0)), (std::vector<std::string>{"First", "Second"}));
}

TEST_P(RankingStoreTest, PagesConcatenateToTheFullListAndOwnRankIsThePosition) {
    const std::vector<int64_t> scores = {40, 10, 40, 90, 0, 25, 90, 10, 60, 33, 40};
    std::vector<Entry> entries;
    for (size_t i = 0; i < scores.size(); ++i) {
        entries.push_back(Ranked(std::string("P").append(std::to_string(i)), scores[i]));
        // The clock stands still after players 0, 3, 6 and 9 and moves 17 ms after the others. The
        // equal scores (40 three times, 10 and 90 twice each) fall at different times, so their
        // order comes from the time.
        now_ += i % 3 == 0 ? 0 : 17;
    }
    const std::string viewer = entries[0].token;
    const json full = Page(viewer, 100, 0);
    ASSERT_EQ(full.size(), scores.size());

    json concatenated = json::array();
    // With 11 entries the offsets 0, 4, 8 and 12 give pages of 4, 4, 3 and 0 rows, so an offset
    // just past the end is covered too and adds nothing.
    for (int64_t offset = 0; offset < 15; offset += 4) {
        for (const json& row : Page(viewer, 4, offset)) concatenated.push_back(row);
    }
    EXPECT_EQ(concatenated, full);
    EXPECT_TRUE(Page(viewer, 10, 20).empty());

    for (const Entry& entry : entries) {
        const auto own = service().ReadOwnRank(entry.token, {{"board", kLevelBoard}});
        ASSERT_EQ(own.status, 200);
        const json& mine = own.body["rows"][0];
        // Ranks start at 1 and positions at 0. A rank of 0 would wrap round to the largest size_t,
        // which the check below catches before it is used as an index.
        const size_t position = std::stoul(mine["rank"]["N"].get<std::string>()) - 1;
        ASSERT_LT(position, full.size());
        EXPECT_EQ(full[position]["nickname"], entry.nickname);
        EXPECT_EQ(mine["score"], full[position]["score"]);
    }
}

TEST_P(RankingStoreTest, BoardsListOnlyNamedUnblockedPlayersWithScores) {
    // The only listed player gets the lowest score: 3 against 99 for the blocked one and 50 for
    // the nameless one. Rank 1 is therefore right only if both of the others are left out of the
    // count as well as off the page.
    const Entry ranked = Ranked("Ranked", 3);
    const Entry blocked = Ranked("Blocked", 99);
    const std::string nameless = SignUp("nameless");
    const std::string namelessRow = InsertRow(nameless, json::object());
    service().SetRankingColumn(nameless,
                               {{"table", "character"}, {"column", "Exp"}, {"value", 50}, {"inDate", namelessRow}});
    // Blocking takes the account number, which the sign-up helper does not hand back, so it is
    // looked up in the list by nickname.
    const json accounts = service().ListAccounts().body["accounts"];
    for (const json& account : accounts) {
        if (account["nickname"] == "Blocked")
            service().BlockAccount({{"account", account["account"]}, {"reason", "x"}});
    }

    EXPECT_EQ(Names(Page(ranked.token, 10, 0)), (std::vector<std::string>{"Ranked"}));
    EXPECT_EQ(service().ReadOwnRank(ranked.token, {{"board", kLevelBoard}}).body["rows"][0]["rank"],
              json({{"N", "1"}}));
    EXPECT_EQ(service().ReadOwnRank(nameless, {{"board", kLevelBoard}}).status, 404);
    // A board on which the player has no score answers 404 for the own rank, while a page of the
    // same board is a normal, empty answer. A board id that does not exist is 404 for a page as
    // well.
    EXPECT_EQ(service().ReadOwnRank(ranked.token, {{"board", kAreaBoard}}).status, 404);
    EXPECT_TRUE(Page(ranked.token, 10, 0, kAreaBoard).empty());
    EXPECT_EQ(service()
                  .ReadRankingPage(ranked.token,
                                   {{"board", "ffffffff-ffff-4fff-8fff-ffffffffffff"}, {"limit", 10}, {"offset", 0}})
                  .status,
              404);
    // Only ranked columns can be written through this call; Gold is refused with 400 even though
    // the row belongs to the caller.
    EXPECT_EQ(service()
                  .SetRankingColumn(ranked.token,
                                    {{"table", "character"}, {"column", "Gold"}, {"value", 1}, {"inDate", ranked.row}})
                  .status,
              400);
}

// Scores each board is written with: both ends of its range, zero, ties, neighbours that share a
// bucket and neighbours on either side of a bucket's edge or of a group's edge on each level
// (63 | 64, 4095 | 4096 and 4194303 | 4194304 are the first edges of levels 1, 2 and 3).
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
// 4194304 is 2^22, whose bucket is 65536 + 6 * 32768 = 262144, or 64^3, hence the first edge of
// level 3. A bucket at 2^40 spans 2^25 scores, so 2^40 and 2^40 + 5 share one, as do the two
// largest values; their order has to come from the scores themselves.
const std::vector<int64_t> kLevelScores = {0,       1,       63,         64,
                                           2047,    2048,    4095,       4096,
                                           65535,   65536,   65537,      4194303,
                                           4194304, int64_t{1} << 40, (int64_t{1} << 40) + 5, kInt64Max - 1,
                                           kInt64Max};
// On the negative side -65538 and -65537 share a bucket while -65536 has its own, and -65 | -64
// and -1 | 0 are edges between groups of level 1.
const std::vector<int64_t> kAreaScores = {kInt32Min, kInt32Min + 1, -65538, -65537, -65536, -65, -64, -1, 0, 2048,
                                          kInt32Max - 1, kInt32Max};

// A brute-force copy of the boards: every entry with the time it reached its score, and whether
// its account is listed; ranks come from sorting all of them.
class RankingOracleTest : public BackendFixture {
protected:
    // The model's view of one player. The flags and entries change only after the service has
    // accepted the matching call, and account stays 0 until FindAccounts fills it in.
    struct Contender {
        std::string nickname;
        std::string token;
        std::string row;
        int64_t account = 0;
        bool named = false;
        bool blocked = false;
        std::map<std::string, std::pair<int64_t, int64_t>> entries;  // column: score, reached at
    };

    // Sends the scores and records them in the model. With asUpdate all columns go in one row
    // update; without it only the first is sent, yet the loop below records every one, so the map
    // must then hold exactly one score. An empty map is not allowed there.
    void Write(Contender& player, const std::map<std::string, int64_t>& scores, bool asUpdate) {
        json values = json::object();
        for (const auto& [column, score] : scores) values[column] = score;
        backend::BackendResponse answer;
        if (asUpdate) {
            answer = service().UpdateOwnRow(player.token,
                                            {{"table", "character"}, {"inDate", player.row}, {"values", values}});
        } else {
            const auto& [column, score] = *scores.begin();
            answer = service().SetRankingColumn(
                player.token, {{"table", "character"}, {"column", column}, {"value", score}, {"inDate", player.row}});
        }
        ASSERT_EQ(answer.status, 200) << answer.body.dump();
        for (const auto& [column, score] : scores) {
            const auto found = player.entries.find(column);
            // The time is replaced only when the score differs, following the rule that writing
            // the same score again keeps its place. The clock must not move between the call and
            // this line, or the model's time would differ from the stored one.
            if (found == player.entries.end() || found->second.first != score) player.entries[column] = {score, now_};
        }
    }

    void SetBlocked(Contender& player, bool blocked) {
        const auto answer = blocked ? service().BlockAccount({{"account", player.account}, {"reason", "cheat"}})
                                    : service().UnblockAccount({{"account", player.account}});
        // Returning here on a refused call leaves the flag as it was, so the model does not drift
        // from the service.
        ASSERT_EQ(answer.status, 200) << answer.body.dump();
        player.blocked = blocked;
    }

    // Every page of three and every own rank, against the sorted copy.
    void ExpectBoard(const std::string& board, const std::string& column) {
        // The score is negated so that a plain ascending sort puts the highest first, followed by
        // the earlier time and the lower account number. Account numbers differ, so the pointer
        // never decides the order. Negation cannot overflow, as no score in the lists is the
        // lowest 64-bit value.
        std::vector<std::tuple<int64_t, int64_t, int64_t, const Contender*>> listed;  // -score, time, account
        for (const Contender& player : players_) {
            const auto found = player.entries.find(column);
            if (!player.named || player.blocked || found == player.entries.end()) continue;
            listed.emplace_back(-found->second.first, found->second.second, player.account, &player);
        }
        std::sort(listed.begin(), listed.end());
        // The first player who is not blocked reads the pages; it may be one without a nickname,
        // since reading does not require being listed.
        const auto reader = std::find_if(players_.begin(), players_.end(), [](const Contender& player) {
            return !player.blocked;
        });
        ASSERT_NE(reader, players_.end());
        const std::string& viewer = reader->token;
        constexpr int64_t kPage = 3;
        // The end is included on purpose: with 6 listed players the offsets are 0, 3 and 6, and
        // the last page must be empty. With 7 the last page holds one row. The offset never
        // exceeds the size, so the subtraction below cannot wrap.
        for (int64_t offset = 0; offset <= static_cast<int64_t>(listed.size()); offset += kPage) {
            const auto answer = service().ReadRankingPage(viewer, {{"board", board}, {"limit", kPage}, {"offset", offset}});
            ASSERT_EQ(answer.status, 200) << answer.body.dump();
            const json& rows = answer.body["rows"];
            const size_t expected = std::min<size_t>(kPage, listed.size() - static_cast<size_t>(offset));
            ASSERT_EQ(rows.size(), expected) << board << " offset " << offset;
            for (size_t i = 0; i < expected; ++i) {
                const auto& [negative, reachedAt, account, player] = listed[static_cast<size_t>(offset) + i];
                EXPECT_EQ(rows[i]["nickname"], player->nickname) << board << " rank " << offset + 1 + i;
                EXPECT_EQ(rows[i]["rank"]["N"], std::to_string(offset + 1 + static_cast<int64_t>(i)));
                EXPECT_EQ(rows[i]["score"]["N"], std::to_string(-negative));
            }
        }
        for (const Contender& player : players_) {
            if (player.blocked) continue;
            const auto answer = service().ReadOwnRank(player.token, {{"board", board}});
            // Found by address, which works because both loops walk players_ by reference and
            // nothing is added to it meanwhile.
            const auto place = std::find_if(listed.begin(), listed.end(),
                                            [&](const auto& entry) { return std::get<3>(entry) == &player; });
            // A player without a nickname or without a score in this column has no place, and the
            // service must answer 404 instead of a rank.
            if (place == listed.end()) {
                EXPECT_EQ(answer.status, 404) << player.nickname << " " << answer.body.dump();
                continue;
            }
            ASSERT_EQ(answer.status, 200) << answer.body.dump();
            EXPECT_EQ(answer.body["rows"][0]["rank"]["N"], std::to_string(place - listed.begin() + 1))
                << board << " " << player.nickname;
        }
    }

    // Each player's account number, for the operator's blocks.
    void FindAccounts() {
        const json accounts = service().ListAccounts().body["accounts"];
        for (const json& account : accounts) {
            for (Contender& player : players_) {
                // Relies on each player having signed up with the id "<nickname>-login", so this
                // must run after players_ is filled and before the first block.
                if (account["id"] == player.nickname + "-login") player.account = account["account"];
            }
        }
    }

    // Filled before any checks or threads start. ExpectBoard keeps pointers into it and the
    // instances' threads read it, so it must not grow while either is at work.
    std::vector<Contender> players_;
};

TEST_P(RankingOracleTest, EveryPageAndOwnRankMatchTheSortedEntriesAcrossRandomWrites) {
    constexpr int kPlayers = 24;
    constexpr int kSteps = 160;
    constexpr int kStepsPerCheck = 40;
    // A fixed seed, and remainders instead of a library distribution, give the same steps on every
    // run and platform, so a failing step can be repeated.
    std::mt19937 draws(20240501);
    for (int i = 0; i < kPlayers; ++i) {
        Contender player;
        player.nickname = std::string("P").append(std::to_string(i));
        // Every fourth player starts without a nickname, so its scores are not listed yet.
        player.named = i % 4 != 0;
        player.token = player.named ? Player(player.nickname) : SignUp(player.nickname + "-login");
        player.row = InsertRow(player.token, json::object());
        players_.push_back(player);
    }
    FindAccounts();
    const auto pick = [&](const std::vector<int64_t>& scores) { return scores[draws() % scores.size()]; };
    for (int step = 1; step <= kSteps; ++step) {
        // Often the same millisecond, so equal scores also tie on time and go to the older account.
        now_ += draws() % 2;
        Contender& player = players_[draws() % players_.size()];
        // Of ten kinds, 0 toggles a block, 1 registers a missing nickname, 2 to 4 write both
        // columns, 5 to 7 only Exp and 8 or 9 only BestStage. Kind 1 on a player that already has
        // a name falls through to writing both.
        const unsigned kind = draws() % 10;
        // Tested before the blocked branch; otherwise a blocked player could never be unblocked
        // again.
        if (kind == 0) {
            SetBlocked(player, !player.blocked);
        } else if (player.blocked) {
            // A blocked player's writes are refused; nothing changes.
        } else if (kind == 1 && !player.named) {
            // Scores written before this point now become listed with the times they were first
            // reached, not the time of naming; the model's entries are left alone for that reason.
            ASSERT_EQ(service().RegisterNickname(player.token, {{"nickname", player.nickname}}).status, 200);
            player.named = true;
        } else if (kind < 5) {
            Write(player, {{"Exp", pick(kLevelScores)}, {"BestStage", pick(kAreaScores)}}, true);
        } else if (kind < 8) {
            Write(player, {{"Exp", pick(kLevelScores)}}, false);
        } else {
            Write(player, {{"BestStage", pick(kAreaScores)}}, false);
        }
        // Checks fall on steps 40, 80, 120 and 160, so an error is narrowed down to the 40 steps
        // before it.
        if (step % kStepsPerCheck == 0) {
            SCOPED_TRACE(step);
            ExpectBoard(kLevelBoard, "Exp");
            ExpectBoard(kAreaBoard, "BestStage");
        }
    }
}

// The stored counts of the boards, each group's folded and pending rows added up, without groups
// that fell back to zero.
std::map<std::tuple<std::string, int64_t, int64_t>, int64_t> StoredCounts(backend::Database& db) {
    // PostgreSQL sums a bigint column as numeric, so the cast keeps the result an integer that
    // Int64 can read. Groups summing to zero are dropped because a bucket that was entered and
    // left again holds nothing a rebuild would count.
    const backend::SqlRows rows = db.Query(
        "SELECT column_name, level, bucket, CAST(SUM(entries) AS BIGINT) FROM ranking_counts "
        "GROUP BY column_name, level, bucket HAVING SUM(entries) <> 0");
    std::map<std::tuple<std::string, int64_t, int64_t>, int64_t> counts;
    for (size_t row = 0; row < rows.size(); ++row) {
        counts[{rows.Text(row, 0), rows.Int64(row, 1), rows.Int64(row, 2)}] = rows.Int64(row, 3);
    }
    return counts;
}

int64_t PendingCountRows(backend::Database& db) {
    // Folded counts carry change_id 0; any other value marks a change that still waits to be
    // folded in.
    return db.Query("SELECT COUNT(*) FROM ranking_counts WHERE change_id <> 0").Int64(0, 0);
}

TEST_P(RankingOracleTest, WritersOnSeveralInstancesAtOnceKeepTheCountsExact) {
    constexpr int kInstances = 4;
    constexpr int kPlayersPerInstance = 3;
    constexpr int kSavesPerPlayer = 20;
    for (int i = 0; i < kInstances * kPlayersPerInstance; ++i) {
        Contender player;
        player.nickname = std::string("C").append(std::to_string(i));
        player.token = Player(player.nickname);
        player.row = InsertRow(player.token, json::object());
        players_.push_back(player);
    }
    FindAccounts();
    // Made once: each call writes the boards file anew, which a starting instance may be reading.
    backend::BackendOptions options = storage_.Options();
    // All threads read now_ through this clock, so the test must not change it until they have
    // been joined.
    options.clock = [this] { return now_; };
    // Sized beforehand so that each thread writes only its own slot and no lock is needed. A slot
    // keeps the last unexpected answer and is read after the joins.
    std::vector<std::string> failures(kInstances);
    std::vector<std::thread> instances;
    for (int instance = 0; instance < kInstances; ++instance) {
        // The instance number is captured by value, because the loop variable changes while the
        // thread runs.
        instances.emplace_back([&, instance] {
            backend::BackendService own(options);
            std::mt19937 draws(static_cast<unsigned>(instance) + 1);
            for (int save = 0; save < kSavesPerPlayer * kPlayersPerInstance; ++save) {
                // Each instance saves only its own three players: instance 1, for example, takes
                // players 3, 4 and 5 in turn.
                const Contender& player = players_[static_cast<size_t>(instance * kPlayersPerInstance +
                                                                       save % kPlayersPerInstance)];
                const json values = {{"Exp", kLevelScores[draws() % kLevelScores.size()]},
                                     {"BestStage", kAreaScores[draws() % kAreaScores.size()]}};
                auto answer =
                    own.UpdateOwnRow(player.token, {{"table", "character"}, {"inDate", player.row}, {"values", values}});
                // Blocks of the next instance's players land between the saves.
                if (save % 2 == 0) {
                    // Instance 3 wraps round to players 0 to 2. Even saves alternate between
                    // blocking and unblocking: save 0 blocks the neighbour's first player and save
                    // 6 unblocks it, so saves and blocks of one account meet from two instances.
                    const Contender& other = players_[static_cast<size_t>(
                        ((instance + 1) % kInstances) * kPlayersPerInstance + save % kPlayersPerInstance)];
                    const auto blocked = save % 4 == 0
                                             ? own.BlockAccount({{"account", other.account}, {"reason", "cheat"}})
                                             : own.UnblockAccount({{"account", other.account}});
                    if (blocked.status != 200) answer = blocked;
                }
                // 403 is expected when the neighbour has just blocked the player being saved; any
                // other refusal counts as a failure.
                if (answer.status != 200 && answer.status != 403) failures[static_cast<size_t>(instance)] = answer.body.dump();
            }
        });
    }
    for (std::thread& instance : instances) instance.join();
    for (const std::string& failure : failures) EXPECT_EQ(failure, "");

    std::unique_ptr<backend::Database> db;
    if (GetParam() == backend_testing::Storage::Postgres) {
        db = std::make_unique<backend::PostgresDatabase>(options.postgresUrl);
    } else {
        db = std::make_unique<backend::SqliteDatabase>(options.databaseFile);
    }
    // The instances folded while they saved; what they left pending folds into the same counts.
    const auto kept = db->Read([&] { return StoredCounts(*db); });
    const auto folded = db->Write([&] {
        backend::RankingStore(*db).FoldCounts();
        EXPECT_EQ(PendingCountRows(*db), 0);
        return StoredCounts(*db);
    });
    const auto recounted = db->Write([&] {
        backend::RankingStore(*db).RebuildCounts();
        return StoredCounts(*db);
    });
    // Without this, two empty maps would compare equal and the test would pass having counted
    // nothing.
    EXPECT_FALSE(kept.empty());
    EXPECT_EQ(kept, recounted);
    EXPECT_EQ(folded, recounted);
}

// A fold that fails undoes only itself: the saves that made it due still answer and stand, their
// pending counts wait for the next fold, and the board still ranks from them. (On SQLite the fold
// runs inside the save's own transaction, on PostgreSQL in one of its own after the answer.)
TEST_P(RankingStoreTest, AFoldThatFailsLeavesTheSavesAndTheirCountsStanding) {
    constexpr int64_t kSaves = 100;           // each moves the score to another bucket
    constexpr int64_t kRowsMakingAFold = 128;  // pending rows after which a service folds
    const bool postgres = GetParam() == backend_testing::Storage::Postgres;
    const backend::BackendOptions options = storage_.Options();
    std::unique_ptr<backend::Database> db;
    if (postgres) {
        db = std::make_unique<backend::PostgresDatabase>(options.postgresUrl);
    } else {
        db = std::make_unique<backend::SqliteDatabase>(options.databaseFile);
    }
    const Entry kim = Ranked("kim", 1);
    db->Write([&] {
        // The trigger refuses to delete pending rows, which stops a fold but not the inserts made
        // by saves. On SQLite, ABORT undoes only the failing statement and keeps the transaction
        // open, so the save around the fold can still commit.
        db->ExecuteScript(postgres ? "CREATE FUNCTION refuse_fold() RETURNS trigger LANGUAGE plpgsql AS "
                                     "$$ BEGIN RAISE EXCEPTION 'refused'; END $$; "
                                     "CREATE TRIGGER refuse_fold BEFORE DELETE ON ranking_counts FOR EACH ROW "
                                     "WHEN (OLD.change_id <> 0) EXECUTE FUNCTION refuse_fold()"
                                   : "CREATE TRIGGER refuse_fold BEFORE DELETE ON ranking_counts WHEN old.change_id <> 0 "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    });
    for (int64_t save = 2; save <= kSaves; ++save) {
        ++now_;
        // SetExp expects status 200, so each of these 99 saves also checks that a refused fold
        // does not reach the caller.
        SetExp(kim, save * 1000);
    }
    // More rows are pending than it takes to make a fold due, so folds were really attempted and
    // refused rather than never started.
    EXPECT_GT(db->Read([&] { return PendingCountRows(*db); }), kRowsMakingAFold);

    // PostgreSQL names the table when dropping a trigger, SQLite does not. From here on folds can
    // succeed again.
    db->Write([&] { db->ExecuteScript(postgres ? "DROP TRIGGER refuse_fold ON ranking_counts" : "DROP TRIGGER refuse_fold"); });
    // Kim passed through every thousand from 2000 to 100000. A count left behind at 60000, say,
    // would push lee at 50000 below second place.
    const Entry lee = Ranked("lee", 50 * 1000);
    EXPECT_EQ(Names(Page(kim.token, 10, 0)), (std::vector<std::string>{"kim", "lee"}));
    const auto own = service().ReadOwnRank(lee.token, {{"board", kLevelBoard}});
    ASSERT_EQ(own.status, 200) << own.body.dump();
    EXPECT_EQ(own.body["rows"][0]["rank"]["N"], "2");
    const auto kept = db->Read([&] { return StoredCounts(*db); });
    const auto recounted = db->Write([&] {
        backend::RankingStore(*db).RebuildCounts();
        return StoredCounts(*db);
    });
    EXPECT_EQ(kept, recounted);
}

// Services of several schemas may share one PostgreSQL database (as the tests' do): a fold under
// way in one schema leaves another schema's fold free to fold its own rows.
TEST(RankingFoldTest, AFoldIsNotHeldUpByOneUnderWayInAnotherSchemaOfTheDatabase) {
    const backend_testing::TestStorage mine(backend_testing::Storage::Postgres);
    const backend_testing::TestStorage other(backend_testing::Storage::Postgres);
    // Both services are started first, since the direct writes below need the ranking_counts table
    // in each schema.
    ASSERT_EQ(backend::BackendService(mine.Options()).Start().status, 200);
    ASSERT_EQ(backend::BackendService(other.Options()).Start().status, 200);
    backend::PostgresDatabase mineDb(mine.Options().postgresUrl);
    backend::PostgresDatabase otherDb(other.Options().postgresUrl);
    mineDb.Write([&] {
        // A nonzero change_id makes this a pending row, so the fold in this schema has something
        // to do and its result can be seen.
        mineDb.Execute("INSERT INTO ranking_counts (column_name, level, bucket, change_id, entries) "
                       "VALUES ('Exp', 0, 5, 77, 1)",
                       {});
    });
    otherDb.Write([&] {
        backend::RankingStore(otherDb).FoldCounts();
        otherDb.Query("SELECT 1");  // sends the fold, whose lock is then held until this commits
        // Runs on a second connection while the outer transaction is still open. If both schemas
        // shared one lock, this fold would either wait for a transaction that is itself waiting
        // for it, or leave its row pending and fail the check below.
        mineDb.Write([&] { backend::RankingStore(mineDb).FoldCounts(); });
        EXPECT_EQ(mineDb.Read([&] { return PendingCountRows(mineDb); }), 0);
    });
}

// A TEST_P suite runs only once it is instantiated, so each fixture class needs a line of its own
// here. RankingFoldTest uses plain TEST and needs none.
INSTANTIATE_TEST_SUITE_P(Storages, RankingOracleTest, backend_testing::EveryStorage(), backend_testing::StorageName);

INSTANTIATE_TEST_SUITE_P(Storages, RankingStoreTest, backend_testing::EveryStorage(), backend_testing::StorageName);

}  // namespace
