#include "scenes/UnknownAreaWindow.h"

#include <string>

#include "core/LevelSystem.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "growth/PlayerInfomation.h"
#include "scenes/UiBuilder.h"
#include "stages/CharacterInfoPanel.h"
#include "stages/StageManager.h"
#include "stages/UnknownManager.h"

namespace {

constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kBottom{0.5f, 0.0f};

// The window's own content keeps to its left 720 pixels; the character panel stands over the
// rest, from below the close button to just above the window's bottom edge.
constexpr float kContentLeft = 40.0f;    // pixels from the window's left edge

// The two browsing rows: a caption, ◀, the value, ▶. Distances are from the window's top edge.
constexpr float kStageRowY = 92.0f;
constexpr float kBoostRowY = 148.0f;
constexpr float kRowCaptionWidth = 130.0f;
constexpr glm::vec2 kArrowSize{60.0f, 48.0f};
constexpr float kArrowLeftX = 200.0f;    // centre of ◀ from the window's left edge
constexpr float kRowValueX = 370.0f;     // centre of the value between the arrows
constexpr float kRowValueWidth = 260.0f;
constexpr float kArrowRightX = 540.0f;   // centre of ▶

// The zombie and boss columns: two boxes side by side under the browsing rows, x 20 to 350 and
// 370 to 700.
constexpr float kColumnTop = 186.0f;
constexpr glm::vec2 kColumnSize{330.0f, 272.0f};
constexpr float kZombieColumnLeft = 20.0f;
constexpr float kBossColumnLeft = 370.0f;
constexpr float kColumnHeadingY = 22.0f;  // from a column's top edge
constexpr float kColumnFirstLineY = 60.0f;
constexpr float kColumnLinePitch = 34.0f;
constexpr float kColumnLineHeight = 30.0f;
constexpr float kColumnInset = 12.0f;
constexpr float kRewardCaptionWidth = 140.0f;

// The bottom row: the map cost and the entry button, centred 52 pixels above the bottom edge.
constexpr float kBottomRowY = 52.0f;
constexpr float kMapCaptionWidth = 190.0f;
constexpr float kMapValueWidth = 100.0f;
constexpr glm::vec2 kEnterSize{220.0f, 56.0f};
constexpr float kEnterX = 590.0f;  // centre from the window's left edge

// The character panel, in screen pixels from the screen's centre: x 745 to 1095, y 114 to 600,
// over the right-hand side of a base screen (x 5 to 1105, y 104 to 664), under its close button.
constexpr glm::vec2 kCharacterPanelOffset{280.0f, -3.0f};
constexpr glm::vec2 kCharacterPanelSize{350.0f, 486.0f};
constexpr float kCharacterHeadingY = 28.0f;
constexpr float kCharacterFirstRowY = 70.0f;
constexpr float kCharacterRowPitch = 40.0f;
constexpr float kCharacterRowHeight = 32.0f;
constexpr float kCharacterNameWidth = 160.0f;
constexpr float kCharacterValueWidth = 160.0f;
constexpr float kCharacterInset = 12.0f;

// The special laboratory's two lines of explanation, x 20 to 700.
constexpr float kLabLeft = 20.0f;
constexpr float kLabFirstLineY = 150.0f;
constexpr float kLabLinePitch = 70.0f;
constexpr glm::vec2 kLabLineSize{680.0f, 56.0f};

// The base's special laboratory button, above the stage bar's left end (x 340 to 520, y 104 to
// 176): every base screen covers it wholly while open.
constexpr glm::vec2 kSpecialLabButtonPosition{-210.0f, 140.0f};
constexpr glm::vec2 kSpecialLabButtonSize{180.0f, 72.0f};

// A caption, ◀, the value and ▶ on one row; returns the value's label.
template <class Prev, class Next>
engine::Text& BrowseRow(UiBuilder& ui, engine::GameObject& window, const std::string& name, const std::string& caption,
                        float fromTop, Prev prev, Next next) {
    ui.TopLeftLabel(name + "Caption", window, caption, kContentLeft, kRowCaptionWidth, fromTop, 44.0f,
                    UiTheme::kBodySize);
    ui.Button(name + "Prev", window, "◀", UiBuilder::kTopLeft, glm::vec2(kArrowLeftX, -fromTop), kArrowSize, prev);
    engine::Text& value = ui.Label(name, window, "", UiBuilder::kTopLeft, glm::vec2(kRowValueX, -fromTop),
                                   glm::vec2(kRowValueWidth, 44.0f), UiTheme::kButtonSize);
    ui.Button(name + "Next", window, "▶", UiBuilder::kTopLeft, glm::vec2(kArrowRightX, -fromTop), kArrowSize, next);
    return value;
}

// One information column: its heading, the three self-describing statistic lines and the
// captioned reward lines.
UnknownManager::zombieUI BuildColumn(UiBuilder& ui, engine::GameObject& window, const std::string& name,
                                     const std::string& heading, float left) {
    engine::GameObject& column =
        ui.Panel(name, window, UiBuilder::kTopLeft, glm::vec2(left + kColumnSize.x * 0.5f, -kColumnTop - kColumnSize.y * 0.5f),
                 kColumnSize, UiTheme::kRow);
    const float width = kColumnSize.x - 2.0f * kColumnInset;
    ui.TopLeftLabel(name + "Heading", column, heading, kColumnInset, width, kColumnHeadingY, 34.0f,
                    UiTheme::kButtonSize);

    UnknownManager::zombieUI texts;
    float y = kColumnFirstLineY;
    for (engine::Text** field : {&texts.t_MaxHp, &texts.t_Damage, &texts.t_RunSpeed}) {
        *field = &ui.TopLeftLabel(name + "Line", column, "", kColumnInset, width, y, kColumnLineHeight,
                                  UiTheme::kListSize);
        y += kColumnLinePitch;
    }
    const struct {
        const char* caption;
        engine::Text** field;
    } rewards[] = {{"혈액샘플", &texts.t_TakeBlood}, {"응축된힘", &texts.t_TakeForce}, {"주인의휘장", &texts.t_TakeInsignia}};
    const float valueX = kColumnInset + kRewardCaptionWidth;
    for (const auto& reward : rewards) {
        ui.TopLeftLabel(name + "RewardCaption", column, reward.caption, kColumnInset, kRewardCaptionWidth, y,
                        kColumnLineHeight, UiTheme::kListSize);
        // Zombies pay no insignia: that line keeps its 0.
        *reward.field = &ui.TopLeftLabel(name + "Reward", column, "0", valueX, width - kRewardCaptionWidth, y,
                                         kColumnLineHeight, UiTheme::kListSize);
        y += kColumnLinePitch;
    }
    return texts;
}

void BuildSelection(UiBuilder& ui, engine::GameObject& window, UnknownManager& unknown, StageManager& stages) {
    UnknownManager* unknownPtr = &unknown;
    StageManager* stagesPtr = &stages;
    unknown.t_AreaStage = &BrowseRow(
        ui, window, "UnknownStage", "구역", kStageRowY, [unknownPtr] { unknownPtr->PrevButton(); },
        [unknownPtr] { unknownPtr->NextButton(); });
    unknown.t_Boost = &BrowseRow(
        ui, window, "UnknownBoost", "보상 배율", kBoostRowY, [unknownPtr] { unknownPtr->RewardPrevButton(); },
        [unknownPtr] { unknownPtr->RewardNextButton(); });

    unknown.zombie_Info = BuildColumn(ui, window, "UnknownZombieInfo", "좀비", kZombieColumnLeft);
    unknown.boss_Info = BuildColumn(ui, window, "UnknownBossInfo", "보스", kBossColumnLeft);

    const float bottomRowFromTop = UiBuilder::kBaseScreenSize.y - kBottomRowY;
    ui.TopLeftLabel("UnknownMapCostCaption", window, "필요 주인의지도", kContentLeft, kMapCaptionWidth,
                    bottomRowFromTop, 44.0f, UiTheme::kBodySize);
    unknown.t_ConsomeMap = &ui.TopLeftLabel("UnknownMapCost", window, "1", kContentLeft + kMapCaptionWidth,
                                            kMapValueWidth, bottomRowFromTop, 44.0f, UiTheme::kButtonSize);
    ui.Button(UnknownAreaWindow::kEnterButton, window, "입장", UiBuilder::kTopLeft, glm::vec2(kEnterX, -bottomRowFromTop),
              kEnterSize, [stagesPtr] { stagesPtr->GoToUnknwonArea(); });
}

void BuildSpecialLab(UiBuilder& ui, engine::GameObject& window) {
    const float width = kLabLineSize.x;
    ui.TopLeftLabel("SpecialLabAbout", window, "특수연구소는 미확인 구역에서 발견한 기술을 연구하는 시설입니다.",
                    kLabLeft, width, kLabFirstLineY, kLabLineSize.y, UiTheme::kBodySize);
    ui.TopLeftLabel("SpecialLabLater", window, "연구 시설을 준비하고 있습니다. 곧 문을 엽니다.", kLabLeft, width,
                    kLabFirstLineY + kLabLinePitch, kLabLineSize.y, UiTheme::kBodySize);
}

engine::GameObject& BuildCharacterPanel(UiBuilder& ui, engine::GameObject& baseCanvas) {
    engine::GameObject& panel = ui.Panel(UnknownAreaWindow::kCharacterPanel, baseCanvas, kCentre, kCharacterPanelOffset,
                                         kCharacterPanelSize, UiTheme::kRow);
    auto& behaviour = panel.AddComponent<CharacterInfoPanel>();
    const float width = kCharacterPanelSize.x - 2.0f * kCharacterInset;
    ui.TopLeftLabel("UnknownCharacterHeading", panel, "캐릭터 정보", kCharacterInset, width, kCharacterHeadingY, 36.0f,
                    UiTheme::kButtonSize);

    // The nickname and the level are kept up to date by their own managers.
    float y = kCharacterFirstRowY;
    PlayerInfomation& info = PlayerInfomation::instance();
    info.t_Nicknames.push_back(&ui.TopLeftLabel("UnknownCharacterNickname", panel, "", kCharacterInset, width, y,
                                                kCharacterRowHeight, UiTheme::kListSize));
    y += kCharacterRowPitch;
    ui.TopLeftLabel("UnknownCharacterLevelCaption", panel, "레벨", kCharacterInset, kCharacterNameWidth, y,
                    kCharacterRowHeight, UiTheme::kListSize);
    LevelSystem::instance().t_level.push_back(&ui.TopLeftLabel("UnknownCharacterLevel", panel, "1",
                                                               kCharacterInset + kCharacterNameWidth,
                                                               kCharacterValueWidth, y, kCharacterRowHeight,
                                                               UiTheme::kListSize));
    y += kCharacterRowPitch;
    for (const StatusUI& statistic : info.statusUI) {
        ui.TopLeftLabel("UnknownCharacterStatName", panel, statistic.name, kCharacterInset, kCharacterNameWidth, y,
                        kCharacterRowHeight, UiTheme::kDetailSize);
        behaviour.t_Values.push_back(&ui.TopLeftLabel("UnknownCharacterStatValue", panel, "",
                                                      kCharacterInset + kCharacterNameWidth, kCharacterValueWidth, y,
                                                      kCharacterRowHeight, UiTheme::kDetailSize));
        y += kCharacterRowPitch;
    }
    panel.SetActive(false);
    return panel;
}

}  // namespace

