/*
 * Checks the ranking screen against a fake service whose answers are queued before they are asked
 * for. A board request writes the title, the tab and the player's stored value at once, while the
 * own rank and the page of rows come with answers delivered on a later frame. The manager keeps
 * its page number and its rows between requests, so the tests look at what a new board, an empty
 * page or a failed read does to them. Unlike a test of start-up, the scene has already begun when
 * a test body runs, and no request has been sent by then.
 */
#include "server/RankingManager.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ExpDB.h"
#include "core/GameConfig.h"
#include "core/StoreKeys.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "server/RankingItem.h"
#include "server/ServerManager.h"
#include "support/FakeGameServerClient.h"
#include "support/GameHarness.h"
#include "ui/GameSystem.h"
#include "ui/WarningManager.h"

namespace {

using testing_support::FakeGameServerClient;
using testing_support::GameHarness;
using Operation = FakeGameServerClient::Operation;
using Json = nlohmann::json;

// The expected texts are written out here and not taken from the manager, so a change to what the
// player reads makes a test fail.
constexpr const char kNoRank[] = "랭크 없음";
constexpr const char kFirstPage[] = "첫 페이지입니다";
constexpr const char kLastPage[] = "마지막 페이지입니다";
constexpr float kTemplateY = -16.0f;  // the template's place in the list: the first row's

// Rank and score are text because the service sends its numbers as strings, which also lets a test
// give a score too large for 32 bits.
struct Row {
    std::string nickname;
    std::string rank;
    std::string score;
};

// Numbers are wrapped in an object under the key "N". A row of rank 1 and score 350 becomes
// "rank":{"N":"1"} and "score":{"N":"350"} beside the plain nickname.
Json RowJson(const Row& row) {
    return {{"nickname", row.nickname}, {"rank", {{"N", row.rank}}}, {"score", {{"N", row.score}}}};
}

// Takes ready JSON so that a test can mix in rows that Row cannot express, such as one without a
// rank.
ServiceResult JsonPage(const std::vector<Json>& rows) {
    return ServiceResult::Success(Json{{"rows", rows}}.dump());
}

ServiceResult Page(const std::vector<Row>& rows) {
    std::vector<Json> items;
    for (const Row& row : rows) items.push_back(RowJson(row));
    return JsonPage(items);
}

// A successful answer with no rows, which the manager treats quite differently from a failed read.
ServiceResult EmptyPage() { return JsonPage({}); }

// The extra pair of braces makes "rows" an array holding one object; with one pair fewer
// nlohmann::json would build a plain object there.
ServiceResult OwnRank(const std::string& rank) {
    return ServiceResult::Success(Json{{"rows", {{{"rank", {{"N", rank}}}}}}}.dump());
}

// The position in the list is the board number passed to GetRanking, so the order has to stay
// level, area, unknown area, textbooks, base defence. The list is built once, at the first call.
const std::array<std::string, 5>& BoardIds() {
    static const RankingBoardIds& ids = GameConfig::Get().boards;
    static const std::array<std::string, 5> list = {ids.level, ids.area, ids.unknownArea, ids.textbooks,
                                                    ids.baseDefence};
    return list;
}

// The screen's managers on a hand-built scene: the cloud-save manager (its first-start check
// already done, so it sends nothing), the toast, an experience table of 100, 300 and 600, and
// the ranking screen with its labels, five tab highlights, a row template and the list.
class RankingManagerTest : public ::testing::Test {
protected:
    engine::LogCapture log;  // keeps the failure lines out of the output
    GameHarness game;
    FakeGameServerClient service;
    WarningManager* warnings = nullptr;
    RankingManager* ranking = nullptr;
    // Parent of the rows on screen. The template is created outside it and so does not count among
    // its children.
    engine::GameObject* content = nullptr;

