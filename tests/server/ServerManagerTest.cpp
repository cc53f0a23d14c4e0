/*
 * Runs a ServerManager inside a game harness and checks how it saves the local store to a cloud
 * row, loads that row back and limits how often either may happen. A test fills the store, calls
 * Begin, scripts the service's answers, starts a save or load and runs frames, because those
 * answers arrive in a later frame. The outcome is read from the toast text, the store, the
 * overlays and the calls the fake recorded. The manager reads its stored times at scene start, so
 * tests about them fill the store before Begin. The two-hour test swaps the fake for an embedded
 * service.
 */
#include "server/ServerManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/NumberFormat.h"
#include "core/StoreKeys.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "support/FakeGameServerClient.h"
#include "server/EmbeddedGameServer.h"
#include "support/GameHarness.h"
#include "support/TempDir.h"
#include "ui/WarningManager.h"

namespace {

using testing_support::FakeGameServerClient;
using testing_support::GameHarness;
using Operation = FakeGameServerClient::Operation;
using engine::LogLevel;

// Scripted answers return this id as "inDate"; the manager must keep it under RowIndate and send
// it back unchanged as argument 1 of later saves.
constexpr const char kRowId[] = "2026-12-22T03:00:00.000Z-0a1b2c3d";

// Builds the body of a ReadOwnRows answer, {"rows": [...]}. Each cell of a row is an object with
// one type tag around a text, such as {"Level": {"N": "12"}}, so numbers travel as strings too.
ServiceResult Rows(nlohmann::json rows) { return ServiceResult::Success(nlohmann::json{{"rows", rows}}.dump()); }

// A small cloud-save list: one key of each type, and ranking keys of three types.
std::vector<SaveElement> TestList() {
    // The order matters: ranking arguments are expected in list order, Exp, BestStage, LongRecord.
    // The bool marks a ranking key, and the last field must match the store key letter for letter,
    // including "BaseDefenseTIme".
    return {
        {"골드", Data_Type::Double, false, "Gold"},
        {"레벨", Data_Type::Int, false, "Level"},
        {"큰 수", Data_Type::Long, false, "BigCount"},
        {"날짜", Data_Type::String, false, "BaseDefenseTIme"},
        {"포션", Data_Type::Int, false, "DamagePotion"},
        {"경험치", Data_Type::Double, true, "Exp"},
        {"최고 구역", Data_Type::Int, true, "BestStage"},
        {"긴 기록", Data_Type::Long, true, "LongRecord"},
        {"글 기록", Data_Type::String, true, "TextRecord"},
    };
}

// Fixture that owns the harness and the fake service. The raw pointers refer to components of the
// harness's scene and stay null until Begin has run, so helpers such as Save and toast may only be
// used after it.
class ServerManagerTest : public ::testing::Test {
protected:
    engine::LogCapture log;
    GameHarness game;
    FakeGameServerClient service;
    WarningManager* warnings = nullptr;
    ServerManager* server = nullptr;
    // Set when the builder of "LoginScene" runs, which is how a test sees that a load restarted
    // the login.
    bool loginSceneBuilt = false;

    // `firstStart` leaves "LoginCount" absent, so the first-start check runs.
    void Begin(bool firstStart = false) {
        // With a login count present the start sends no ReadOwnRows of its own, which would
        // otherwise use up a scripted answer and add to the call count that the load tests check.
        if (!firstStart) game.progress().SetInt(StoreKey::LoginCount, 1);
        engine::Scene& scene = game.scene();
        engine::GameObject& managers = scene.CreateObject("managers");
        warnings = &managers.AddComponent<WarningManager>();
        warnings->toast = &scene.CreateObject("toast");
        warnings->label = &game.Label("toastText");
        server = &managers.AddComponent<ServerManager>();
        server->client = &service;
        server->saveElements = TestList();
        // Iterates over the addresses of the manager's fields, so each one gets its own object.
        // They start hidden, so an active one later proves that the manager showed it.
        for (engine::GameObject** shown : {&server->LoadAdvice, &server->loading, &server->load_loading,
                                           &server->overlapLoginAlert}) {
            *shown = &scene.CreateObject("screen");
            (*shown)->SetActive(false);
        }
        game.runtime().RegisterScene("LoginScene", [this](engine::Scene&) { loginSceneBuilt = true; });
        // Comes last because starting the scene makes the manager read the store and, on a first
        // start, call the client; both must be wired by then.
        game.Begin();
    }

