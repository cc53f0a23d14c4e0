/*
 * Drives LoginManager through its start-up flow: client start, version check, sign-in, account
 * read and, for an unnamed account, the nickname panel. The fixture wires the manager to a fake
 * service with scripted answers and to a scripted games sign-in, but leaves the scene unstarted.
 * Platform and answers therefore have to be set before the scene begins, as the flow runs from
 * there and takes its answers over the following frames. The tests then read labels, panels,
 * stored values, log lines and the fake's record of calls. Table tests build a new harness per
 * case, because a flow that has run cannot serve as a fresh start for the next one.
 */
#include "server/LoginManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "core/StoreKeys.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/Log.h"
#include "server/DesktopGamesSignIn.h"
#include "server/GamesSignIn.h"
#include "support/FakeGameServerClient.h"
#include "support/GameHarness.h"
#include "ui/WarningManager.h"

namespace {

using testing_support::FakeGameServerClient;
using testing_support::GameHarness;
using Operation = FakeGameServerClient::Operation;
using engine::LogLevel;

// Both fields travel as JSON strings. The tests below treat type "2" as the one that makes a phone
// compare versions; with "1" the flow goes on to the sign-in whatever the numbers are.
ServiceResult Version(const std::string& version, const std::string& type) {
    return ServiceResult::Success(nlohmann::json{{"version", version}, {"type", type}}.dump());
}

// The nickname is a JSON value rather than a string so that a test can pass nullptr and get an
// account with a null nickname, which is how the service describes a player who has not chosen one
// yet.
ServiceResult Account(const nlohmann::json& nickname, const std::string& inDate = "2026-12-22T03:00:00.000Z-0a1b2c3d") {
    return ServiceResult::Success(nlohmann::json{{"row", {{"nickname", nickname}, {"inDate", inDate}}}}.dump());
}

// The phone's sign-in for games, scripted: whether the player is signed in already, and how an
// authentication ends.
class ScriptedGamesSignIn : public GamesSignIn {
public:
    // Doubles as the starting state and the result: a test sets it to true for a player who is
    // already signed in, and Authenticate overwrites it with the scripted outcome.
    bool authenticated = false;
    bool authenticationSucceeds = true;
    // The three counters let a test tell a step that was skipped from one that ran and changed
    // nothing, such as an authentication that must not be asked for again.
    int configured = 0;
    int activated = 0;
    int authentications = 0;

    bool Available() const override { return true; }
    void Configure(const GamesSignInOptions& options) override {
        ++configured;
        lastOptions = options;
    }
    void Activate() override { ++activated; }
    bool IsAuthenticated() const override { return authenticated; }
    // The answer is posted to the runtime, so it arrives after this call has returned. The flag is
    // set before the callback runs, because the callback may ask for IdToken straight away and
    // would get nothing otherwise. The posted work captures this object, which must still exist
    // when it runs.
    void Authenticate(std::function<void(bool)> done) override {
        ++authentications;
        engine::Runtime::Get().Post([this, done = std::move(done)] {
            authenticated = authenticationSucceeds;
            done(authenticationSucceeds);
        });
    }
    // There is a token just while the player is authenticated, so code that asks before the answer
    // has come gets an empty optional.
    std::optional<std::string> IdToken() const override {
        return authenticated ? std::optional<std::string>("google-id-token") : std::nullopt;
    }

    // Holds the options of the latest Configure call; an earlier call's options are overwritten.
    GamesSignInOptions lastOptions;
};

// Wires one LoginManager on a desktop platform with a service that is ready to answer. Tests
// change what they need between SetUp and Run.
class LoginManagerTest : public ::testing::Test {
protected:
    // Declared first, so it is constructed before the harness and destroyed after it.
    engine::LogCapture log;
    GameHarness game;
    FakeGameServerClient service;
    ScriptedGamesSignIn google;
    // Plain pointers into the scene, filled by SetUp; the scene's objects hold the components.
    WarningManager* warnings = nullptr;
    LoginManager* login = nullptr;
    // Turns true when the runtime builds the main scene, which proves the change itself and not
    // merely a request for it.
    bool mainSceneBuilt = false;