    void SetUp() override {
        // Has to be stored before Begin; the test that expects an empty call record relies on the
        // cloud-save manager having sent nothing.
        game.progress().SetInt(StoreKey::LoginCount, 1);
        engine::Scene& scene = game.scene();
        engine::GameObject& managers = scene.CreateObject("managers");
        ExpDB& table = managers.AddComponent<ExpDB>();
        managers.AddComponent<GameSystem>();
        managers.AddComponent<ServerManager>().client = &service;
        warnings = &managers.AddComponent<WarningManager>();
        warnings->label = &game.Label("toast");

        ranking = &managers.AddComponent<RankingManager>();
        ranking->client = &service;
        ranking->t_ValueTitle = &game.Label("valueTitle");
        ranking->t_Rank = &game.Label("myRank");
        ranking->t_Nickname = &game.Label("myNickname");
        ranking->t_Value = &game.Label("myValue");
        // Starts with the first tab lit, which matches board 0.
        for (std::size_t i = 0; i < ranking->taps.size(); ++i) {
            ranking->taps[i] = &scene.CreateObject("tap" + std::to_string(i));
            ranking->taps[i]->SetActive(i == 0);
        }
        content = &scene.CreateObject("content");
        ranking->content = content;
        ranking->rankItem = &RowTemplate(scene);

        game.Begin();
        // Set after Begin, so nothing done at the scene's start can replace these thresholds.
        table.expList = {100, 300, 600};
    }

    // Builds a hidden row with its three labels as children. Being inactive, it tests that the
    // manager switches its copies on: ActiveRows would not count a copy left hidden.
    static engine::GameObject& RowTemplate(engine::Scene& scene) {
        engine::GameObject& row = scene.CreateObject("rowTemplate");
        row.AddComponent<engine::RectTransform>().SetAnchoredPosition(glm::vec2(0.0f, kTemplateY));
        auto& item = row.AddComponent<RankingItem>();
        item.t_Rank = &scene.CreateObject("rank", &row).AddComponent<engine::Text>();
        item.t_Nickname = &scene.CreateObject("nickname", &row).AddComponent<engine::Text>();
        item.t_Value = &scene.CreateObject("value", &row).AddComponent<engine::Text>();
        row.SetActive(false);
        return row;
    }

    // Asks for the board and delivers the answers.
    void Show(std::int32_t board, const ServiceResult& page) {
        // The answer is queued first and used by the request that GetRanking sends. The own-rank
        // request goes out too and gets the fake's default answer unless a test has scripted one.
        service.Answer(Operation::ReadRankingPage, page);
        ranking->GetRanking(board);
        game.Frames(1);
    }

    // What each row on screen shows, "rank|nickname|value", in list order.
    std::vector<std::string> Shown() const {
        std::vector<std::string> lines;
        // Reads the manager's own list; ActiveRows looks at the scene instead. Checking both
        // catches rows that were dropped from the list but left on screen.
        for (const RankingItem* item : ranking->raking_List) {
            lines.push_back(item->t_Rank->text() + "|" + item->t_Nickname->text() + "|" + item->t_Value->text());
        }
        return lines;
    }

    // The rows under the list once destroyed ones have left.
    int ActiveRows() const {
        int count = 0;
        for (const engine::Transform* child : content->transform().children()) {
            count += child->gameObject().activeSelf() ? 1 : 0;
        }
        return count;
    }

    // The arguments are the board id, the number of rows and the offset of the first row, so index
    // 2 tells which page was asked for. Empty when no page has been requested.
    std::vector<std::string> LastPageRequest() const {
        const FakeGameServerClient::Call* call = service.LastCall(Operation::ReadRankingPage);
        return call != nullptr ? call->arguments : std::vector<std::string>{};
    }

