/*
 * Takes the player from the opening of the login scene to the main scene as a chain of answers,
 * where each callback calls the next step and a step that calls nothing ends the flow. Both
 * sign-in paths, Google on Android and the password account elsewhere, meet in UserDataLoad. An
 * account without a nickname makes the flow wait for CreateNickname, whose success reads the
 * account again. The nickname and inDate are therefore stored from the service's answer, before
 * the scene changes.
 */
#include "server/LoginManager.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>

#include "core/GameStores.h"
#include "core/StoreKeys.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "server/GameServerClient.h"
#include "server/GamesSignIn.h"
#include "ui/ScreenRefs.h"
#include "ui/WarningManager.h"

namespace {

void Toast(std::string_view text) { WarningManager::instance().Warning(std::string(text)); }

bool IsAndroid() { return engine::Runtime::Get().device().platform() == engine::Platform::Android; }

// One code point of UTF-8 at `at`, advancing it; nothing for a malformed sequence.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The high bits of the first byte give the sequence length; 0 marks a byte that cannot start
    // one. The first byte of "가" (EA B0 80) is 0xEA, and 0xEA >> 4 is 0xE, so its length is 3.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the text is refused here, before the loop below could read
    // past it.
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) return std::nullopt;
    // The mask keeps the payload bits of the first byte, and each following byte adds six. For EA
    // B0 80 that is 0xA, then 0x2B0, then 0xAC00.
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if ((next >> 6) != 0x2) return std::nullopt;
        point = (point << 6) | (next & 0x3F);
    }
    // The position moves only after the whole sequence has proved valid, so a caller must stop on
    // an empty result; trying again would read the same bytes forever.
    at += static_cast<std::size_t>(length);
    return point;
}

// Only complete Hangul syllables are in the range. A single letter such as ㄱ (U+3131) is outside
// it, as are spaces and underscores.
bool IsNicknameCharacter(char32_t c) {
    constexpr char32_t kFirstHangulSyllable = 0xAC00;  // 가
    constexpr char32_t kLastHangulSyllable = 0xD7A3;   // 힣
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
           (c >= kFirstHangulSyllable && c <= kLastHangulSyllable);
}

}  // namespace

LoginManager& LoginManager::instance() { return engine::Scene::Current().Instance<LoginManager>(); }

void LoginManager::SetStatus(std::string_view text) { screen::SetText(t_loading, text); }

// Step 1: the client.
void LoginManager::Start() {
    if (client == nullptr) {
        engine::Log::Error("the login scene has no game-backend client");
        SetStatus(kStartFailed);
        return;
    }
    // The client requires that no callback reach a destroyed caller. Every callback of this flow
    // captures `this`, so each one is passed through answers_.Bind; a new step should do the same.
    client->StartClient(answers_.Bind([this](const ServiceResult& result) { OnClientStarted(result); }));
}

void LoginManager::OnClientStarted(const ServiceResult& result) {
    // ClientReady() decides, not result.succeeded(); the result only supplies the text for the
    // log.
    if (!client->ClientReady()) {
        // The status line is all the player sees; the reason goes to the log for whoever helps.
        engine::Log::Error("the game-backend client did not start (" + result.status() + "): " + result.error());
        SetStatus(kStartFailed);
        return;
    }
    // After false the update popup is showing and sign-in never begins.
    if (!VersionCheck()) return;
    SignIn();
}

std::optional<long long> LoginManager::VersionNumber(std::string_view version) {
    constexpr std::array<long long, 4> kWeights{1000, 100, 10, 1};
    long long number = 0;
    std::size_t at = 0;
    for (std::size_t part = 0; part < kWeights.size(); ++part) {
        const bool last = part + 1 == kWeights.size();
        const std::size_t dot = version.find('.', at);
        // The last part must be the one with no dot after it. "1.0.1" runs out of dots at its
        // third part, and "1.0.1.0.2" still has one after its fourth, so both are refused.
        if (last != (dot == std::string_view::npos)) return std::nullopt;  // not four parts
        const std::string_view field = version.substr(at, last ? std::string_view::npos : dot - at);
        int value = 0;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
        // Each part must be a number through to its end: "1a" stops early, an empty part has no
        // digits, and a minus sign parses but is caught by the last test.
        if (field.empty() || error != std::errc() || end != field.data() + field.size() || value < 0) {
            return std::nullopt;
        }
        number += kWeights[part] * value;
        // In the last round `dot` is npos and this wraps to 0, which does no harm because the loop
        // ends there.
        at = dot + 1;
    }
    return number;
}

