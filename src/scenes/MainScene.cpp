/*
 * Assembles the main scene: the managers first, then the base canvas, the battle field and the
 * screens, and finally the overlays. Build creates the shared objects and passes them on, while
 * the helper functions lay out single parts and write the addresses of their labels, images and
 * panels into the managers. Buttons lead back to manager methods or hide a panel. Later steps use
 * what earlier ones created, so the order matters: the windows need their managers, for example.
 * Canvas numbers set the stacking: base 0, power saving 8, fades 9, messages 10.
 */
#include "scenes/MainScene.h"

#include <array>
#include <string>

#include "core/Currency.h"
#include "core/CurrencyManager.h"
#include "core/ExpDB.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Light.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "scenes/AudioContent.h"
#include "scenes/BaseBackdrop.h"
#include "scenes/BaseDefenseWindow.h"
#include "scenes/BattleField.h"
#include "scenes/CloudSaveScreen.h"
#include "scenes/GrowthScreens.h"
#include "scenes/MissionBoard.h"
#include "scenes/MainSceneContent.h"
#include "scenes/RankingScreen.h"
#include "scenes/SettingsScreen.h"
#include "scenes/ShopContent.h"
#include "scenes/ShopScreen.h"
#include "scenes/UiBuilder.h"
#include "scenes/UnknownAreaWindow.h"
#include "server/RankingManager.h"
#include "server/ServerTimeManager.h"
#include "settings/SaveMode.h"
#include "stages/BaseDefenseManager.h"
#include "stages/MissionManager.h"
#include "stages/StageManager.h"
#include "stages/UnknownManager.h"
#include "ui/GameSystem.h"
#include "ui/SaveFileNotice.h"
#include "ui/WarningController.h"
#include "ui/WarningManager.h"