    std::string Toast() const { return warnings->label->text(); }
};

TEST_F(RankingManagerTest, EachBoardShowsItsOwnPlaceTitleAndStoredValue) {
    struct Case {
        std::int32_t board;
        const char* title;
        const char* value;
    };
    // These are the player's own values, taken from stored progress. The level is stored as a
    // level, so 12 reads "Lv.12" without the experience table, whereas the scores in a level-board
    // page are experience totals.
    const Case cases[] = {
        {0, "레벨", "Lv.12"},
        {1, "클리어 구역", "제 30구역"},
        {2, "클리어 미확인 구역", "미확인 제 4구역"},
        {3, "보유 개수", "7권"},
        {4, "웨이브", "15 웨이브"},
    };
    game.progress().SetString(StoreKey::Nickname, "용사");
    // The five values differ from one another, so a board that read another board's key would show
    // the wrong number.
    game.progress().SetInt(StoreKey::Level, 12);
    game.progress().SetInt(StoreKey::BestStage, 30);
    game.progress().SetInt(StoreKey::BestUnknownStage, 4);
    game.progress().SetInt(StoreKey::TextbookCount, 7);
    game.progress().SetInt(StoreKey::BestBaseDefense, 15);
    for (const Case& c : cases) {
        SCOPED_TRACE("board " + std::to_string(c.board));
        // Gives 40 to 44, a different place per board, so a rank left over from the board before
        // cannot pass.
        const std::string place = std::to_string(40 + c.board);
        service.Answer(Operation::ReadOwnRank, OwnRank(place));
        ranking->GetRanking(c.board);
        // Checked before a frame has passed: title, value and nickname need no answer from the
        // service. The rank is checked after the frame that delivers it.
        EXPECT_EQ(ranking->t_ValueTitle->text(), c.title);
        EXPECT_EQ(ranking->t_Value->text(), c.value);
        EXPECT_EQ(ranking->t_Nickname->text(), "용사");
        game.Frames(1);
        EXPECT_EQ(ranking->t_Rank->text(), place);
        EXPECT_EQ(service.LastCall(Operation::ReadOwnRank)->arguments,
                  std::vector<std::string>{BoardIds()[static_cast<std::size_t>(c.board)]});
        for (std::size_t tab = 0; tab < ranking->taps.size(); ++tab) {
            EXPECT_EQ(ranking->taps[tab]->activeSelf(), static_cast<std::int32_t>(tab) == c.board) << "tab " << tab;
        }
    }
}

TEST_F(RankingManagerTest, AFailedOwnRankShowsNoRankAndOnlyALapsedTokenIsRenewed) {
    struct Case {
        const char* status;
        bool tokenAlive;
        int tokenChecks;
        int renewals;
    };
    // A 401 makes the manager ask whether the token is alive, and it renews the token when that
    // check fails too. A lost connection says nothing about the token, so it leads to neither
    // step.
    const Case cases[] = {
        {"401", false, 1, 1},
        {"401", true, 1, 0},
        {"no-connection", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.tokenAlive ? ", token alive" : ", token lapsed"));
        // The fake counts over the whole test, so each case measures its own calls as a difference
        // from here.
        const int checksBefore = service.CallCount(Operation::TokenAlive);
        const int renewalsBefore = service.CallCount(Operation::RenewToken);
        // A rank left from before, so the "no rank" text must have been written by this answer.
        ranking->t_Rank->SetText("3");
        service.Answer(Operation::ReadOwnRank, ServiceResult::Failure(c.status));
        service.Answer(Operation::TokenAlive, c.tokenAlive ? ServiceResult::Success() : ServiceResult::Failure("401"));
        ranking->GetMyRank();
        game.Frames(1);
        EXPECT_EQ(ranking->t_Rank->text(), kNoRank);
        EXPECT_EQ(service.CallCount(Operation::TokenAlive) - checksBefore, c.tokenChecks);
        EXPECT_EQ(service.CallCount(Operation::RenewToken) - renewalsBefore, c.renewals);
    }
    EXPECT_EQ(service.CallCount(Operation::ReadOwnRank), 3) << "a failed request is not repeated";
}

TEST_F(RankingManagerTest, AnAnsweredOwnRankWithoutAPlaceShowsNoRankWithoutATokenCheck) {
    // No rows, a row without a rank, and a success without a body. Since the service did answer,
    // the token is not in doubt and is not checked.
    const ServiceResult answers[] = {
        ServiceResult::Success(R"({"rows":[]})"),
        ServiceResult::Success(R"({"rows":[{"nickname":"용사"}]})"),
        ServiceResult::Success(),
    };
    for (const ServiceResult& answer : answers) {
        SCOPED_TRACE(answer.body());
        ranking->t_Rank->SetText("3");
        service.Answer(Operation::ReadOwnRank, answer);
        ranking->GetMyRank();
        game.Frames(1);
        EXPECT_EQ(ranking->t_Rank->text(), kNoRank);
    }
    EXPECT_EQ(service.CallCount(Operation::TokenAlive), 0);
}

