/*
 * Builds the cloud-save interface and the ServerManager component behind it. The buttons call the
 * manager directly for saving and loading, while the manager receives pointers to the advice
 * popup, the two waiting overlays and the login alert. Everything but the menu button starts
 * hidden; the menu button opens the panel, and the other objects are handed to the manager without
 * being shown here. The manager is created first because the button callbacks capture its address.
 */
#include "scenes/CloudSaveScreen.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "scenes/UiBuilder.h"
#include "ui/GameSystem.h"

namespace {

// Anchors are fractions of the parent with y growing upwards. An offset of -46 from kTop therefore
// moves a title down into its popup, and one of 60 from kBottom lifts a button above the lower
// edge.
constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kTop{0.5f, 1.0f};
constexpr glm::vec2 kBottom{0.5f, 0.0f};
constexpr glm::vec2 kLeft{0.0f, 0.5f};
constexpr glm::vec2 kScreen{1280.0f, 720.0f};
constexpr glm::vec2 kPopupSize{640.0f, 320.0f};
constexpr glm::vec2 kButtonSize{200.0f, 60.0f};
// The canvas above the fades and below the messages, so a toast still shows over an overlay.
constexpr int kCloudCanvasOrder = 9;

// Returns the popup hidden and without buttons; the caller adds those, since each popup needs
// different ones.
engine::GameObject& Popup(UiBuilder& ui, engine::GameObject& canvas, const std::string& name, const std::string& title,
                          const std::string& text) {
    engine::GameObject& popup = ui.Panel(name, canvas, kCentre, glm::vec2(0.0f), kPopupSize, UiTheme::kScreen);
    ui.Label(name + "Title", popup, title, kTop, glm::vec2(0.0f, -46.0f), glm::vec2(580.0f, 52.0f), UiTheme::kTitleSize);
    ui.Label(name + "Text", popup, text, kCentre, glm::vec2(0.0f, 10.0f), glm::vec2(580.0f, 100.0f), UiTheme::kBodySize);
    popup.SetActive(false);
    return popup;
}

// The cover is as large as the 1280 by 720 layout and has no button, so the player can't dismiss
// it; hiding it is left to whoever holds the returned object.
engine::GameObject& Overlay(UiBuilder& ui, engine::GameObject& canvas, const std::string& name, const std::string& text) {
    engine::GameObject& cover = ui.Panel(name, canvas, kCentre, glm::vec2(0.0f), kScreen, UiTheme::kCoverColor);
    ui.Label(name + "Text", cover, text, kCentre, glm::vec2(0.0f), glm::vec2(600.0f, 60.0f), UiTheme::kTitleSize);
    cover.SetActive(false);
    return cover;
}

void BuildPanel(UiBuilder& ui, engine::GameObject& baseCanvas, ServerManager& server) {
    engine::GameObject& panel = ui.Panel("CloudPanel", baseCanvas, kCentre, glm::vec2(0.0f), kPopupSize, UiTheme::kScreen);
    ui.RaiseOverTheBase(panel);
    ui.Label("CloudTitle", panel, "클라우드 저장", kTop, glm::vec2(0.0f, -46.0f), glm::vec2(580.0f, 52.0f), UiTheme::kTitleSize);
    ui.Label("CloudText", panel, "저장과 불러오기는 각각 5분에 한 번 할 수 있습니다", kCentre, glm::vec2(0.0f, 30.0f),
             glm::vec2(580.0f, 60.0f), UiTheme::kListSize);
    // The callbacks run long after this function has returned, so they copy plain pointers instead
    // of capturing locals by reference. The manager and the panel must live as long as the buttons
    // do.
    ServerManager* serverPtr = &server;
    ui.Button("CloudSave", panel, "저장하기", kBottom, glm::vec2(-120.0f, 60.0f), kButtonSize,
              [serverPtr] { serverPtr->DataSave(false); });
    ui.Button("CloudLoad", panel, "불러오기", kBottom, glm::vec2(120.0f, 60.0f), kButtonSize,
              [serverPtr] { serverPtr->DataLoad(); });
    engine::GameObject* panelPtr = &panel;
    ui.Button("CloudClose", panel, "닫기", glm::vec2(1.0f, 1.0f), glm::vec2(-70.0f, -30.0f), glm::vec2(110.0f, 44.0f),
              [panelPtr] {
                  GameSystem::instance().ButtonSound();
                  panelPtr->SetActive(false);
              });
    panel.SetActive(false);
    // This button sits on the base canvas and not in the panel, because a child of the hidden
    // panel would be hidden with it and nothing could open the panel again.
    ui.Button("CloudMenu", baseCanvas, "클라우드", kLeft, glm::vec2(90.0f, -136.0f), glm::vec2(150.0f, 56.0f), [panelPtr] {
        GameSystem::instance().ButtonSound();
        panelPtr->SetActive(true);
    });
}

}  // namespace

// The returned reference is to the component on the new scene object, so it must not be used once
// that object is gone. `client` is stored as it comes, with no null check here.
ServerManager& CloudSaveScreen::Build(engine::Scene& scene, UiBuilder& ui, engine::GameObject& baseCanvas,
                                      GameServerClient* client, std::vector<SaveElement> saveElements) {
    ServerManager& server = scene.CreateObject("ServerManager").AddComponent<ServerManager>();
    server.client = client;
    server.saveElements = std::move(saveElements);
    BuildPanel(ui, baseCanvas, server);

    engine::GameObject& canvas = ui.Canvas("CloudCanvas", kCloudCanvasOrder);
    engine::GameObject& advice = Popup(ui, canvas, "LoadAdvice", "클라우드 데이터 발견",
                                       "이 계정에 저장된 클라우드 데이터가 있습니다. 불러오시겠습니까?");
    ServerManager* serverPtr = &server;
    engine::GameObject* advicePtr = &advice;
    // The popup is hidden before the load starts, so the question is already gone by the time
    // DataLoad shows anything of its own.
    ui.Button("LoadAdviceLoad", advice, "불러오기", kBottom, glm::vec2(-120.0f, 50.0f), kButtonSize, [serverPtr, advicePtr] {
        advicePtr->SetActive(false);
        serverPtr->DataLoad();
    });
    ui.Button("LoadAdviceClose", advice, "닫기", kBottom, glm::vec2(120.0f, 50.0f), kButtonSize, [advicePtr] {
        GameSystem::instance().ButtonSound();
        advicePtr->SetActive(false);
    });
    // The manager gets these pointers only at the end of the build, so a load or save must not be
    // started on it before Build returns.
    server.LoadAdvice = &advice;
    server.loading = &Overlay(ui, canvas, "CloudSaving", "저장 중...");
    server.load_loading = &Overlay(ui, canvas, "CloudLoading", "불러오는 중...");

    engine::GameObject& overlap = Popup(ui, canvas, "OverlapLoginAlert", "접속이 끊어졌습니다",
                                        "다른 기기에서 로그인되었거나 로그인이 만료되었습니다. 게임을 다시 시작해주세요.");
    // Quitting is the only choice on this alert: it has no close button, so once shown it stays up
    // unless the manager hides it.
    ui.Button("OverlapLoginQuit", overlap, "종료", kBottom, glm::vec2(0.0f, 50.0f), kButtonSize,
              [] { engine::Runtime::Get().device().Quit(); });
    server.overlapLoginAlert = &overlap;
    return server;
}