    // Fills the listed keys except "DamagePotion", which stays absent so that a save can be seen
    // to leave it out. The two long values exceed the 32-bit limit of 2147483647, so a narrowing
    // to int would show.
    void StoreEveryKey() {
        KeyValueStore& progress = game.progress();
        progress.SetDouble("Gold", 1.5e20);
        progress.SetInt("Level", 12);
        progress.SetLong("BigCount", 5000000000LL);
        progress.SetString("BaseDefenseTIme", "2026-12-22 00:00:00");
        // The fraction is there to be cut: the ranking argument becomes "Exp=12345", where
        // rounding would give 12346.
        progress.SetDouble("Exp", 12345.9);
        progress.SetInt("BestStage", 7);
        progress.SetLong("LongRecord", 6000000000LL);
        // Looks like a number but is listed as a String, so it tests that the type, not the
        // content, keeps it out of the ranking.
        progress.SetString("TextRecord", "9");
    }

    // Moves the device's fixed clock without running a frame, so minutes of waiting cost no real
    // time.
    void Later(std::chrono::seconds seconds) { game.runtime().device().AdvanceFixedTime(seconds); }
    std::string toast() const { return warnings->label->text(); }
    // Both helpers below clear the label first, so a text found afterwards comes from that action
    // and not from an earlier one.
    void ClearToast() { warnings->label->SetText(""); }
    // Saves (the button) and lets the answer arrive.
    void Save() {
        ClearToast();
        server->DataSave(false);
        game.Frames(1);
    }
    void Load() {
        ClearToast();
        server->DataLoad();
        game.Frames(1);
    }
};

TEST_F(ServerManagerTest, TheFirstSaveInsertsAndLaterSavesUpdateThatRow) {
    Begin();
    StoreEveryKey();
    service.AnswerAlways(Operation::SaveOwnRow, ServiceResult::Success(nlohmann::json{{"inDate", kRowId}}.dump()));
    Save();
    EXPECT_EQ(toast(), ServerManager::kSaved);
    EXPECT_EQ(game.progress().GetString(StoreKey::RowIndate), kRowId);
    // The harness clock stands at 21:00:00 local time, and running a frame does not move it. The
    // other times in these tests are chosen around that instant.
    EXPECT_EQ(game.progress().GetString(StoreKey::SaveTime), "2026-12-22 21:00:00");
    ASSERT_EQ(service.CallCount(Operation::SaveOwnRow), 1);
    // No row id yet: the save inserts.
    EXPECT_EQ(service.LastCall(Operation::SaveOwnRow)->arguments[1], "");

    // Exactly 300 s brings the clock to 21:05:00, the first moment at which the guard lets a save
    // through again.
    Later(std::chrono::seconds(300));
    Save();
    ASSERT_EQ(service.CallCount(Operation::SaveOwnRow), 2);
    EXPECT_EQ(service.LastCall(Operation::SaveOwnRow)->arguments[1], kRowId);
    EXPECT_FALSE(server->loading->activeSelf());
}

TEST_F(ServerManagerTest, TheRowCarriesEachKeyInItsTypeAndTheRankingKeysGoToTheirColumns) {
    Begin();
    StoreEveryKey();
    game.progress().SetString(StoreKey::RowIndate, kRowId);
    Save();
    const FakeGameServerClient::Call* update = service.LastCall(Operation::SaveOwnRow);
    ASSERT_NE(update, nullptr);
    // A variant compares its held type as well as its value, so Level must be sent as 32 bits and
    // BigCount as 64 bits. The ranking keys must not appear here, since they travel in the
    // arguments.
    const RowValues expected{
        {"Gold", std::string("1.5E+20")},
        {"Level", std::int32_t{12}},
        {"BigCount", std::int64_t{5000000000LL}},
        {"BaseDefenseTIme", std::string("2026-12-22 00:00:00")},
    };
    // "DamagePotion" is not in the store, so it is not sent and the row keeps its value.
    EXPECT_EQ(update->values, expected);

    // The ranking columns travel in the same request, in list order; a text key ranks nothing.
    const std::vector<std::string> expectedArguments{"character", kRowId, "Exp=12345", "BestStage=7",
                                                     "LongRecord=6000000000"};
    EXPECT_EQ(update->arguments, expectedArguments);
    // No separate ranking request may follow, as the columns already went with the row.
    EXPECT_EQ(service.CallCount(Operation::SetRankingColumn), 0);
}

TEST_F(ServerManagerTest, ASaveIsAllowedOncePerFiveMinutes) {
    Begin();
    game.progress().SetString(StoreKey::RowIndate, kRowId);
    // No answer is scripted, so the fake's default applies. It counts as a success: a failed save
    // would leave the guard open and the next attempt would not be refused.
    Save();
    // At 21:04:59 the guard still has one second to run.
    Later(std::chrono::seconds(299));
    Save();
    EXPECT_EQ(toast(), ServerManager::kSaveTooSoon);
    EXPECT_EQ(service.CallCount(Operation::SaveOwnRow), 1);
    EXPECT_FALSE(server->loading->activeSelf());

    // The guard skipped: at once, whatever the time.
    server->DataSave(true);
    game.Frames(1);
    EXPECT_EQ(service.CallCount(Operation::SaveOwnRow), 2);

    // Counted from the forced save at 21:04:59, this reaches 21:09:59, which is free whether or
    // not the forced save restarted the guard.
    Later(std::chrono::seconds(300));
    Save();
    EXPECT_EQ(service.CallCount(Operation::SaveOwnRow), 3);
}

TEST_F(ServerManagerTest, TheGuardsSurviveARestartThroughTheStoredTimes) {
    game.progress().SetString(StoreKey::SaveTime, "2026-12-22 20:57:00");
    game.progress().SetString(StoreKey::LoadTime, "2026-12-22 20:55:00");
    Begin();
    // Each guard opens five minutes after its stored time: 20:57 gives 21:02, and 20:55 gives
    // 21:00.
    EXPECT_EQ(server->lock_Clear_Time, (LocalDateTime{2026, 12, 22, 21, 2, 0}));
    EXPECT_EQ(server->load_lock_Clear_Time, (LocalDateTime{2026, 12, 22, 21, 0, 0}));
    Save();
    EXPECT_EQ(toast(), ServerManager::kSaveTooSoon);
    // The load guard ends at exactly the current time, 21:00:00. The limit itself is allowed, so
    // the request goes out while the save above is refused.
    Load();
    EXPECT_EQ(service.CallCount(Operation::ReadOwnRows), 1);
}

TEST_F(ServerManagerTest, AnUnreadableStoredTimeOpensTheGuard) {
    // Not in the "2026-12-22 21:00:00" form that the manager writes. Such a value must cost only a
    // warning, because a guard that stayed shut on it would block saving.
    game.progress().SetString(StoreKey::SaveTime, "12/22/2026 9:00 PM");
    Begin();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "SaveTime holds an unreadable time"));
    Save();
    EXPECT_EQ(service.CallCount(Operation::SaveOwnRow), 1);
}