TEST_F(RankingManagerTest, APageFillsInOrderWithTheValueTextOfItsBoard) {
    struct Case {
        std::int32_t board;
        const char* first;
        const char* second;
    };
    // Level-board scores are experience totals: 350 and 120 stand for levels 2 and 1.
    const Case cases[] = {
        {0, "Lv.2", "Lv.1"},
        {1, "제 350구역", "제 120구역"},
        {2, "미확인 제 350구역", "미확인 제 120구역"},
        {3, "350권", "120권"},
        {4, "350 웨이브", "120 웨이브"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("board " + std::to_string(c.board));
        // The last two rows share a score, so they must show the same value text while keeping
        // their own ranks and their order.
        Show(c.board, Page({{"가", "1", "350"}, {"나", "2", "120"}, {"다", "3", "120"}}));
        // Ten rows starting at offset 0: switching boards does not move the page.
        EXPECT_EQ(LastPageRequest(),
                  (std::vector<std::string>{BoardIds()[static_cast<std::size_t>(c.board)], "10", "0"}));
        EXPECT_EQ(Shown(), (std::vector<std::string>{std::string("1|가|") + c.first, std::string("2|나|") + c.second,
                                                     std::string("3|다|") + c.second}));
        // The loop reuses one manager, so rows that were not cleared would make six here on the
        // second board.
        EXPECT_EQ(ActiveRows(), 3) << "the previous board's rows are gone";
        // The list has no layout: each row sits one pitch below the one before it.
        for (std::size_t i = 0; i < ranking->raking_List.size(); ++i) {
            const auto* rect = ranking->raking_List[i]->gameObject().GetComponent<engine::RectTransform>();
            // The first row keeps the template's height, -16, and row i lies i pitches lower,
            // because y grows upwards.
            EXPECT_FLOAT_EQ(rect->anchoredPosition().y, kTemplateY - RankingManager::kRowPitch * static_cast<float>(i));
            EXPECT_EQ(ranking->raking_List[i]->gameObject().parent(), content);
        }
    }
    EXPECT_FALSE(ranking->rankItem->activeSelf()) << "the template itself stays hidden";
}

TEST_F(RankingManagerTest, LevelBoardScoresReadAsTheLevelTheyReach) {
    // Thresholds 100, 300 and 600: a score reaches the level of the first threshold above it;
    // at or past the last one it has reached the top of the table. Scores are 64-bit totals.
    Show(0, Page({{"a", "1", "0"},
                  {"b", "2", "100"},
                  {"c", "3", "599"},
                  {"d", "4", "600"},
                  {"e", "5", "5000000000"}}));
    // With 100, 300 and 600, a score of 100 is not below the first threshold, so the next one up,
    // at index 1, decides: Lv.1. 599 stops at index 2, and 600 has no threshold above it, which
    // gives the table's size, 3. The last score does not fit in 32 bits and still reads Lv.3.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1|a|Lv.0", "2|b|Lv.1", "3|c|Lv.2", "4|d|Lv.3", "5|e|Lv.3"}));
}

// Filling stops at the first row that lacks a field or has one of the wrong form; it does not skip
// the row and carry on.
TEST_F(RankingManagerTest, AnUnreadableRowEndsTheFillingAndKeepsTheRowsBeforeIt) {
    const Json good = RowJson({"가", "1", "5"});
    const Json bad[] = {
        {{"nickname", "나"}, {"score", {{"N", "5"}}}},                          // no rank
        {{"nickname", "나"}, {"rank", {{"N", "2"}}}},                           // no score
        {{"nickname", "나"}, {"rank", {{"N", "2"}}}, {"score", {{"N", "x"}}}},  // not a number
        {{"nickname", "나"}, {"rank", 2}, {"score", {{"N", "5"}}}},             // not tagged
        {{"rank", {{"N", "2"}}}, {"score", {{"N", "5"}}}},  // no nickname
    };
    for (const Json& row : bad) {
        SCOPED_TRACE(row.dump());
        // Emptied per case so that the count below is the one warning of this bad row.
        log.Clear();
        // The good row after the bad one is what tells stopping from skipping: if the bad row were
        // merely passed over, two rows would show.
        Show(1, JsonPage({good, row, good}));
        EXPECT_EQ(Shown(), std::vector<std::string>{"1|가|제 5구역"});
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
        EXPECT_EQ(ActiveRows(), 1);
    }
}

// One score past 2^31 - 1 on a 32-bit board used to end the page at its row, and as the top
// score it emptied page 1 for every player.
TEST_F(RankingManagerTest, AScorePast32BitsOnA32BitBoardIsHeldAtItsEndAndThePageGoesOn) {
    // Board 1 holds 32-bit scores, so a number outside that range is replaced by the nearest end
    // of it, 2147483647 or -2147483648. Two rows are clamped, hence two warnings, and the row
    // between them shows its true 7.
    Show(1, Page({{"가", "1", "5000000000"}, {"나", "2", "7"}, {"다", "3", "-5000000000"}}));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1|가|제 2147483647구역", "2|나|제 7구역",
                                                 "3|다|제 -2147483648구역"}));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
}

