#pragma once
// LoginManager runs the login scene's one linear flow: start the game-backend client, check
// the client's version against the latest one, sign the player in (the phone's account for
// games, or the password account on other platforms, signing up when it does not exist yet),
// read the account, ask for a nickname on the first start, and change to the main scene. Each
// step starts from the answer of the one before and shows its state in the status line; a step
// that fails stops the flow there, with no retry. A blocked account sees the reason and can
// only quit. It does not decide which account the desktop uses (the scene sets it).

#include <optional>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Routine.h"
#include "server/AnswerGuard.h"
#include "server/ServiceResult.h"

namespace engine {
class GameObject;
class InputField;
class Text;
}  // namespace engine
class GameServerClient;
class GamesSignIn;

class LoginManager : public engine::Behaviour {
public:
    static LoginManager& instance();

    static constexpr const char* kMainScene = "MainScene";
    static constexpr const char* kGamesSignInLabel = "GPGS";
    static constexpr float kFadeSeconds = 0.5f;  // the fade shows this long before the change
    // The version "type" that asks phones to compare versions and require an update.
    static constexpr std::string_view kCompareVersionsType = "2";

    static constexpr std::string_view kStartFailed = "서버 초기화 실패";
    static constexpr std::string_view kCheckingVersion = "버전 확인 중";
    static constexpr std::string_view kSigningIn = "구글 로그인 중";
    static constexpr std::string_view kGoogleFailed = "구글 로그인에 실패했습니다 개발사에 문의하세요";
    static constexpr std::string_view kLoadingAccount = "계정 정보 불러오는 중";
    static constexpr std::string_view kAccountLoaded = "계정 정보 불러오기 완료";
    static constexpr std::string_view kEnterName = "이름을 입력해주세요";
    static constexpr std::string_view kNameCharacters = "이름은 한글, 영어, 숫자만 가능합니다";
    static constexpr std::string_view kNameTaken = "중복 된 이름입니다";
    static constexpr std::string_view kNameTooLong = "닉네임이 너무 깁니다";
    static constexpr std::string_view kNameBlank = "이름에는 공백이 들어갈 수 없습니다";
    static constexpr std::string_view kBlockReasonPrefix = "차단 사유 : ";

    // The password account used where there is no sign-in for games.
    std::string test_id;
    std::string test_pw;

    engine::Text* t_loading = nullptr;
    engine::GameObject* nicknamePanel = nullptr;
    engine::InputField* nicknameInput = nullptr;
    engine::GameObject* blockAlert = nullptr;
    engine::Text* blockReason = nullptr;
    engine::GameObject* updatePopup = nullptr;
    engine::GameObject* fade = nullptr;
    std::string storePageLink;
    std::string communityPageLink;

    GameServerClient* client = nullptr;     // set by the scene; none stops the flow at its start
    GamesSignIn* gamesSignIn = nullptr;     // the phone's sign-in for games; the desktop's is never available
    std::string applicationVersion;         // this build's version, "a.b.c.d"

    // The flow starts at creation.
    void Start() override;

    // Controls.
    void CreateNickname();
    void BlockAlertOK();
    void UpdateLink();
    void InspectionLink();
    void GoToMainScene();

    // Steps of the flow.
    void GoogleAuth();
    void GPGSLogin();
    void EditorLogin();
    std::optional<std::string> GetTokens();
    void UserDataLoad();
    // Digits, Latin letters and Hangul syllables only (an empty text passes).
    static bool CheckNickname(std::string_view nickname);
    engine::Routine SceneChange();

    // "a.b.c.d" as a × 1000 + b × 100 + c × 10 + d; nothing unless the text is four numbers.
    static std::optional<long long> VersionNumber(std::string_view version);

private:
    void OnClientStarted(const ServiceResult& result);
    // True when the flow may go on past the version check.
    bool VersionCheck();
    void SignIn();
    void ShowBlock(const std::string& reason);
    void OnAccount(const ServiceResult& result);
    void OnNicknameAnswer(const ServiceResult& result);
    void SetStatus(std::string_view text);

    AnswerGuard answers_;
};