TEST_F(ServerManagerTest, AFailedSaveHidesTheOverlayAndLeavesTheGuardOpen) {
    Begin();
    StoreEveryKey();
    game.progress().SetString(StoreKey::RowIndate, kRowId);
    // Answer scripts a single reply, so the second save below gets the fake's default instead of
    // this failure.
    service.Answer(Operation::SaveOwnRow, ServiceResult::Failure("500", "internal error"));
    Save();
    EXPECT_EQ(toast(), ServerManager::kSaveFailed);
    EXPECT_FALSE(server->loading->activeSelf());
    // The guard did not move: the player may try again at once.
    EXPECT_FALSE(game.progress().HasKey(StoreKey::SaveTime));
    Save();
    EXPECT_EQ(service.CallCount(Operation::SaveOwnRow), 2);
}

// A fresh installation on an account that another one already saved: the insert is refused,
// and the save goes into the account's row instead of failing until the player loads.
TEST_F(ServerManagerTest, AFirstSaveOnAnAccountWithARowUpdatesThatRow) {
    Begin();
    StoreEveryKey();
    service.Answer(Operation::SaveOwnRow, ServiceResult::Failure("409", "row exists"));
    // Only "inDate" of this row is wanted. Its Level of 3 differs from the local 12 so that the
    // check below can tell which side won.
    service.Answer(Operation::ReadOwnRows, Rows(nlohmann::json::array({{{"inDate", {{"S", kRowId}}},
                                                                        {"Level", {{"N", "3"}}}}})));
    service.Answer(Operation::SaveOwnRow, ServiceResult::Success(nlohmann::json{{"inDate", kRowId}}.dump()));
    ClearToast();
    server->DataSave(false);
    // Three answers follow one another: the refused insert, the read that yields the row id, and
    // the update. Each next request depends on the answer before it, so a single frame is not
    // enough.
    game.Frames(3);
    EXPECT_EQ(toast(), ServerManager::kSaved);
    ASSERT_EQ(service.CallCount(Operation::SaveOwnRow), 2);
    const std::vector<std::string> expectedArguments{"character", kRowId, "Exp=12345", "BestStage=7",
                                                     "LongRecord=6000000000"};
    EXPECT_EQ(service.LastCall(Operation::SaveOwnRow)->arguments, expectedArguments);
    // The local value overwrites the row's 3; learning the id must not restore anything from the
    // cloud.
    EXPECT_EQ(service.LastCall(Operation::SaveOwnRow)->values.at("Level"), RowValue(std::int32_t{12}));
    EXPECT_EQ(game.progress().GetString(StoreKey::RowIndate), kRowId);
    EXPECT_FALSE(server->loading->activeSelf());
}