void UnknownAreaWindow::Build(UiBuilder& ui, engine::GameObject& baseCanvas, UnknownManager& unknown,
                              StageManager& stages) {
    engine::GameObject& window = ui.BaseScreen(kWindow, baseCanvas, "미확인 구역");
    unknown.popup = &window;
    unknown.t_Title = window.scene().Find(std::string(kWindow) + "Title")->GetComponent<engine::Text>();
    BuildSelection(ui, window, unknown, stages);

    engine::GameObject& lab = ui.BaseScreen(kSpecialLabWindow, baseCanvas, "특수연구소");
    unknown.special_Lab = &lab;
    BuildSpecialLab(ui, lab);

    // Built after both windows, so it is raised over them.
    engine::GameObject& character = BuildCharacterPanel(ui, baseCanvas);
    ui.RaiseOverTheBase(character);
    character.GetComponent<CharacterInfoPanel>()->windows = {&window, &lab};
    unknown.character_Info = &character;

    stages.unknownPopup = &window;
    stages.CharacterInfoPopup = &character;

    UnknownManager* unknownPtr = &unknown;
    ui.Button(kSpecialLabButton, baseCanvas, "특수연구소", kBottom, kSpecialLabButtonPosition, kSpecialLabButtonSize,
              [unknownPtr] { unknownPtr->SpecialLabOn(); });
}