namespace {

constexpr glm::vec3 kSunColor{1.0f, 0.93f, 0.82f};
// Music volume at the base.
constexpr float kBaseMusicVolume = 0.3f;
constexpr glm::vec2 kTop{0.5f, 1.0f};
constexpr glm::vec2 kBottom{0.5f, 0.0f};
constexpr glm::vec2 kCentre{0.5f, 0.5f};

void BuildCamera(engine::Scene& scene, GameSystem& system) {
    // The battle field places the camera at its offset from the player; it is off at the base.
    engine::GameObject& cameraObject = scene.CreateObject("Main Camera");
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.SetEnabled(false);
    // Registered even though it is switched off, so the scene already knows its main camera when a
    // battle needs it.
    scene.SetMainCamera(&camera);
    system.mainCam = &camera;

    // A low evening sun from behind the field: long shadows, warm light. How it casts them is
    // the shadow setting's (GameSetting puts the stored level into effect at the start).
    engine::GameObject& lightObject = scene.CreateObject("Directional Light");
    lightObject.transform().SetRotation(glm::angleAxis(glm::radians(50.0f), glm::vec3(1, 0, 0)));
    lightObject.AddComponent<engine::Light>().SetColor(kSunColor);
}

void BuildCurrencyBar(UiBuilder& ui, engine::GameObject& canvas, CurrencyManager& ledger) {
    engine::GameObject& bar = ui.Panel("CurrencyBar", canvas, kTop, glm::vec2(0.0f, -28.0f), glm::vec2(1280.0f, 56.0f),
                                       UiTheme::kTopBar);
    // Entry i receives the label of kAllCurrencies[i], so the order here must match that array.
    // The compiler checks the size one way only: an entry too many would not compile, but a
    // missing one would leave a null pointer for the push_back below.
    const std::array<std::vector<engine::Text*>*, kCurrencyCount> lists = {
        &ledger.t_Golds,   &ledger.t_Crital,   &ledger.t_Blood,         &ledger.t_Force,
        &ledger.t_BossMap, &ledger.t_Insignia, &ledger.t_DamagePotion,  &ledger.t_Iron,
    };
    // Eight slots of 156 take 1248 of the bar's 1280 pixels, leaving 16 at each end.
    constexpr float kSlotWidth = 156.0f;
    for (int i = 0; i < kCurrencyCount; ++i) {
        const Currency currency = kAllCurrencies[static_cast<std::size_t>(i)];
        // 3.5 is the middle of the indexes 0 to 7, so the slots lie evenly around the centre: the
        // first at -546, the last at 546. It has to change if the number of currencies does.
        const float x = (static_cast<float>(i) - 3.5f) * kSlotWidth;
        ui.Label(std::string(CurrencyStoreKey(currency)) + "Name", bar, std::string(CurrencyName(currency)),
                 glm::vec2(0.5f), glm::vec2(x, 12.0f), glm::vec2(kSlotWidth, 24.0f), UiTheme::kCaptionSize);
        engine::Text& amount = ui.Label(std::string(CurrencyStoreKey(currency)) + "Amount", bar, "0", glm::vec2(0.5f),
                                        glm::vec2(x, -12.0f), glm::vec2(kSlotWidth, 26.0f), UiTheme::kListSize);
        lists[static_cast<std::size_t>(i)]->push_back(&amount);
    }
}

// Makes five empty labels under a heading and returns their addresses by value. The labels belong
// to the scene, so the addresses stay usable after the local struct is gone.
StageManager::zombieUI BuildInfoColumn(UiBuilder& ui, engine::GameObject& popup, const std::string& name,
                                       const std::string& heading, float x) {
    engine::GameObject& column = ui.Node(name, popup, kCentre, glm::vec2(x, -20.0f), glm::vec2(300.0f, 260.0f));
    ui.Label(name + "Heading", column, heading, kTop, glm::vec2(0.0f, -20.0f), glm::vec2(300.0f, 36.0f), UiTheme::kButtonSize);
    StageManager::zombieUI texts;
    // These point into the local struct, and the loop writes through them before it is returned.
    // Their order is the order of the lines on screen.
    engine::Text** fields[] = {&texts.t_MaxHp, &texts.t_Damage, &texts.t_RunSpeed, &texts.t_TakeGold, &texts.t_TakeExp};
    float y = -64.0f;
    for (engine::Text** field : fields) {
        *field = &ui.Label(name + "Line", column, "", kTop, glm::vec2(0.0f, y), glm::vec2(300.0f, 32.0f), UiTheme::kListSize);
        // The lines come to lie at -64, -104, -144, -184 and -224; the last one, 32 high, ends at
        // -240, inside the column's 260.
        y -= 40.0f;
    }
    return texts;
}

// The stage information popup stands a little above the centre (y 180 to 600), so it covers the
// mode buttons beside the stage bar either wholly or not at all.
constexpr glm::vec2 kStageInfoOffset{0.0f, 30.0f};

void BuildStageSelection(UiBuilder& ui, engine::GameObject& canvas, StageManager& stages) {
    engine::GameObject& panel = ui.Panel("StageSelect", canvas, kBottom, glm::vec2(0.0f, 60.0f),
                                         glm::vec2(520.0f, 72.0f), UiTheme::kCard);
    // The callbacks capture a reference to the manager component, not to a local of this function,
    // so they work after it returns for as long as the component exists.
    ui.Button("PrevStage", panel, "◀", glm::vec2(0.0f, 0.5f), glm::vec2(40.0f, 0.0f), glm::vec2(64.0f, 56.0f),
              [&stages] { stages.PrevButton(); });
    stages.t_CurrentStage = &ui.Label("CurrentStage", panel, "", kCentre, glm::vec2(-40.0f, 0.0f),
                                      glm::vec2(240.0f, 56.0f), UiTheme::kHeadingSize);
    ui.Button("StageInfo", panel, "정보", kCentre, glm::vec2(120.0f, 0.0f), glm::vec2(88.0f, 56.0f), [&stages] {
        GameSystem::instance().ButtonSound();
        stages.StageInfomation();
    });
    ui.Button("NextStage", panel, "▶", glm::vec2(1.0f, 0.5f), glm::vec2(-40.0f, 0.0f), glm::vec2(64.0f, 56.0f),
              [&stages] { stages.NextButton(); });

    // A child of the canvas and not of the bar, so its offset counts from the middle of the
    // screen: the centre is at 360 + 30 = 390, and half the height is 210.
    engine::GameObject& popup = ui.Panel("StageInfoPopup", canvas, kCentre, kStageInfoOffset, glm::vec2(700.0f, 420.0f),
                                         UiTheme::kScreen);
    stages.info_Popup = &popup;
    ui.RaiseOverTheBase(popup);
    stages.t_Info_Title = &ui.Label("InfoTitle", popup, "", kTop, glm::vec2(0.0f, -36.0f), glm::vec2(600.0f, 48.0f), UiTheme::kTitleSize);
    // Columns 300 wide at -170 and 170 reach from -320 to -20 and from 20 to 320, which fits the
    // popup's 700 pixels and leaves 40 between them.
    stages.zombie_Info = BuildInfoColumn(ui, popup, "ZombieInfo", "좀비", -170.0f);
    stages.boss_Info = BuildInfoColumn(ui, popup, "BossInfo", "보스", 170.0f);
    engine::GameObject* popupPtr = &popup;
    ui.Button("InfoClose", popup, "닫기", kBottom, glm::vec2(0.0f, 40.0f), glm::vec2(160.0f, 52.0f), [popupPtr] {
        GameSystem::instance().ButtonSound();
        popupPtr->SetActive(false);
    });
    popup.SetActive(false);
}

// The entry buttons of the base: a normal battle at the selected stage, and the windows of the
// unknown area and of base defence, whose own buttons enter (each refuses by itself when it
// cannot open or start).
void BuildEntryButtons(UiBuilder& ui, engine::GameObject& canvas, StageManager& stages) {
    StageManager* stagesPtr = &stages;
    ui.Button("GoToWar", canvas, "출격", kBottom, glm::vec2(420.0f, 60.0f), glm::vec2(200.0f, 72.0f),
              [stagesPtr] { stagesPtr->GoToWar(); });
    // The manager is looked up at the moment of the click, so nothing has to be captured or passed
    // in.
    ui.Button("GoToUnknownArea", canvas, "미확인 구역", kBottom, glm::vec2(-420.0f, 60.0f), glm::vec2(200.0f, 72.0f),
              [] { UnknownManager::instance().PopupOn(); });
    ui.Button("GoToBaseDefense", canvas, "기지 방어전", kBottom, glm::vec2(-420.0f, 140.0f), glm::vec2(200.0f, 72.0f),
              [] { BaseDefenseManager::instance().PopupOn(); });
}

// The four full-screen fades of the entry and return, over everything but the messages.
void BuildFades(UiBuilder& ui, StageManager& stages) {
    engine::GameObject& canvas = ui.Canvas("FadeCanvas", 9);
    // Addresses of the manager's four fields, in the same order as the names below; the loop pairs
    // them by index, and its bound of 4 must follow both arrays.
    engine::GameObject** fades[] = {&stages.baseFromFade, &stages.battleToFade, &stages.battleFromFade,
                                    &stages.baseToFade};
    const char* names[] = {"BaseFromFade", "BattleToFade", "BattleFromFade", "BaseToFade"};
    for (std::size_t i = 0; i < 4; ++i) {
        engine::GameObject& fade = ui.Panel(names[i], canvas, kCentre, glm::vec2(0.0f), glm::vec2(1280.0f, 720.0f),
                                            UiTheme::kFadeColor);
        fade.SetActive(false);
        *fades[i] = &fade;
    }
}

// The power-saving screen: a dark cover with the clock, the battery and the title, and the
// control that leaves the mode. It switches the battle's canvases off while it shows.
void BuildSaveModeScreen(UiBuilder& ui, SaveMode& saveMode) {
    // Above the base and below the fades and messages, which therefore still show over the
    // power-saving screen.
    engine::GameObject& canvas = ui.Canvas("SaveModeCanvas", 8);
    engine::GameObject& screen = ui.Panel("SaveModeScreen", canvas, kCentre, glm::vec2(0.0f), glm::vec2(1280.0f, 720.0f),
                                          saveMode.background_OffColor);
    saveMode.saveModeUI = &screen;
    saveMode.background = screen.GetComponent<engine::Image>();
    engine::GameObject& icon = ui.Panel("SaveModeBatteryIcon", screen, kCentre, glm::vec2(-90.0f, -40.0f),
                                        glm::vec2(40.0f, 24.0f), saveMode.offColor);
    saveMode.images.push_back(icon.GetComponent<engine::Image>());
    saveMode.t_title = &ui.Label("SaveModeTitle", screen, "절전 모드", kCentre, glm::vec2(0.0f, 120.0f),
                                 glm::vec2(600.0f, 60.0f), UiTheme::kDisplaySize);
    saveMode.t_time = &ui.Label("SaveModeClock", screen, "", kCentre, glm::vec2(0.0f, 30.0f), glm::vec2(400.0f, 90.0f), UiTheme::kClockSize);
    saveMode.t_battery = &ui.Label("SaveModeBattery", screen, "", kCentre, glm::vec2(20.0f, -40.0f),
                                   glm::vec2(200.0f, 40.0f), UiTheme::kHeadingSize);
    SaveMode* saveModePtr = &saveMode;
    ui.Button("SaveModeOff", screen, "절전 해제", kBottom, glm::vec2(0.0f, 80.0f), glm::vec2(220.0f, 64.0f), [saveModePtr] {
        GameSystem::instance().ButtonSound();
        saveModePtr->SaveModeOff();
    });
    screen.SetActive(false);
}

void BuildMessages(UiBuilder& ui, engine::GameObject& canvas, WarningManager& warnings, WarningController& alerts) {
    ui.WarningToast(canvas, warnings);

    engine::GameObject& popup = ui.Panel("AlertPopup", canvas, kCentre, glm::vec2(0.0f), glm::vec2(640.0f, 300.0f),
                                         UiTheme::kScreen);
    alerts.popup = &popup;
    alerts.label = &ui.Label("AlertText", popup, "", kCentre, glm::vec2(0.0f, 30.0f), glm::vec2(600.0f, 180.0f), UiTheme::kButtonSize);
    WarningController* alertsPtr = &alerts;
    ui.Button("AlertOk", popup, "확인", kBottom, glm::vec2(0.0f, 44.0f), glm::vec2(160.0f, 52.0f),
              [alertsPtr] { alertsPtr->Close(); });
    popup.SetActive(false);
}

}  // namespace