// Pages count from 0 to 9. At either end the button raises a toast and leaves the page as it is,
// without asking the service for the page or for the rank.
TEST_F(RankingManagerTest, PrevOnTheFirstPageAndNextOnTheLastToastAndSendNothing) {
    ranking->PrevButton();
    EXPECT_EQ(ranking->page, 0);
    EXPECT_EQ(Toast(), kFirstPage);

    // Set directly, which spares the test nine presses and their answers.
    ranking->page = 9;
    ranking->NextButton();
    EXPECT_EQ(ranking->page, 9);
    EXPECT_EQ(Toast(), kLastPage);
    EXPECT_TRUE(service.calls().empty());
}

// The manager learns that a page is past the end from its empty answer, not in advance, so it has
// to take back a step that it has already made.
TEST_F(RankingManagerTest, PagingPastTheLastFilledPageGoesBackAndKeepsItsRows) {
    Show(0, Page({{"가", "1", "350"}, {"나", "2", "120"}}));
    service.Answer(Operation::ReadRankingPage, Page({{"다", "11", "90"}}));
    ranking->NextButton();
    game.Frames(1);
    // The offset is the page number times ten: page 1 asks from 10, page 2 from 20.
    EXPECT_EQ(LastPageRequest()[2], "10");
    EXPECT_EQ(Shown(), std::vector<std::string>{"11|다|Lv.0"});

    service.Answer(Operation::ReadRankingPage, EmptyPage());
    ranking->NextButton();
    // The page moves on as soon as the button is pressed; the empty answer in the next frame sets
    // it back to 1.
    EXPECT_EQ(ranking->page, 2);
    game.Frames(1);
    EXPECT_EQ(LastPageRequest()[2], "20");
    EXPECT_EQ(ranking->page, 1);
    EXPECT_EQ(Toast(), kLastPage);
    // The old rows are still there because they are not cleared until an answer brings rows to
    // replace them.
    EXPECT_EQ(Shown(), std::vector<std::string>{"11|다|Lv.0"});
    EXPECT_EQ(ActiveRows(), 1);

    service.Answer(Operation::ReadRankingPage, Page({{"가", "1", "350"}}));
    ranking->PrevButton();
    game.Frames(1);
    EXPECT_EQ(LastPageRequest()[2], "0");
    EXPECT_EQ(ranking->page, 0);
}