// Step 2: only a phone build compares, and only when the service asks for it.
bool LoginManager::VersionCheck() {
    SetStatus(kCheckingVersion);
    // Blocks the main thread until the answer is known, on every platform, as the platform test
    // comes after it.
    const ServiceResult latest = client->ReadLatestVersion();
    if (!IsAndroid()) return true;
    if (!latest.succeeded()) {
        // Without the latest version the game cannot tell; a player is not kept out for that.
        engine::Log::Warning("the latest version could not be read (" + latest.status() + "); no update check");
        return true;
    }
    const nlohmann::json& body = latest.json();
    // The order of these tests matters: value() throws on a body that is not an object, and
    // body["type"] on a const object needs the key to exist. A number 2 does not count, only the
    // text "2".
    const bool compares = body.is_object() && body.value("type", nlohmann::json()).is_string() &&
                          body["type"].get<std::string>() == kCompareVersionsType;
    if (!compares) return true;
    const nlohmann::json version = body.value("version", nlohmann::json());
    // Cannot be mistaken for a version, since VersionNumber refuses negative parts.
    constexpr long long kUnreadable = -1;
    const long long server = version.is_string() ? VersionNumber(version.get<std::string>()).value_or(kUnreadable)
                                                 : kUnreadable;
    const long long own = VersionNumber(applicationVersion).value_or(kUnreadable);
    if (server == kUnreadable || own == kUnreadable) {
        engine::Log::Warning("a version is not four numbers; no update check");
        return true;
    }
    engine::Log::Info("서버 버전 : " + std::to_string(server));
    engine::Log::Info("클라이언트 버전 : " + std::to_string(own));
    // Only an older client is stopped: 1009 against 1010 shows the popup, while an equal or newer
    // version goes on.
    if (own < server) {
        screen::SetShown(updatePopup, true);
        return false;
    }
    return true;
}

// Step 3.
void LoginManager::SignIn() {
    SetStatus(kSigningIn);
    // A null pointer is allowed here; GoogleAuth deals with it, by the password account off
    // Android and by a failure message on Android.
    if (gamesSignIn != nullptr) {
        gamesSignIn->Configure(GamesSignInOptions{});
        gamesSignIn->Activate();
    }
    GoogleAuth();
}

// Step 4.
void LoginManager::GoogleAuth() {
    if (!IsAndroid()) {
        EditorLogin();
        return;
    }
    if (gamesSignIn == nullptr || !gamesSignIn->Available()) {
        SetStatus(kGoogleFailed);
        return;
    }
    // A player who is already authenticated goes straight to the token without being asked again.
    if (gamesSignIn->IsAuthenticated()) {
        GPGSLogin();
        return;
    }
    gamesSignIn->Authenticate(answers_.Bind([this](bool authenticated) {
        if (authenticated) {
            GPGSLogin();
        } else {
            SetStatus(kGoogleFailed);
        }
    }));
}

std::optional<std::string> LoginManager::GetTokens() {
    if (gamesSignIn == nullptr || !gamesSignIn->IsAuthenticated()) {
        engine::Log::Info("구글 접속 실패");
        return std::nullopt;
    }
    return gamesSignIn->IdToken();
}

// Step 5.
void LoginManager::GPGSLogin() {
    // A missing token is sent as empty text, so the service's answer still decides what happens
    // next.
    const std::string token = GetTokens().value_or("");
    client->SignInWithGoogleToken(token, kGamesSignInLabel, answers_.Bind([this](const ServiceResult& result) {
        // Blocked is tested first because it is the one failure here shown to the player, with its
        // reason; other failures go to the log and end the flow.
        if (result.status() == ServiceResult::kStatusBlocked) {
            ShowBlock(result.error());
        } else if (result.succeeded()) {
            engine::Log::Info("로그인 성공");
            UserDataLoad();
        } else {
            engine::Log::Info("로그인 실패 : " + result.status());
        }
    }));
}

// Step 6.
void LoginManager::EditorLogin() {
    client->SignInWithPassword(test_id, test_pw, answers_.Bind([this](const ServiceResult& result) {
        // This status is taken to mean that the account does not exist, so it is created with the
        // same id and password. Signing up also signs the account in, which is why UserDataLoad
        // follows directly.
        if (result.status() == ServiceResult::kStatusUnauthorized) {
            engine::Log::Info("없는 계정, 회원가입 시도");
            client->SignUpWithPassword(test_id, test_pw, answers_.Bind([this](const ServiceResult& signUp) {
                if (signUp.succeeded()) {
                    engine::Log::Info("회원가입 성공");
                    UserDataLoad();
                } else {
                    engine::Log::Info("회원가입 실패 : " + signUp.status());
                }
            }));
        } else if (result.status() == ServiceResult::kStatusBlocked) {
            ShowBlock(result.error());
        } else if (!result.succeeded()) {
            engine::Log::Info("로그인 실패 : " + result.status());
        } else {
            engine::Log::Info("로그인 성공");
            UserDataLoad();
        }
    }));
}