// The content is loaded before the other Build is entered, so if loading throws, the scene is
// still untouched.
void MainScene::Build(engine::Scene& scene, GameServerClient* client) {
    Build(scene, client, MainSceneContent::Load());
}

// The content stays unchanged here, so the lists that managers keep, such as the missions and the
// growth records, are copies.
void MainScene::Build(engine::Scene& scene, GameServerClient* client, const MainSceneContent& content) {
    UiBuilder ui(scene);
    // Comes before the audio sources below, which name their clips by string, so the sounds are
    // registered before a source asks for one.
    content.audio.Register();

    // The experience table comes before every other start-up step: the level system (built with
    // the growth screens) reads it when it wakes.
    scene.CreateObject("ExpDB").AddComponent<ExpDB>();

    // Wake order: the game system and the messages first (every manager may refuse something at
    // creation), then the ledger, then the stage manager, whose start-up reads the stores.
    engine::GameObject& systemObject = scene.CreateObject("GameSystem");
    GameSystem& system = systemObject.AddComponent<GameSystem>();
    // The game opens at the base, where the battle field stands still.
    system.Pause();
    auto& click = systemObject.AddComponent<engine::AudioSource>();
    click.SetClip("button_click");
    system.audioSource = &click;
    BuildCamera(scene, system);

    engine::GameObject& managers = scene.CreateObject("Managers");
    WarningManager& warnings = managers.AddComponent<WarningManager>();
    WarningController& alerts = managers.AddComponent<WarningController>();
    CurrencyManager& ledger = managers.AddComponent<CurrencyManager>();
    StageManager& stages = managers.AddComponent<StageManager>();
    // No reference is kept: the windows built further down fetch this manager and the next one
    // through instance(), so both must be added before them.
    managers.AddComponent<UnknownManager>();
    managers.AddComponent<BaseDefenseManager>();
    MissionManager& missions = managers.AddComponent<MissionManager>();
    missions.Missions = content.missions;
    SaveMode& saveMode = managers.AddComponent<SaveMode>();
    managers.AddComponent<SaveFileNotice>();
    auto& music = managers.AddComponent<engine::AudioSource>();
    // Clip, loop and volume are set before Play, so the music starts with the right settings.
    music.SetClip("bgm_base");
    music.SetLoop(true);
    music.SetVolume(kBaseMusicVolume);
    music.Play();
    // The same source also goes to the settings screen near the end, so both sides act on one
    // player.
    stages.bgm = &music;
    managers.AddComponent<ServerTimeManager>().client = client;

    engine::GameObject& baseCanvas = ui.Canvas("BaseCanvas", 0);
    BaseBackdrop::Build(ui, baseCanvas);
    BuildCurrencyBar(ui, baseCanvas, ledger);
    BuildStageSelection(ui, baseCanvas, stages);
    BuildEntryButtons(ui, baseCanvas, stages);
    stages.baseCanvas = baseCanvas.GetComponent<engine::Canvas>();

    BattleField::Build(scene, ui, content.battle, content.visuals);
    GrowthScreens::Build(scene, ui, baseCanvas, content.growth);
    MissionBoard::Build(scene, ui, baseCanvas, missions);
    CloudSaveScreen::Build(scene, ui, baseCanvas, client, content.cloudSave);
    RankingScreen::Build(scene, ui, baseCanvas).client = client;
    UnknownAreaWindow::Build(ui, baseCanvas, UnknownManager::instance(), stages);
    BaseDefenseWindow::Build(ui, baseCanvas, BaseDefenseManager::instance(), stages);
    ShopScreen::Build(scene, ui, baseCanvas, content.shop);
    // After everything that plays a sound: the settings set the volume of every source.
    SettingsScreen::Build(scene, ui, baseCanvas, &music);
    // Follows all the screens of the base canvas, so the popups they create exist by now.
    ui.RaisePopups();
    // Takes the values the two fields hold at this moment, so both must be set by now; a later
    // change in the stage manager would not reach this list.
    saveMode.m_Canvas = {stages.battleCanvas, stages.ControllerCavas};
    BuildSaveModeScreen(ui, saveMode);
    BuildFades(ui, stages);

    // The highest number among the canvases made here, so warnings and alerts stay readable over
    // the fades and the power-saving screen.
    engine::GameObject& messageCanvas = ui.Canvas("MessageCanvas", 10);
    BuildMessages(ui, messageCanvas, warnings, alerts);
}
