/*
 * Lays out the base-defence window under the base canvas: first the window, then the records row,
 * the two research panels and the entry button. Labels whose text changes start empty and are
 * stored in BaseDefenseManager's fields; nothing here writes their values. The buttons call back
 * into the two managers through captured pointers, so both managers must live as long as the
 * window's buttons.
 */
#include "scenes/BaseDefenseWindow.h"

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Text.h"
#include "scenes/UiBuilder.h"
#include "stages/BaseDefenseManager.h"
#include "stages/StageManager.h"

namespace {


// The records row under the title: the best wave and the entries of the day. Distances are from
// the window's top edge and left edge.
constexpr float kRecordRowY = 92.0f;
constexpr float kRecordCaptionWidth = 160.0f;
// A value label starts where its caption ends: the best wave begins at 60 + 160 = 220 and ends at
// 480, short of the entries caption at 600.
constexpr float kBestWaveLeft = 60.0f;
constexpr float kBestWaveWidth = 260.0f;
constexpr float kEntriesLeft = 600.0f;
constexpr float kEntriesWidth = 140.0f;

// The two research panels side by side, x 40 to 540 and 560 to 1060.
constexpr float kResearchTop = 140.0f;
// A panel reaches from 140 to 440 below the window's top. Its button, centred 244 down and 52
// high, covers 218 to 270 and so stays inside the 300.
constexpr glm::vec2 kResearchSize{500.0f, 300.0f};
constexpr float kDamageResearchLeft = 40.0f;
constexpr float kSpeedResearchLeft = 560.0f;
constexpr float kResearchInset = 12.0f;
constexpr float kResearchTitleY = 32.0f;  // from a panel's top edge
constexpr float kResearchCurrentY = 80.0f;
constexpr float kResearchNextY = 120.0f;
constexpr float kResearchCostY = 170.0f;
constexpr float kResearchCostCaptionWidth = 180.0f;
// The cost value runs from 12 + 180 = 192 to 352, inside the panel's 500.
constexpr float kResearchCostWidth = 160.0f;
constexpr float kResearchButtonY = 244.0f;
constexpr glm::vec2 kResearchButtonSize{180.0f, 52.0f};

// The entry button, centred 52 pixels above the window's bottom edge.
constexpr float kEnterFromBottom = 52.0f;
constexpr glm::vec2 kEnterSize{220.0f, 56.0f};

// Builds one research panel and stores its changing labels in `record`, which must therefore be
// the manager's own entry and not a copy. `name` is the prefix of the label names, which keeps the
// two panels' objects apart.
void BuildResearch(UiBuilder& ui, engine::GameObject& window, const std::string& name, float left,
                   BaseDefenseManager::UpgradeUI& record, const std::string& buttonName,
                   std::function<void()> levelUp) {
    // Positions count upwards from the top-left anchor, so a distance down from the top is
    // negative. The damage panel with left 40 gets the centre (40 + 250, -140 - 150) = (290,
    // -290), the speed panel (810, -290).
    const glm::vec2 centre(left + kResearchSize.x * 0.5f, -kResearchTop - kResearchSize.y * 0.5f);
    engine::GameObject& panel = ui.Panel(name, window, UiBuilder::kTopLeft, centre, kResearchSize, UiTheme::kRow);
    const float width = kResearchSize.x - 2.0f * kResearchInset;
    record.t_Title = &ui.TopLeftLabel(name + "Title", panel, "", kResearchInset, width, kResearchTitleY, 36.0f,
                                      UiTheme::kButtonSize);
    record.t_CurrentLevel = &ui.TopLeftLabel(name + "Current", panel, "", kResearchInset, width, kResearchCurrentY,
                                             32.0f, UiTheme::kListSize);
    record.t_NextLevel = &ui.TopLeftLabel(name + "Next", panel, "", kResearchInset, width, kResearchNextY, 32.0f,
                                          UiTheme::kListSize);
    ui.TopLeftLabel(name + "CostCaption", panel, "필요 철광석", kResearchInset, kResearchCostCaptionWidth, kResearchCostY,
                    36.0f, UiTheme::kListSize);
    record.t_ConsomeIron = &ui.TopLeftLabel(name + "Cost", panel, "", kResearchInset + kResearchCostCaptionWidth,
                                            kResearchCostWidth, kResearchCostY, 36.0f, UiTheme::kBodySize);
    ui.Button(buttonName, panel, "연구", UiBuilder::kTopLeft, glm::vec2(kResearchSize.x * 0.5f, -kResearchButtonY),
              kResearchButtonSize, std::move(levelUp));
}

}  // namespace

void BaseDefenseWindow::Build(UiBuilder& ui, engine::GameObject& baseCanvas, BaseDefenseManager& defense,
                              StageManager& stages) {
    engine::GameObject& window = ui.BaseScreen(kWindow, baseCanvas, "기지 방어전");
    defense.popup = &window;

    ui.TopLeftLabel("BaseDefenseBestWaveCaption", window, "최고 기록", kBestWaveLeft, kRecordCaptionWidth, kRecordRowY,
                    44.0f, UiTheme::kBodySize);
    defense.t_BestWave = &ui.TopLeftLabel("BaseDefenseBestWave", window, "", kBestWaveLeft + kRecordCaptionWidth,
                                          kBestWaveWidth, kRecordRowY, 44.0f, UiTheme::kButtonSize);
    ui.TopLeftLabel("BaseDefenseCountCaption", window, "오늘 입장", kEntriesLeft, kRecordCaptionWidth, kRecordRowY,
                    44.0f, UiTheme::kBodySize);
    defense.t_CountofDay = &ui.TopLeftLabel("BaseDefenseCountOfDay", window, "", kEntriesLeft + kRecordCaptionWidth,
                                            kEntriesWidth, kRecordRowY, 44.0f, UiTheme::kButtonSize);

    // The click handlers run after Build has returned, so they hold a copied pointer to the
    // manager instead of anything local to this function.
    BaseDefenseManager* defensePtr = &defense;
    // A reference, so that the name set here and the labels stored by BuildResearch land in the
    // manager's own entry.
    BaseDefenseManager::UpgradeUI& damage = defense.upgradeUI[BaseDefenseManager::kDamageResearch];
    damage.name = "터렛 데미지 연구";
    BuildResearch(ui, window, "TurretDamageResearch", kDamageResearchLeft, damage, kDamageButton,
                  [defensePtr] { defensePtr->DamageLevelUp(); });
    BaseDefenseManager::UpgradeUI& speed = defense.upgradeUI[BaseDefenseManager::kSpeedResearch];
    speed.name = "터렛 사격속도 연구";
    BuildResearch(ui, window, "TurretSpeedResearch", kSpeedResearchLeft, speed, kSpeedButton,
                  [defensePtr] { defensePtr->SpeedLevelUp(); });

    StageManager* stagesPtr = &stages;
    // The anchor is the top-left corner, so the height has to be taken off: in a window H high the
    // centre lies at 52 - H, which is 52 above the bottom edge.
    ui.Button(kEnterButton, window, "입장", UiBuilder::kTopLeft, glm::vec2(UiBuilder::kBaseScreenSize.x * 0.5f, kEnterFromBottom - UiBuilder::kBaseScreenSize.y),
              kEnterSize, [stagesPtr] { stagesPtr->GoToBaseDefense(); });
}