    // Stops short of beginning the scene. The own version set here weighs 1009, the number that
    // the comparison tests count on.
    void SetUp() override {
        engine::Scene& scene = game.scene();
        engine::GameObject& managers = scene.CreateObject("managers");
        warnings = &managers.AddComponent<WarningManager>();
        warnings->toast = &scene.CreateObject("toast");
        warnings->label = &game.Label("toastText");
        login = &managers.AddComponent<LoginManager>();
        login->client = &service;
        login->applicationVersion = "1.0.0.9";
        login->test_id = "outpost-dev";
        login->test_pw = "dev-password";
        login->storePageLink = "https://store.example/outpost";
        login->communityPageLink = "https://community.example/outpost";
        login->t_loading = &game.Label("status");
        login->nicknamePanel = &scene.CreateObject("nicknamePanel");
        // The panels start hidden, so finding one active later means that the flow opened it.
        login->nicknamePanel->SetActive(false);
        login->nicknameInput = &scene.CreateObject("nicknameInput").AddComponent<engine::InputField>();
        login->blockAlert = &scene.CreateObject("blockAlert");
        login->blockAlert->SetActive(false);
        login->blockReason = &game.Label("blockReason");
        login->updatePopup = &scene.CreateObject("updatePopup");
        login->updatePopup->SetActive(false);
        login->fade = &scene.CreateObject("fade");
        login->fade->SetActive(false);
        // Stands in for the real main scene: the builder records that it was called and creates
        // nothing.
        game.runtime().RegisterScene(LoginManager::kMainScene, [this](engine::Scene&) { mainSceneBuilt = true; });
        // A standing answer, used whenever no one-time answer is queued. Its type "1" skips the
        // comparison, so a test that is not about versions reaches the sign-in on either platform.
        // A test that needs another version sets its own standing answer over it.
        service.AnswerAlways(Operation::ReadLatestVersion, Version("1.0.0.0", "1"));
    }

    // Call it before Run: the flow picks its sign-in path by the platform once the scene has
    // begun.
    void OnAndroid() {
        game.runtime().device().SetPlatform(engine::Platform::Android);
        login->gamesSignIn = &google;
    }

    // Begins the scene and lets the flow run its steps, one answer per frame.
    void Run(int frames = 10) {
        // Beginning is guarded, so a further call just advances more frames of the same flow.
        if (!started_) {
            started_ = true;
            game.Begin();
        }
        game.Frames(frames);
    }

    std::string status() const { return login->t_loading->text(); }
    std::string toast() const { return warnings->label->text(); }
    // Looks at info lines alone; a test about an error line has to ask the capture for that level
    // itself.
    bool Logged(const std::string& text) const { return log.Contains(LogLevel::Info, text); }