TEST_F(ServerManagerTest, ARowThatCannotBeLearnedFailsTheSaveOnce) {
    Begin();
    // Every save is refused, so a repeated attempt would show up in the call count rather than
    // quietly succeed.
    service.AnswerAlways(Operation::SaveOwnRow, ServiceResult::Failure("409", "row exists"));
    const std::vector<ServiceResult> reads = {ServiceResult::NoConnection("no route"), Rows(nlohmann::json::array())};
    for (const ServiceResult& read : reads) {
        service.Answer(Operation::ReadOwnRows, read);
        // Calls accumulate over both rounds, so each round compares with its own starting count.
        // The read fails in one round and finds no row in the other; neither gives an id, so the
        // update is not tried.
        const int saves = service.CallCount(Operation::SaveOwnRow);
        ClearToast();
        server->DataSave(true);
        game.Frames(3);
        EXPECT_EQ(toast(), ServerManager::kSaveFailed) << read.body();
        EXPECT_EQ(service.CallCount(Operation::SaveOwnRow), saves + 1);
        EXPECT_EQ(game.progress().GetString(StoreKey::RowIndate), "");
        EXPECT_FALSE(server->loading->activeSelf());
    }
}

TEST_F(ServerManagerTest, ALapsedSignInFailsTheSaveAndADeadOneStopsTheGame) {
    Begin();
    game.progress().SetString(StoreKey::RowIndate, kRowId);
    const ServiceResult lapsed = ServiceResult::Failure("401", "token lapsed");
    {
        SCOPED_TRACE("renewed");
        // The refused save leads to a token check, and a lapsed token to a renewal. Even when the
        // renewal works, this save still ends with the failure toast.
        service.Answer(Operation::SaveOwnRow, lapsed);
        service.Answer(Operation::TokenAlive, ServiceResult::Failure("401", "lapsed"));
        service.Answer(Operation::RenewToken, ServiceResult::Success());
        Save();
        EXPECT_EQ(toast(), ServerManager::kSaveFailed);
        EXPECT_EQ(service.CallCount(Operation::RenewToken), 1);
        EXPECT_FALSE(server->overlapLoginAlert->activeSelf());
        EXPECT_EQ(game.runtime().time().timeScale(), 1.0f);
    }
    {
        SCOPED_TRACE("not renewable");
        // The failed save above left the guard open, so a second unforced save reaches the service
        // without waiting.
        service.Answer(Operation::SaveOwnRow, lapsed);
        service.Answer(Operation::TokenAlive, ServiceResult::Failure("401", "lapsed"));
        service.Answer(Operation::RenewToken, ServiceResult::Failure("401", "too old"));
        Save();
        // The alert takes the place of the failure toast. Time scale 0 stops the game behind it,
        // and the saving overlay must not stay on top.
        EXPECT_EQ(toast(), "");
        EXPECT_TRUE(server->overlapLoginAlert->activeSelf());
        EXPECT_EQ(game.runtime().time().timeScale(), 0.0f);
        EXPECT_FALSE(server->loading->activeSelf());
    }
}