TEST_F(RankingManagerTest, SwitchingBoardsAsksForTheSamePageOfTheNewBoard) {
    for (int i = 0; i < 3; ++i) {
        // The answers must hold a row, or the manager would step back to the page before and never
        // reach page 3.
        service.Answer(Operation::ReadRankingPage, Page({{"가", "1", "350"}}));
        ranking->NextButton();
        game.Frames(1);
    }
    ASSERT_EQ(ranking->page, 3);
    Show(2, Page({{"라", "31", "8"}}));
    // The offset 30 comes from page 3, carried over to the new board.
    EXPECT_EQ(LastPageRequest(), (std::vector<std::string>{BoardIds()[2], "10", "30"}));
    EXPECT_EQ(ranking->page, 3);
    EXPECT_EQ(Shown(), std::vector<std::string>{"31|라|미확인 제 8구역"});
}

TEST_F(RankingManagerTest, AFailedPageReadChangesNothingAndRenewsALapsedToken) {
    Show(0, Page({{"가", "1", "350"}, {"나", "2", "120"}}));
    // Keeps the row pointers, so the later comparison shows that the rows are the same objects and
    // not equal copies built anew.
    const std::vector<RankingItem*> before = ranking->raking_List;
    warnings->label->SetText("");
    // Answers the check that follows the failed page read; its failure is what makes the manager
    // renew the token.
    service.Answer(Operation::TokenAlive, ServiceResult::Failure("401"));
    Show(1, ServiceResult::Failure("401"));
    EXPECT_EQ(ranking->raking_List, before);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"1|가|Lv.2", "2|나|Lv.1"}));
    EXPECT_EQ(ActiveRows(), 2);
    EXPECT_EQ(ranking->page, 0);
    EXPECT_EQ(Toast(), "");
    EXPECT_EQ(service.CallCount(Operation::RenewToken), 1);
    // One read from each of the two Show calls; the renewal does not send the failed one again.
    EXPECT_EQ(service.CallCount(Operation::ReadRankingPage), 2) << "a failed request is not repeated";
}

// On page 0 there is no earlier page to go back to, so an empty answer means an empty board: the
// rows go, and no toast about a last page appears.
TEST_F(RankingManagerTest, AnEmptyFirstPageClearsTheList) {
    Show(0, Page({{"가", "1", "350"}, {"나", "2", "120"}}));
    Show(3, EmptyPage());
    EXPECT_TRUE(ranking->raking_List.empty());
    EXPECT_TRUE(content->transform().children().empty());
    EXPECT_EQ(Toast(), "");
}

TEST_F(RankingManagerTest, WithoutAClientEveryRequestFailsQuietly) {
    Show(0, Page({{"가", "1", "350"}}));
    ranking->client = nullptr;
    ranking->GetRanking(1);
    // No frame passes between the call and this check: without a client the failure is handled
    // inside GetRanking.
    EXPECT_EQ(ranking->t_Rank->text(), kNoRank);
    // The rows of the board before stay, as they do after a page read that the service refused.
    EXPECT_EQ(Shown(), std::vector<std::string>{"1|가|Lv.2"});
}

TEST_F(RankingManagerTest, AnswersAfterTheSceneIsGoneDoNothing) {
    // A page above 0 is needed here: an empty answer on it would step back and raise a toast,
    // while on page 0 it would clear the list without one.
    ranking->page = 4;
    // The answers are picked so that a late handler would have visible work: the failed rank would
    // start a token check, and the empty page would raise a toast.
    service.Answer(Operation::ReadOwnRank, ServiceResult::Failure("401"));
    service.Answer(Operation::TokenAlive, ServiceResult::Failure("401"));
    service.Answer(Operation::ReadRankingPage, EmptyPage());
    ranking->GetRanking(2);
    // The own rank and the page. The token check is not among them, as it would be sent after the
    // rank had failed.
    ASSERT_EQ(service.answersInFlight(), 2);

    engine::Scene& next = game.runtime().CreateScene("next");
    game.runtime().Frame(GameHarness::kFrame);
    // The answers were taken off the queue while the scene was already gone, so the checks below
    // are about ignored answers and not about answers still waiting.
    EXPECT_EQ(service.answersInFlight(), 0);
    // A late answer would have looked up the toast and the cloud-save manager in the new scene.
    EXPECT_EQ(next.objectCount(), 0);
    EXPECT_EQ(service.CallCount(Operation::TokenAlive), 0);
}

}  // namespace