    // A nickname typed and confirmed; the answer comes in the next frames.
    void Confirm(const std::string& nickname) {
        // The old toast is wiped first, so an attempt that raises none reads as empty and not as
        // the message of the attempt before it.
        warnings->label->SetText("");
        login->nicknameInput->SetText(nickname);
        login->CreateNickname();
        game.Frames(2);
    }

private:
    bool started_ = false;
};

// Follows the whole desktop path with an account that already has a nickname, so the panel stays
// closed and the fade begins without waiting for input.
TEST_F(LoginManagerTest, AReturningPlayerGoesStraightToTheMainSceneAndItsAccountIsStored) {
    service.AnswerAlways(Operation::ReadAccount, Account("병사1"));
    Run();
    EXPECT_EQ(status(), LoginManager::kAccountLoaded);
    EXPECT_FALSE(login->nicknamePanel->activeSelf());
    EXPECT_TRUE(login->fade->activeSelf());
    EXPECT_TRUE(Logged("로그인 성공"));
    EXPECT_EQ(game.progress().GetString(StoreKey::Nickname), "병사1");
    EXPECT_EQ(game.settings().GetString(SettingKey::myIndate), "2026-12-22T03:00:00.000Z-0a1b2c3d");
    // LastCall gives null when the operation was not asked for; the assertion stops the test
    // before the arguments are read through it.
    const FakeGameServerClient::Call* signIn = service.LastCall(Operation::SignInWithPassword);
    ASSERT_NE(signIn, nullptr);
    EXPECT_EQ(signIn->arguments, (std::vector<std::string>{"outpost-dev", "dev-password"}));
    EXPECT_EQ(service.CallCount(Operation::SignInWithGoogleToken), 0);

    // The fade shows for half a second before the change.
    EXPECT_FALSE(mainSceneBuilt);
    game.Seconds(0.5f);
    EXPECT_TRUE(mainSceneBuilt);
}

// The desktop's sign-in for games is never available: the desktop signs in with the password
// account, and a phone that has none stops at the Google failure rather than signing anyone in.
TEST_F(LoginManagerTest, AnUnavailableGamesSignInLeavesThePasswordPathOnTheDesktopOnly) {
    DesktopGamesSignIn desktop(game.runtime());
    EXPECT_FALSE(desktop.Available());
    EXPECT_FALSE(desktop.IdToken());
    // An optional keeps "no answer yet" apart from "answered false". The check right after the
    // call is about the missing value; the one after Run expects a value that is false.
    std::optional<bool> authenticated;
    desktop.Authenticate([&authenticated](bool done) { authenticated = done; });
    EXPECT_FALSE(authenticated) << "answered inside the call";

    service.AnswerAlways(Operation::ReadAccount, Account("병사1"));
    // A sign-in object is present here, yet the platform is still the desktop, so the password
    // account is used and the object is not asked for a token.
    login->gamesSignIn = &desktop;
    Run();
    EXPECT_EQ(authenticated, std::optional<bool>(false));
    EXPECT_EQ(status(), LoginManager::kAccountLoaded);
    EXPECT_EQ(service.CallCount(Operation::SignInWithPassword), 1);
    EXPECT_EQ(service.CallCount(Operation::SignInWithGoogleToken), 0);

    // The phone half needs its own harness: the first flow has already run, and the platform has
    // to be set before the scene begins.
    GameHarness phone;
    FakeGameServerClient phoneService;
    phone.runtime().device().SetPlatform(engine::Platform::Android);
    DesktopGamesSignIn none(phone.runtime());
    engine::GameObject& managers = phone.scene().CreateObject("managers");
    managers.AddComponent<WarningManager>();
    LoginManager& manager = managers.AddComponent<LoginManager>();
    manager.client = &phoneService;
    manager.applicationVersion = "1.0.0.9";
    manager.t_loading = &phone.Label("status");
    manager.gamesSignIn = &none;
    phoneService.AnswerAlways(Operation::ReadLatestVersion, Version("1.0.0.0", "1"));
    phone.Begin();
    phone.Frames(10);
    EXPECT_EQ(manager.t_loading->text(), LoginManager::kGoogleFailed);
    // The two counts are added because neither kind of sign-in may happen: a phone without a games
    // account does not fall back to the password.
    EXPECT_EQ(phoneService.CallCount(Operation::SignInWithGoogleToken) +
                  phoneService.CallCount(Operation::SignInWithPassword),
              0);
}

// The status text alone would not show that the flow ended, so the test also checks that neither
// the version request nor the sign-in was sent after the failed start.
TEST_F(LoginManagerTest, AClientThatDoesNotStartStopsTheFlow) {
    service.SetReadyAfterStart(false);
    service.Answer(Operation::StartClient, ServiceResult::NoConnection("connection refused"));
    Run();
    EXPECT_EQ(status(), LoginManager::kStartFailed);
    // The failure's own text goes to the error level, whereas the sign-in failures further down
    // are looked for among the info lines.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "connection refused"));
    EXPECT_EQ(service.CallCount(Operation::ReadLatestVersion), 0);
    EXPECT_EQ(service.CallCount(Operation::SignInWithPassword), 0);
}

TEST_F(LoginManagerTest, VersionNumbersWeighTheirFourParts) {
    EXPECT_EQ(LoginManager::VersionNumber("1.0.1.0"), 1010);
    EXPECT_EQ(LoginManager::VersionNumber("1.0.0.9"), 1009);
    EXPECT_EQ(LoginManager::VersionNumber("1.10.0.0"), 2000);
    EXPECT_EQ(LoginManager::VersionNumber("2.0.0.0"), 2000);
    // Exactly four unsigned numbers are accepted. Too few or too many parts, an empty part, a
    // letter and a sign give no number at all; the trailing dot in the last text makes an empty
    // fifth part.
    for (const char* bad : {"", "1.0.0", "1.0.0.0.0", "1..0.0", "1.0.0.x", "1.0.0.-1", "1.0.0.0."}) {
        EXPECT_EQ(LoginManager::VersionNumber(bad), std::nullopt) << bad;
    }
}

TEST_F(LoginManagerTest, OnlyAPhoneAskedToCompareRequiresTheUpdate) {
    struct Case {
        const char* name;
        bool android;
        const char* serverVersion;
        const char* type;
        const char* ownVersion;
        // Expected popup, and through it the expected sign-ins: none when the popup stops the
        // flow, one when it does not.
        bool popup;
    };
    // The first row compares 1010 with 1009 and asks for the update. The second compares 2000 with
    // 2000, and equal is not newer. In the last row "9.0" has two parts and so no number, and the
    // flow goes on as if no update were due.
    const Case cases[] = {
        {"newer service version", true, "1.0.1.0", "2", "1.0.0.9", true},
        {"equal weights", true, "1.10.0.0", "2", "2.0.0.0", false},
        {"own version newer", true, "1.0.0.0", "2", "1.0.0.9", false},
        {"type other than 2", true, "9.0.0.0", "1", "1.0.0.9", false},
        {"not a phone", false, "9.0.0.0", "2", "1.0.0.9", false},
        {"service version unreadable", true, "9.0", "2", "1.0.0.9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness fresh;
        FakeGameServerClient fakeService;
        engine::GameObject& managers = fresh.scene().CreateObject("managers");
        managers.AddComponent<WarningManager>();
        LoginManager& manager = managers.AddComponent<LoginManager>();
        manager.client = &fakeService;
        manager.applicationVersion = c.ownVersion;
        manager.updatePopup = &fresh.scene().CreateObject("updatePopup");
        manager.updatePopup->SetActive(false);
        ScriptedGamesSignIn signedIn;
        // Already signed in, so the phone rows skip the posted authentication and reach the token
        // sign-in within the few frames given below.
        signedIn.authenticated = true;
        manager.gamesSignIn = &signedIn;
        // Has to come before Begin, or the flow would start as a desktop one.
        if (c.android) fresh.runtime().device().SetPlatform(engine::Platform::Android);
        fakeService.AnswerAlways(Operation::ReadLatestVersion, Version(c.serverVersion, c.type));
        fresh.Begin();
        fresh.Frames(3);
        EXPECT_EQ(manager.updatePopup->activeSelf(), c.popup);
        // A phone signs in with a token and the desktop with a password; the sum lets one
        // expectation serve both kinds of row.
        const int signIns = fakeService.CallCount(Operation::SignInWithGoogleToken) +
                            fakeService.CallCount(Operation::SignInWithPassword);
        EXPECT_EQ(signIns, c.popup ? 0 : 1);
    }
}

TEST_F(LoginManagerTest, TheComparedVersionsAreLogged) {
    OnAndroid();
    google.authenticated = true;
    service.AnswerAlways(Operation::ReadLatestVersion, Version("1.0.1.0", "2"));
    Run();
    EXPECT_TRUE(login->updatePopup->activeSelf());
    EXPECT_TRUE(Logged("서버 버전 : 1010"));
    EXPECT_TRUE(Logged("클라이언트 버전 : 1009"));
    // The status still names the version check, since the flow stops at the popup and does not
    // write a later step's text.
    EXPECT_EQ(status(), LoginManager::kCheckingVersion);
}

// A 401 to the password sign-in means that the account does not exist. The manager then signs up
// with the same id and password and goes on to read the account.
TEST_F(LoginManagerTest, AnUnknownPasswordAccountSignsUp) {
    // A one-time answer: it is used up by the first sign-in.
    service.Answer(Operation::SignInWithPassword, ServiceResult::Failure("401", "unknown account"));
    service.AnswerAlways(Operation::ReadAccount, Account("병사1"));
    Run();
    EXPECT_TRUE(Logged("없는 계정, 회원가입 시도"));
    EXPECT_TRUE(Logged("회원가입 성공"));
    const FakeGameServerClient::Call* signUp = service.LastCall(Operation::SignUpWithPassword);
    ASSERT_NE(signUp, nullptr);
    EXPECT_EQ(signUp->arguments, (std::vector<std::string>{"outpost-dev", "dev-password"}));
    EXPECT_EQ(service.CallCount(Operation::ReadAccount), 1);
}

TEST_F(LoginManagerTest, PasswordSignInFailuresStopTheFlow) {
    struct Case {
        const char* name;
        ServiceResult signIn;
        // Filled just for the row whose 401 leads on to a sign-up; the other two failures end the
        // flow at the sign-in.
        std::optional<ServiceResult> signUp;
        const char* logged;
    };
    // The logged text ends in the status of the request that failed last: 409 from the sign-up in
    // the first row, the sign-in's own status in the others. A lost connection has the status text
    // "no-connection" and takes the same path as a service error.
    const Case cases[] = {
        {"sign-up refused", ServiceResult::Failure("401", "unknown"), ServiceResult::Failure("409", "taken"),
         "회원가입 실패 : 409"},
        {"service error", ServiceResult::Failure("500", "internal"), std::nullopt, "로그인 실패 : 500"},
        {"no connection", ServiceResult::NoConnection("refused"), std::nullopt, "로그인 실패 : no-connection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness fresh;
        FakeGameServerClient fakeService;
        // A new capture per case, so a line logged in an earlier case cannot satisfy this one.
        engine::LogCapture lines;
        // Labels, popups and a version answer are left out on purpose of brevity; the flow has to
        // reach the sign-in with those fields unset.
        LoginManager& manager = fresh.scene().CreateObject("managers").AddComponent<LoginManager>();
        manager.client = &fakeService;
        fakeService.Answer(Operation::SignInWithPassword, c.signIn);
        if (c.signUp) fakeService.Answer(Operation::SignUpWithPassword, *c.signUp);
        fresh.Begin();
        fresh.Frames(6);
        EXPECT_TRUE(lines.Contains(LogLevel::Info, c.logged));
        EXPECT_EQ(fakeService.CallCount(Operation::ReadAccount), 0);
    }
}

// A 403 is treated as a block, not as a plain failure: its message is shown as the reason, and the
// flow ends without reading the account.
TEST_F(LoginManagerTest, ABlockedAccountSeesTheReasonAndCanOnlyQuit) {
    service.Answer(Operation::SignInWithPassword, ServiceResult::Failure("403", "부정 행위"));
    Run();
    EXPECT_TRUE(login->blockAlert->activeSelf());
    EXPECT_EQ(login->blockReason->text(), "차단 사유 : 부정 행위");
    EXPECT_EQ(service.CallCount(Operation::ReadAccount), 0);
    // Checked before the button is pressed, so the later check proves that the press asked for the
    // quit and not the alert's appearance.
    EXPECT_FALSE(game.runtime().device().quitRequested());
    login->BlockAlertOK();
    EXPECT_TRUE(game.runtime().device().quitRequested());
}

// The path runs through Configure, Activate, Authenticate and IdToken, and the token then goes to
// the service together with the "GPGS" tag.
TEST_F(LoginManagerTest, APhoneSignsInWithItsGamesAccountToken) {
    OnAndroid();
    service.AnswerAlways(Operation::ReadAccount, Account("병사1"));
    Run();
    EXPECT_EQ(google.configured, 1);
    EXPECT_TRUE(google.lastOptions.requestIdToken);
    EXPECT_TRUE(google.lastOptions.requestServerAuthCode);
    EXPECT_FALSE(google.lastOptions.forceRefresh);
    EXPECT_FALSE(google.lastOptions.debugLogging);
    EXPECT_EQ(google.activated, 1);
    EXPECT_EQ(google.authentications, 1);
    const FakeGameServerClient::Call* signIn = service.LastCall(Operation::SignInWithGoogleToken);
    ASSERT_NE(signIn, nullptr);
    EXPECT_EQ(signIn->arguments, (std::vector<std::string>{"google-id-token", "GPGS"}));
    EXPECT_EQ(service.CallCount(Operation::SignInWithPassword), 0);
    EXPECT_EQ(status(), LoginManager::kAccountLoaded);
}

// The authentication is skipped but the service sign-in is not: the token is at hand at once and
// is still sent.
TEST_F(LoginManagerTest, APhoneAlreadySignedInIsNotAskedAgain) {
    OnAndroid();
    google.authenticated = true;
    service.AnswerAlways(Operation::ReadAccount, Account("병사1"));
    Run();
    EXPECT_EQ(google.authentications, 0);
    EXPECT_EQ(service.CallCount(Operation::SignInWithGoogleToken), 1);
}

TEST_F(LoginManagerTest, PhoneSignInRefusals) {
    {
        SCOPED_TRACE("authentication refused");
        // This block uses up the fixture's own scene, so the cases after it build their own.
        OnAndroid();
        google.authenticationSucceeds = false;
        Run();
        EXPECT_EQ(status(), LoginManager::kGoogleFailed);
        EXPECT_EQ(service.CallCount(Operation::SignInWithGoogleToken), 0);
    }
    // The flag says which of two exclusive outcomes to expect: 403 opens the block alert and logs
    // no 401 line, while 401 logs its line and leaves the alert hidden. Unlike the password path,
    // a 401 here does not lead to a sign-up.
    for (const auto& [answer, blocked] : {std::pair{ServiceResult::Failure("403", "봇 사용"), true},
                                          std::pair{ServiceResult::Failure("401", "bad token"), false}}) {
        SCOPED_TRACE(answer.status());
        GameHarness fresh;
        FakeGameServerClient fakeService;
        engine::LogCapture lines;
        LoginManager& manager = fresh.scene().CreateObject("managers").AddComponent<LoginManager>();
        manager.client = &fakeService;
        ScriptedGamesSignIn signedIn;
        signedIn.authenticated = true;
        manager.gamesSignIn = &signedIn;
        manager.blockAlert = &fresh.scene().CreateObject("blockAlert");
        manager.blockAlert->SetActive(false);
        fresh.runtime().device().SetPlatform(engine::Platform::Android);
        fakeService.Answer(Operation::SignInWithGoogleToken, answer);
        fresh.Begin();
        fresh.Frames(6);
        EXPECT_EQ(manager.blockAlert->activeSelf(), blocked);
        EXPECT_EQ(lines.Contains(LogLevel::Info, "로그인 실패 : 401"), !blocked);
        EXPECT_EQ(fakeService.CallCount(Operation::ReadAccount), 0);
    }
}

TEST_F(LoginManagerTest, TheFirstStartAsksForANicknameUntilTheServiceTakesOne) {
    // The one-time answer is used before the standing one, so the first read finds no nickname and
    // opens the panel, and the read after the registration finds the name.
    service.Answer(Operation::ReadAccount, Account(nullptr));
    service.AnswerAlways(Operation::ReadAccount, Account("홍길동Abc123"));
    Run();
    ASSERT_TRUE(login->nicknamePanel->activeSelf());
    EXPECT_EQ(status(), LoginManager::kAccountLoaded);

    // Refused on this side: nothing is sent.
    for (const char* empty : {"", "_abc", "_"}) {
        Confirm(empty);
        EXPECT_EQ(toast(), LoginManager::kEnterName) << empty;
    }
    // An underscore further in, a blank, punctuation, single Korean letters that form no syllable
    // and an emoji are refused for their characters.
    for (const char* bad : {"a_b", "a b", "병사!", "ㄱㄴ", "Ab😀"}) {
        Confirm(bad);
        EXPECT_EQ(toast(), LoginManager::kNameCharacters) << bad;
    }
    EXPECT_EQ(service.CallCount(Operation::RegisterNickname), 0);

    // Refused by the service: the panel stays open.
    struct Refusal {
        ServiceResult answer;
        std::string toast;
        const char* logged;
    };
    // A 409 is enough to tell that the name is taken, but a 400 is told apart by its detail: too
    // long, a blank, or something else, which raises no toast. The 500 row also stays silent on
    // screen and leaves its message in the log.
    const Refusal refusals[] = {
        {ServiceResult::Failure("409", "nickname taken"), std::string(LoginManager::kNameTaken), nullptr},
        {ServiceResult::Failure("400", "bad nickname", "nickname too long"), std::string(LoginManager::kNameTooLong),
         nullptr},
        {ServiceResult::Failure("400", "bad nickname", "nickname has a blank"), std::string(LoginManager::kNameBlank),
         nullptr},
        {ServiceResult::Failure("400", "bad request", "field nickname"), "", nullptr},
        {ServiceResult::Failure("500", "internal error"), "", "서버 공통 에러 발생: internal error"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.answer.status() + " " + refusal.answer.detail());
        // Queued for one use, so the refusals do not carry over into the confirmation after the
        // loop.
        service.Answer(Operation::RegisterNickname, refusal.answer);
        Confirm("홍길동Abc123");
        EXPECT_EQ(toast(), refusal.toast);
        if (refusal.logged != nullptr) {
            EXPECT_TRUE(Logged(refusal.logged));
        }
        EXPECT_TRUE(login->nicknamePanel->activeSelf());
    }

    Confirm("홍길동Abc123");
    EXPECT_EQ(service.LastCall(Operation::RegisterNickname)->arguments, std::vector<std::string>{"홍길동Abc123"});
    // Extra frames for the second account read that follows the registration; the first read was
    // the one that opened the panel.
    game.Frames(2);
    EXPECT_FALSE(login->nicknamePanel->activeSelf());
    EXPECT_EQ(service.CallCount(Operation::ReadAccount), 2);
    EXPECT_EQ(game.progress().GetString(StoreKey::Nickname), "홍길동Abc123");
    EXPECT_TRUE(login->fade->activeSelf());
}

TEST_F(LoginManagerTest, TheLinksOpenTheirPages) {
    // One frame is enough, because the links come from fields set in SetUp and depend on no
    // answer.
    Run(1);
    login->UpdateLink();
    // The device remembers the last address alone, so this check has to come before the second
    // link is opened.
    EXPECT_EQ(game.runtime().device().lastOpenedUrl(), "https://store.example/outpost");
    login->InspectionLink();
    EXPECT_EQ(game.runtime().device().lastOpenedUrl(), "https://community.example/outpost");
}

}  // namespace