TEST_F(ServerManagerTest, ALoadRestoresTheRowAndRestartsTheLogin) {
    Begin();
    game.progress().SetInt("DamagePotion", 4);
    game.progress().SetString(StoreKey::Nickname, "병사1");
    // The row mixes listed cells with ones that must be passed over: a nickname, dates, unlisted
    // keys and an unknown tag "X". Gold comes as text and Exp as a number, and both must end up as
    // doubles.
    service.Answer(Operation::ReadOwnRows, Rows(nlohmann::json::array({{
        {"Gold", {{"S", "1.5E+20"}}},
        {"Level", {{"N", "12"}}},
        {"BigCount", {{"N", "5000000000"}}},
        {"BaseDefenseTIme", {{"S", "2026-12-22 00:00:00"}}},
        {"Exp", {{"N", "12345"}}},
        {"BestStage", {{"N", "7"}}},
        {"TextRecord", {{"N", "9"}}},
        {"inDate", {{"S", kRowId}}},
        {"nickname", {{"S", "남의이름"}}},
        {"client_date", {{"S", "2026-12-22T03:00:00.000Z"}}},
        {"updatedAt", {{"S", "2026-12-22T03:05:00.000Z"}}},
        {"BaseDefenseClear", {{"N", "3"}}},
        {"NotListed", {{"N", "1"}}},
        {"Odd", {{"X", "1"}}},
    }})));
    Load();
    const KeyValueStore& progress = game.progress();
    EXPECT_EQ(progress.GetDouble("Gold"), 1.5e20);
    EXPECT_EQ(progress.GetInt("Level"), 12);
    EXPECT_EQ(progress.GetLong("BigCount"), 5000000000LL);
    EXPECT_EQ(progress.GetString("BaseDefenseTIme"), "2026-12-22 00:00:00");
    EXPECT_EQ(progress.GetDouble("Exp"), 12345.0);
    EXPECT_EQ(progress.GetInt("BestStage"), 7);
    EXPECT_FALSE(progress.HasKey("TextRecord"));  // a text entry tagged as a number is skipped
    // Keeping the row's id lets the next save update this row instead of trying to insert one.
    EXPECT_EQ(progress.GetString(StoreKey::RowIndate), kRowId);
    // The row's nickname differs from the local one, and the local one must stay.
    EXPECT_EQ(progress.GetString(StoreKey::Nickname), "병사1");
    EXPECT_FALSE(progress.HasKey("BaseDefenseClear"));
    EXPECT_FALSE(progress.HasKey("NotListed"));
    EXPECT_EQ(progress.GetInt("DamagePotion"), 4);  // not in the row: kept
    EXPECT_EQ(progress.GetString(StoreKey::LoadTime), "2026-12-22 21:00:00");
    // The login scene replaced this one at the end of the answer's frame.
    EXPECT_TRUE(loginSceneBuilt);
}

TEST_F(ServerManagerTest, ADoubleTravelsAsTextAndComesBackTheSame) {
    Begin();
    game.progress().SetString(StoreKey::RowIndate, kRowId);
    game.progress().SetDouble("Gold", 1.5e20);
    Save();
    const RowValue sent = service.LastCall(Operation::SaveOwnRow)->values.at("Gold");
    ASSERT_TRUE(std::holds_alternative<std::string>(sent));
    EXPECT_EQ(std::get<std::string>(sent), "1.5E+20");

    service.Answer(Operation::ReadOwnRows, Rows(nlohmann::json::array({{{"Gold", {{"S", std::get<std::string>(sent)}}}}})));
    // Overwritten so that the final check can pass only if the load restored the value. The load
    // may follow the save at once, because the two guards are separate.
    game.progress().SetDouble("Gold", 0.0);
    Load();
    EXPECT_EQ(game.progress().GetDouble("Gold"), 1.5e20);
}

