/*
 * Assembles the login scene around one LoginManager. The manager is created first and given its
 * services and settings; then each building function makes a panel, stores a pointer to it in the
 * manager and sends its button back to a manager method. The canvases are stacked by number, from
 * the background at 0 over the popups at 5 and the fade at 9 to the messages at 10. The popups and
 * the fade are built in full and left switched off, and the manager holds the pointers to them.
 */
#include "scenes/LoginScene.h"

#include "core/GameConfig.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "scenes/BaseBackdrop.h"
#include "scenes/UiBuilder.h"
#include "server/LoginManager.h"
#include "ui/WarningManager.h"

namespace {

constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kTop{0.5f, 1.0f};
constexpr glm::vec2 kBottom{0.5f, 0.0f};
// Shared by the three popups; the texts inside, 560 pixels wide, leave a margin of 40 pixels on
// each side.
constexpr glm::vec2 kPopupSize{640.0f, 320.0f};
constexpr glm::vec2 kPopupButton{180.0f, 56.0f};
constexpr glm::vec2 kScreen{1280.0f, 720.0f};

void BuildNicknamePanel(UiBuilder& ui, engine::GameObject& canvas, LoginManager& login) {
    engine::GameObject& panel = ui.Panel("NicknamePanel", canvas, kCentre, glm::vec2(0.0f), kPopupSize, UiTheme::kScreen);
    ui.Label("NicknameTitle", panel, "닉네임 설정", kTop, glm::vec2(0.0f, -44.0f), glm::vec2(560.0f, 52.0f), UiTheme::kTitleSize);
    ui.Label("NicknameRule", panel, "한글, 영어, 숫자만 사용할 수 있습니다", kTop, glm::vec2(0.0f, -96.0f),
             glm::vec2(560.0f, 36.0f), UiTheme::kListSize);
    engine::GameObject& field =
        ui.Panel("NicknameInput", panel, kCentre, glm::vec2(0.0f, -4.0f), glm::vec2(440.0f, 60.0f), UiTheme::kField);
    auto& input = field.AddComponent<engine::InputField>();
    input.SetPlaceholder("닉네임을 입력해주세요");
    // CreateNickname takes no arguments, so the manager is handed the input field itself.
    login.nicknameInput = &input;
    LoginManager* loginPtr = &login;
    ui.Button("NicknameConfirm", panel, "확인", kBottom, glm::vec2(0.0f, 50.0f), kPopupButton,
              [loginPtr] { loginPtr->CreateNickname(); });
    // Switched off only after its children are in place; the pointer stored next keeps the hidden
    // panel within the manager's reach.
    panel.SetActive(false);
    login.nicknamePanel = &panel;
}

void BuildBlockAlert(UiBuilder& ui, engine::GameObject& canvas, LoginManager& login) {
    engine::GameObject& alert = ui.Panel("BlockAlert", canvas, kCentre, glm::vec2(0.0f), kPopupSize, UiTheme::kScreen);
    ui.Label("BlockTitle", alert, "이용이 제한된 계정입니다", kTop, glm::vec2(0.0f, -48.0f), glm::vec2(560.0f, 52.0f), UiTheme::kTitleSize);
    // Starts empty, as the reason is known only at run time; the manager gets the label so that it
    // can be filled in.
    login.blockReason = &ui.Label("BlockReason", alert, "", kCentre, glm::vec2(0.0f, 10.0f), glm::vec2(560.0f, 120.0f), UiTheme::kBodySize);
    LoginManager* loginPtr = &login;
    ui.Button("BlockAlertOK", alert, "확인", kBottom, glm::vec2(0.0f, 50.0f), kPopupButton,
              [loginPtr] { loginPtr->BlockAlertOK(); });
    alert.SetActive(false);
    login.blockAlert = &alert;
}

void BuildUpdatePopup(UiBuilder& ui, engine::GameObject& canvas, LoginManager& login) {
    engine::GameObject& popup = ui.Panel("UpdatePopup", canvas, kCentre, glm::vec2(0.0f), kPopupSize, UiTheme::kScreen);
    ui.Label("UpdateTitle", popup, "새 버전이 출시되었습니다", kTop, glm::vec2(0.0f, -48.0f), glm::vec2(560.0f, 52.0f), UiTheme::kTitleSize);
    ui.Label("UpdateText", popup, "스토어에서 업데이트 후 이용해주세요", kCentre, glm::vec2(0.0f, 10.0f),
             glm::vec2(560.0f, 80.0f), UiTheme::kBodySize);
    LoginManager* loginPtr = &login;
    ui.Button("UpdateLink", popup, "업데이트", kBottom, glm::vec2(0.0f, 50.0f), kPopupButton,
              [loginPtr] { loginPtr->UpdateLink(); });
    popup.SetActive(false);
    // Both texts are fixed, so the manager needs only the popup itself.
    login.updatePopup = &popup;
}

}  // namespace

void LoginScene::Build(engine::Scene& scene, GameServerClient* client, GamesSignIn* gamesSignIn,
                       const std::string& applicationVersion) {
    UiBuilder ui(scene);
    const GameConfig& config = GameConfig::Get();

    engine::GameObject& managers = scene.CreateObject("Managers");
    WarningManager& warnings = managers.AddComponent<WarningManager>();
    LoginManager& login = managers.AddComponent<LoginManager>();
    login.client = client;
    login.gamesSignIn = gamesSignIn;
    login.applicationVersion = applicationVersion;
    login.test_id = config.accountId;
    login.test_pw = config.accountPassword;
    login.storePageLink = config.storePageUrl;
    login.communityPageLink = config.communityPageUrl;

    engine::GameObject& canvas = ui.Canvas("LoginCanvas", 0);
    BaseBackdrop::Build(ui, canvas);
    ui.Label("LoginTitle", canvas, "OUTPOST", kCentre, glm::vec2(0.0f, 120.0f), glm::vec2(800.0f, 120.0f), 84)
        .SetFontStyle(engine::Text::FontStyle::Bold);
    login.t_loading = &ui.Label("LoadingStatus", canvas, "", kBottom, glm::vec2(0.0f, 110.0f), glm::vec2(800.0f, 44.0f), UiTheme::kHeadingSize);
    // The callback runs after Build has returned, so it captures the component's address by value
    // and no local of this function.
    LoginManager* loginPtr = &login;
    ui.Button("InspectionLink", canvas, "공식 카페", glm::vec2(1.0f, 0.0f), glm::vec2(-110.0f, 50.0f),
              glm::vec2(180.0f, 52.0f), [loginPtr] { loginPtr->InspectionLink(); });

    engine::GameObject& popups = ui.Canvas("LoginPopupCanvas", 5);
    BuildNicknamePanel(ui, popups, login);
    BuildBlockAlert(ui, popups, login);
    BuildUpdatePopup(ui, popups, login);

    // Above the popups, so that the fade covers an open one too.
    engine::GameObject& fadeCanvas = ui.Canvas("LoginFadeCanvas", 9);
    engine::GameObject& fade = ui.Panel("LoginFade", fadeCanvas, kCentre, glm::vec2(0.0f), kScreen, UiTheme::kFadeColor);
    fade.SetActive(false);
    login.fade = &fade;

    // Above the fade, so a warning can still be read while the fade shows.
    engine::GameObject& messages = ui.Canvas("LoginMessageCanvas", 10);
    ui.WarningToast(messages, warnings);
}
