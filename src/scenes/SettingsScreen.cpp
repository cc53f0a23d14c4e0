/*
 * Builds the settings panel and the component behind it, joined by the setting type: one number
 * picks a row's height, its name, the label pointer it fills and the argument its arrows pass.
 * Build creates the GameSetting first, gives it the light and the audio sources, then lets each
 * row store its value label there. The buttons only forward to that component. Audio sources have
 * to be in the scene before Build runs, because it collects them once.
 */
#include "scenes/SettingsScreen.h"

#include <array>
#include <string>

#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "scenes/UiBuilder.h"
#include "settings/GameSetting.h"
#include "settings/Quit.h"
#include "ui/GameSystem.h"

namespace {

constexpr glm::vec2 kTop{0.5f, 1.0f};
constexpr glm::vec2 kBottom{0.5f, 0.0f};
constexpr glm::vec2 kLeft{0.0f, 0.5f};

// The base button, in the left column above 상점.
constexpr glm::vec2 kMenuPosition{90.0f, 136.0f};
constexpr glm::vec2 kMenuSize{150.0f, 56.0f};

// One row per setting, from just under the title down; the apply button at the bottom.
constexpr float kFirstRowY = -96.0f;  // pixels from the screen's top edge to the first row's centre
constexpr float kRowStep = 58.0f;
constexpr glm::vec2 kRowSize{760.0f, 50.0f};
// Inside a row, from its left edge to each part's centre.
constexpr float kNameX = 150.0f;
constexpr glm::vec2 kNameSize{240.0f, 40.0f};
// The value box spans 470 to 650, which leaves 8 pixels to each arrow (398 to 462 and 658 to 722)
// within the 760 pixel row.
constexpr float kLeftArrowX = 430.0f;
constexpr float kValueX = 560.0f;
constexpr glm::vec2 kValueSize{180.0f, 40.0f};
constexpr float kRightArrowX = 690.0f;
constexpr glm::vec2 kArrowSize{64.0f, 40.0f};
constexpr float kApplyY = 50.0f;  // pixels from the screen's bottom edge
constexpr glm::vec2 kApplySize{200.0f, 56.0f};

// Row names by setting type.
constexpr std::array<const char*, GameSetting::kSettingCount> kNames = {
    "프레임", "절전 모드", "텍스처 품질", "그림자", "화면 흔들림", "효과음", "배경음",
};

// Gives the address of the pointer member, not the label, so that BuildRow can set the member
// itself. A type without a case falls through to bgm_Text, so a new setting needs its own case or
// its row would replace that label.
engine::Text** LabelField(GameSetting& settings, std::int32_t type) {
    switch (type) {
        case GameSetting::kFrame: return &settings.frame_Text;
        case GameSetting::kSaveMode: return &settings.t_saveMode;
        case GameSetting::kTexture: return &settings.texture_Text;
        case GameSetting::kShadow: return &settings.shadow_Text;
        case GameSetting::kScreenMove: return &settings.screenMove_Text;
        case GameSetting::kSfx: return &settings.sfx_Text;
        default: return &settings.bgm_Text;
    }
}

void BuildRow(UiBuilder& ui, engine::GameObject& panel, GameSetting& settings, std::int32_t type) {
    const std::string number = std::to_string(type);
    // Type 2 is centred at -96 - 58 * 2 = -212; rows 50 high at a step of 58 keep 8 pixels between
    // them.
    engine::GameObject& row = ui.Panel("SettingRow" + number, panel, kTop,
                                       glm::vec2(0.0f, kFirstRowY - kRowStep * static_cast<float>(type)), kRowSize,
                                       UiTheme::kRow);
    ui.Label("SettingName" + number, row, kNames[static_cast<std::size_t>(type)], kLeft, glm::vec2(kNameX, 0.0f),
             kNameSize, UiTheme::kBodySize);
    GameSetting* settingsPtr = &settings;
    // The handler runs long after this function returns, so it copies the type and a pointer; the
    // component must live as long as the buttons.
    ui.Button("SettingLeft" + number, row, "◀", kLeft, glm::vec2(kLeftArrowX, 0.0f), kArrowSize, [settingsPtr, type] {
        GameSystem::instance().ButtonSound();
        settingsPtr->LeftArrow(type);
    });
    // The label starts empty and is only handed over here; its text is left to GameSetting.
    engine::Text& value = ui.Label("SettingValue" + number, row, "", kLeft, glm::vec2(kValueX, 0.0f), kValueSize,
                                   UiTheme::kBodySize);
    value.SetColor(UiTheme::kGoldColor);
    *LabelField(settings, type) = &value;
    ui.Button("SettingRight" + number, row, "▶", kLeft, glm::vec2(kRightArrowX, 0.0f), kArrowSize, [settingsPtr, type] {
        GameSystem::instance().ButtonSound();
        settingsPtr->RightArrow(type);
    });
}

}  // namespace

GameSetting& SettingsScreen::Build(engine::Scene& scene, UiBuilder& ui, engine::GameObject& baseCanvas,
                                   engine::AudioSource* music) {
    engine::GameObject& object = scene.CreateObject("Settings");
    GameSetting& settings = object.AddComponent<GameSetting>();
    object.AddComponent<Quit>();
    settings.mainLight = engine::Light::main();
    settings.bgm = music;
    // Every source except the music counts as a sound effect; with a null music, none is left out.
    for (engine::AudioSource* source : scene.registry().audioSources()) {
        if (source != music) settings.sfx.push_back(source);
    }

    engine::GameObject& panel = ui.BaseScreen("SettingsScreen", baseCanvas, "설정");
    for (std::int32_t type = 0; type < GameSetting::kSettingCount; ++type) BuildRow(ui, panel, settings, type);
    GameSetting* settingsPtr = &settings;
    ui.Button("SettingsApply", panel, "적용", kBottom, glm::vec2(0.0f, kApplyY), kApplySize, [settingsPtr] {
        GameSystem::instance().ButtonSound();
        settingsPtr->Apply();
    });

    engine::GameObject* panelPtr = &panel;
    ui.Button("SettingsMenu", baseCanvas, "설정", kLeft, kMenuPosition, kMenuSize, [panelPtr, settingsPtr] {
        GameSystem::instance().ButtonSound();
        panelPtr->SetActive(true);
        // Refreshed at each opening, after the panel is active, so the rows do not depend on what
        // they showed when it was last closed.
        settingsPtr->UIRefresh();
    });
    return settings;
}