TEST_F(ServerManagerTest, AFailedLoadChangesNothing) {
    Begin();
    game.progress().SetInt("Level", 3);
    service.Answer(Operation::ReadOwnRows, ServiceResult::NoConnection("no route"));
    Load();
    EXPECT_EQ(toast(), ServerManager::kLoadFailed);
    EXPECT_EQ(game.progress().GetInt("Level"), 3);
    // Without a stored load time the guard stays open, so the player can retry right away.
    EXPECT_FALSE(game.progress().HasKey(StoreKey::LoadTime));
    EXPECT_FALSE(server->load_loading->activeSelf());
    EXPECT_FALSE(loginSceneBuilt);
}

TEST_F(ServerManagerTest, ALoadIsAllowedOncePerFiveMinutes) {
    // The guard ends at 21:00:01, one second after the harness's time, so the first load is
    // refused before any request and the second one, a second later, passes.
    game.progress().SetString(StoreKey::LoadTime, "2026-12-22 20:55:01");  // 299 s ago
    Begin();
    Load();
    EXPECT_EQ(toast(), ServerManager::kLoadTooSoon);
    EXPECT_EQ(service.CallCount(Operation::ReadOwnRows), 0);
    Later(std::chrono::seconds(1));
    Load();
    EXPECT_EQ(service.CallCount(Operation::ReadOwnRows), 1);
}

TEST_F(ServerManagerTest, AnAccountWithoutARowHasNothingToLoad) {
    Begin();
    game.progress().SetInt("Level", 3);
    // An empty list is a successful answer, so it gets its own toast, but it must neither start
    // the load guard nor restart the login.
    service.Answer(Operation::ReadOwnRows, Rows(nlohmann::json::array()));
    Load();
    EXPECT_EQ(toast(), ServerManager::kNothingToLoad);
    EXPECT_EQ(game.progress().GetInt("Level"), 3);
    EXPECT_FALSE(game.progress().HasKey(StoreKey::LoadTime));
    // One more frame gives a wrongly requested scene change the chance to happen before the check.
    game.Frames(1);
    EXPECT_FALSE(loginSceneBuilt);
}

TEST_F(ServerManagerTest, TheFirstStartAdvisesLoadingWhenTheAccountHasARow) {
    // Scripted before Begin, because the first-start check sends its request while the scene
    // starts.
    service.Answer(Operation::ReadOwnRows, Rows(nlohmann::json::array({{{"Level", {{"N", "12"}}}}})));
    Begin(true);
    game.Frames(1);
    EXPECT_TRUE(server->LoadAdvice->activeSelf());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "클라우드 데이터 있음"));
    EXPECT_EQ(game.progress().GetInt(StoreKey::LoginCount), 1);
}

TEST_F(ServerManagerTest, TheFirstStartCheckRunsOncePerInstallation) {
    for (const ServiceResult& answer : {Rows(nlohmann::json::array()), ServiceResult::NoConnection()}) {
        // Each round needs a store without a login count, so it builds its own harness and does
        // not use the fixture's.
        GameHarness fresh;
        FakeGameServerClient fakeService;
        engine::LogCapture lines;
        fakeService.Answer(Operation::ReadOwnRows, answer);
        ServerManager& manager = fresh.scene().CreateObject("managers").AddComponent<ServerManager>();
        manager.client = &fakeService;
        manager.LoadAdvice = &fresh.scene().CreateObject("advice");
        manager.LoadAdvice->SetActive(false);
        fresh.Begin();
        fresh.Frames(1);
        EXPECT_FALSE(manager.LoadAdvice->activeSelf());
        // Only a successful empty answer may log that there is no cloud data; a lost connection
        // proves nothing about the account.
        EXPECT_EQ(lines.Contains(LogLevel::Info, "클라우드 데이터 없음"), answer.succeeded());
        EXPECT_EQ(fresh.progress().GetInt(StoreKey::LoginCount), 1);
        // The login count is now 1 even after the failed read, so a direct call sends nothing and
        // the count stays at one.
        manager.CloudDataCheck();
        EXPECT_EQ(fakeService.CallCount(Operation::ReadOwnRows), 1);
    }
}

