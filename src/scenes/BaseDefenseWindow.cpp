#include "scenes/BaseDefenseWindow.h"

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Text.h"
#include "scenes/UiBuilder.h"
#include "stages/BaseDefenseManager.h"
#include "stages/StageManager.h"

namespace {

constexpr glm::vec4 kRowColor{0.14f, 0.15f, 0.18f, 0.90f};
constexpr glm::vec2 kTopLeft{0.0f, 1.0f};

constexpr float kWindowWidth = 1100.0f;  // pixels, a base screen's size
constexpr float kWindowHeight = 560.0f;

// The records row under the title: the best wave and the entries of the day. Distances are from
// the window's top edge and left edge.
constexpr float kRecordRowY = 92.0f;
constexpr float kRecordCaptionWidth = 160.0f;
constexpr float kBestWaveLeft = 60.0f;
constexpr float kBestWaveWidth = 260.0f;
constexpr float kEntriesLeft = 600.0f;
constexpr float kEntriesWidth = 140.0f;

// The two research panels side by side, x 40 to 540 and 560 to 1060.
constexpr float kResearchTop = 140.0f;
constexpr glm::vec2 kResearchSize{500.0f, 300.0f};
constexpr float kDamageResearchLeft = 40.0f;
constexpr float kSpeedResearchLeft = 560.0f;
constexpr float kResearchInset = 12.0f;
constexpr float kResearchTitleY = 32.0f;  // from a panel's top edge
constexpr float kResearchCurrentY = 80.0f;
constexpr float kResearchNextY = 120.0f;
constexpr float kResearchCostY = 170.0f;
constexpr float kResearchCostCaptionWidth = 180.0f;
constexpr float kResearchCostWidth = 160.0f;
constexpr float kResearchButtonY = 244.0f;
constexpr glm::vec2 kResearchButtonSize{180.0f, 52.0f};

// The entry button, centred 52 pixels above the window's bottom edge.
constexpr float kEnterFromBottom = 52.0f;
constexpr glm::vec2 kEnterSize{220.0f, 56.0f};

// A label whose box spans `x` to `x + width` from the parent's left edge, centred `fromTop`
// pixels below its top edge.
engine::Text& Line(UiBuilder& ui, engine::GameObject& parent, const std::string& name, const std::string& text,
                   float x, float width, float fromTop, float height, int fontSize) {
    return ui.Label(name, parent, text, kTopLeft, glm::vec2(x + width * 0.5f, -fromTop), glm::vec2(width, height),
                    fontSize);
}

void BuildResearch(UiBuilder& ui, engine::GameObject& window, const std::string& name, float left,
                   BaseDefenseManager::UpgradeUI& record, const std::string& buttonName,
                   std::function<void()> levelUp) {
    const glm::vec2 centre(left + kResearchSize.x * 0.5f, -kResearchTop - kResearchSize.y * 0.5f);
    engine::GameObject& panel = ui.Panel(name, window, kTopLeft, centre, kResearchSize, kRowColor);
    const float width = kResearchSize.x - 2.0f * kResearchInset;
    record.t_Title = &Line(ui, panel, name + "Title", "", kResearchInset, width, kResearchTitleY, 36.0f, 24);
    record.t_CurrentLevel = &Line(ui, panel, name + "Current", "", kResearchInset, width, kResearchCurrentY, 32.0f, 20);
    record.t_NextLevel = &Line(ui, panel, name + "Next", "", kResearchInset, width, kResearchNextY, 32.0f, 20);
    Line(ui, panel, name + "CostCaption", "필요 철광석", kResearchInset, kResearchCostCaptionWidth, kResearchCostY, 36.0f,
         20);
    record.t_ConsomeIron = &Line(ui, panel, name + "Cost", "", kResearchInset + kResearchCostCaptionWidth,
                                 kResearchCostWidth, kResearchCostY, 36.0f, 22);
    ui.Button(buttonName, panel, "연구", kTopLeft, glm::vec2(kResearchSize.x * 0.5f, -kResearchButtonY),
              kResearchButtonSize, std::move(levelUp));
}

}  // namespace

void BaseDefenseWindow::Build(UiBuilder& ui, engine::GameObject& baseCanvas, BaseDefenseManager& defense,
                              StageManager& stages) {
    engine::GameObject& window = ui.BaseScreen(kWindow, baseCanvas, "기지 방어전");
    defense.popup = &window;

    Line(ui, window, "BaseDefenseBestWaveCaption", "최고 기록", kBestWaveLeft, kRecordCaptionWidth, kRecordRowY, 44.0f,
         22);
    defense.t_BestWave = &Line(ui, window, "BaseDefenseBestWave", "", kBestWaveLeft + kRecordCaptionWidth,
                               kBestWaveWidth, kRecordRowY, 44.0f, 24);
    Line(ui, window, "BaseDefenseCountCaption", "오늘 입장", kEntriesLeft, kRecordCaptionWidth, kRecordRowY, 44.0f, 22);
    defense.t_CountofDay = &Line(ui, window, "BaseDefenseCountOfDay", "", kEntriesLeft + kRecordCaptionWidth,
                                 kEntriesWidth, kRecordRowY, 44.0f, 24);

    BaseDefenseManager* defensePtr = &defense;
    BaseDefenseManager::UpgradeUI& damage = defense.upgradeUI[BaseDefenseManager::kDamageResearch];
    damage.name = "터렛 데미지 연구";
    BuildResearch(ui, window, "TurretDamageResearch", kDamageResearchLeft, damage, kDamageButton,
                  [defensePtr] { defensePtr->DamageLevelUp(); });
    BaseDefenseManager::UpgradeUI& speed = defense.upgradeUI[BaseDefenseManager::kSpeedResearch];
    speed.name = "터렛 사격속도 연구";
    BuildResearch(ui, window, "TurretSpeedResearch", kSpeedResearchLeft, speed, kSpeedButton,
                  [defensePtr] { defensePtr->SpeedLevelUp(); });

    StageManager* stagesPtr = &stages;
    ui.Button(kEnterButton, window, "입장", kTopLeft, glm::vec2(kWindowWidth * 0.5f, kEnterFromBottom - kWindowHeight),
              kEnterSize, [stagesPtr] { stagesPtr->GoToBaseDefense(); });
}