void LoginManager::ShowBlock(const std::string& reason) {
    screen::SetText(blockReason, std::string(kBlockReasonPrefix) + reason);
    screen::SetShown(blockAlert, true);
}

// Step 7.
void LoginManager::UserDataLoad() {
    SetStatus(kLoadingAccount);
    client->ReadAccount(answers_.Bind([this](const ServiceResult& result) { OnAccount(result); }));
}

void LoginManager::OnAccount(const ServiceResult& result) {
    if (!result.succeeded()) {
        engine::Log::Info("계정 정보 불러오기 실패 : " + result.status());
        return;
    }
    SetStatus(kAccountLoaded);
    const nlohmann::json& body = result.json();
    // value() throws on anything but an object, hence the test first. A missing "row" becomes null
    // and is refused just below.
    const nlohmann::json row = body.is_object() ? body.value("row", nlohmann::json()) : nlohmann::json();
    if (!row.is_object()) {
        engine::Log::Error("the account answer has no row");
        return;
    }
    // An absent nickname and a null one both read as null here, and both mean that none is
    // registered yet. The flow then waits at the panel until CreateNickname is called.
    const nlohmann::json nickname = row.value("nickname", nlohmann::json());
    if (nickname.is_null()) {
        screen::SetShown(nicknamePanel, true);
        return;
    }
    const nlohmann::json inDate = row.value("inDate", nlohmann::json());
    if (!nickname.is_string() || !inDate.is_string()) {
        engine::Log::Error("the account answer has no readable nickname or inDate");
        return;
    }
    // Both values are stored before the scene change starts, the nickname among the progress data
    // and the account's identifier among the settings.
    GameStores::progress().SetString(StoreKey::Nickname, nickname.get<std::string>());
    GameStores::settings().SetString(SettingKey::myIndate, inDate.get<std::string>());
    GoToMainScene();
}

bool LoginManager::CheckNickname(std::string_view nickname) {
    std::size_t at = 0;
    while (at < nickname.size()) {
        // Each valid character moves `at` forward, so the loop ends; malformed UTF-8 fails the
        // whole name.
        const std::optional<char32_t> point = NextCodePoint(nickname, at);
        if (!point || !IsNicknameCharacter(*point)) return false;
    }
    return true;
}

// Step 8.
void LoginManager::CreateNickname() {
    const std::string input = nicknameInput != nullptr ? nicknameInput->text() : std::string();
    // Looks at the text before the first underscore, or all of it when there is none. An empty
    // input and "_abc" both ask for a name, while "abc_d" passes here and is refused by
    // CheckNickname. This must come first, because CheckNickname accepts an empty text.
    if (input.substr(0, input.find('_')).empty()) {
        Toast(kEnterName);
        return;
    }
    if (!CheckNickname(input)) {
        Toast(kNameCharacters);
        return;
    }
    client->RegisterNickname(input, answers_.Bind([this](const ServiceResult& result) { OnNicknameAnswer(result); }));
}

void LoginManager::OnNicknameAnswer(const ServiceResult& result) {
    if (result.succeeded()) {
        screen::SetShown(nicknamePanel, false);
        // Reading the account again lets OnAccount find the new nickname and carry on to the main
        // scene. In the other branches the panel stays open, so the player can enter another name.
        UserDataLoad();
    } else if (result.status() == ServiceResult::kStatusConflict) {
        Toast(kNameTaken);
    } else if (result.status() == ServiceResult::kStatusRefused) {
        // The refusal's cause is told apart by words in the service's detail text, so these two
        // phrases must match what the service sends.
        if (result.detail().find("too long") != std::string::npos) {
            Toast(kNameTooLong);
        } else if (result.detail().find("blank") != std::string::npos) {
            Toast(kNameBlank);
        }
    } else {
        engine::Log::Info("서버 공통 에러 발생: " + result.error());
    }
}

// Step 9.
void LoginManager::GoToMainScene() { StartRoutine(SceneChange()); }

engine::Routine LoginManager::SceneChange() {
    screen::SetShown(fade, true);
    // Suspends only this routine, so frames keep running and the fade is visible for half a second
    // before the scene is replaced.
    co_await engine::Wait(kFadeSeconds);
    engine::Runtime::Get().LoadScene(kMainScene);
}

void LoginManager::BlockAlertOK() { engine::Runtime::Get().device().Quit(); }

// Opens the page and nothing more; the flow remains stopped where VersionCheck returned false.
void LoginManager::UpdateLink() { engine::Runtime::Get().device().OpenURL(storePageLink); }

void LoginManager::InspectionLink() { engine::Runtime::Get().device().OpenURL(communityPageLink); }