TEST_F(ServerManagerTest, OnlyALapsedTokenIsRenewed) {
    Begin();
    service.Answer(Operation::TokenAlive, ServiceResult::Success());
    // No frame runs in this test: the token check and any renewal are completed inside the call. A
    // 401 alone is not enough to renew, since the token may still be alive.
    server->ErrorCodeCheck("401");
    EXPECT_EQ(service.CallCount(Operation::RenewToken), 0);
    service.Answer(Operation::TokenAlive, ServiceResult::Failure("401", "lapsed"));
    server->ErrorCodeCheck("401");
    EXPECT_EQ(service.CallCount(Operation::RenewToken), 1);
    server->ErrorCodeCheck("500");
    // Still 2, because a code other than 401 does not even ask about the token.
    EXPECT_EQ(service.CallCount(Operation::TokenAlive), 2);
}

TEST_F(ServerManagerTest, AnAnswerAfterTheSceneIsGoneDoesNothing) {
    Begin();
    game.progress().SetString(StoreKey::RowIndate, kRowId);
    server->DataSave(true);
    // Replaces the scene between request and answer, so the manager no longer exists when the
    // answer arrives.
    game.runtime().LoadSceneNow("LoginScene");
    game.Frames(1);
    // Zero shows that the answer really was delivered, so the absent SaveTime means it was ignored
    // and not merely late.
    EXPECT_EQ(service.answersInFlight(), 0);
    EXPECT_FALSE(game.progress().HasKey(StoreKey::SaveTime));
    EXPECT_EQ(service.CallCount(Operation::SaveOwnRow), 1);
}

// Two hours of play against the real service with a save every ten minutes: the sign-in token
// lasts an hour, and before the client kept it alive the first save of the second hour failed.
TEST_F(ServerManagerTest, TwoHoursOfSavesShowNoFailureToast) {
    constexpr std::int64_t kServiceStart = 1798520400000;  // 2026-12-29T05:00:00.000Z
    // The service's clock is separate from the phone's. It is atomic so that the clock callback
    // may read it from another thread, and it is declared before the service so that it outlives
    // it.
    std::atomic<std::int64_t> serviceNow{kServiceStart};
    testing_support::TempDir dir;
    EmbeddedGameServer embedded(game.runtime(), dir.path() / "service.sqlite",
                                std::filesystem::path(OUTPOST_CONTENT_DIR) / "backend-boards.json",
                                backend::PasswordLimits::Minimum(), [&serviceNow] { return serviceNow.load(); });
    bool signedUp = false;
    embedded.SignUpWithPassword("two-hours", "password1", [&signedUp](const ServiceResult& r) { signedUp = r.succeeded(); });
    // Waiting lets the service finish its work; the frame after it hands the answer to the
    // callback. The saves in the loop need the same two steps.
    embedded.WaitForAnswers();
    game.Frames(1);
    ASSERT_TRUE(signedUp);

    Begin();
    // Begin wires the fake, so the swap comes after it. With a login count set, no cloud check has
    // gone out before.
    server->client = &embedded;
    StoreEveryKey();
    // Twelve saves ten minutes apart reach minute 120, so those from minute 70 on lie beyond the
    // token's first hour. Ten minutes also exceeds the save guard, and both clocks must move
    // together.
    for (int save = 1; save <= 12; ++save) {
        Later(std::chrono::minutes(10));
        serviceNow += 10LL * 60 * 1000;
        game.progress().SetInt("Level", save);
        ClearToast();
        server->DataSave(false);
        embedded.WaitForAnswers();
        game.Frames(1);
        EXPECT_EQ(toast(), ServerManager::kSaved) << "save " << save << " at minute " << save * 10;
    }
    EXPECT_FALSE(server->overlapLoginAlert->activeSelf());
    EXPECT_FALSE(game.progress().GetString(StoreKey::RowIndate).empty());
}

}  // namespace
