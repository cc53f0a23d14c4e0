#include "scenes/MissionBoard.h"

#include <cstdint>
#include <string>

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/RectTransform.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "engine/VerticalLayout.h"
#include "scenes/UiBuilder.h"
#include "stages/MissionManager.h"
#include "ui/GameSystem.h"

namespace {

constexpr glm::vec2 kTop{0.5f, 1.0f};
constexpr glm::vec2 kLeft{0.0f, 0.5f};
constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kRowSize{1040.0f, 64.0f};
constexpr float kRowPitch = 72.0f;    // pixels from one row's centre to the next
constexpr float kListTop = -70.0f;    // pixels from the panel's top to the list's top
constexpr float kListHeight = 470.0f;  // pixels of the list's window, down to the panel's bottom margin
constexpr glm::vec2 kBarSize{240.0f, 24.0f};
constexpr glm::vec2 kRowButtonSize{140.0f, 48.0f};

// A label of a row, `x` pixels from the row's left edge to the label's.
engine::Text& RowLabel(UiBuilder& ui, engine::GameObject& row, const std::string& name, float x, float width,
                       int fontSize) {
    return ui.Label(name, row, "", kLeft, glm::vec2(x + width * 0.5f, 0.0f), glm::vec2(width, 48.0f), fontSize);
}

// One row of the board, bound to its mission record. The claim button and the lock share a
// place: the refresh shows one of them.
void BuildRow(UiBuilder& ui, engine::GameObject& rows, std::size_t index, Mission& mission, MissionManager& missions) {
    const float y = -kRowPitch * (static_cast<float>(index) + 0.5f);
    engine::GameObject& row = ui.Panel("MissionRow", rows, kTop, glm::vec2(0.0f, y), kRowSize, UiTheme::kRow);
    mission._transform = &row.transform();
    mission.t_Title = &RowLabel(ui, row, "MissionTitle", 20.0f, 220.0f, UiTheme::kBodySize);
    mission.t_Descript = &RowLabel(ui, row, "MissionDescript", 250.0f, 300.0f, UiTheme::kDetailSize);

    const glm::vec2 barPosition{580.0f + kBarSize.x * 0.5f, 0.0f};
    engine::GameObject& bar = ui.Panel("MissionBar", row, kLeft, barPosition, kBarSize, UiTheme::kBarBackColor);
    engine::GameObject& fill = ui.Panel("MissionBarFill", bar, kCentre, glm::vec2(0.0f), kBarSize, UiTheme::kProgressColor);
    mission.bar = fill.GetComponent<engine::Image>();
    mission.bar->SetFillMethod(engine::Image::FillMethod::Horizontal);
    mission.bar->SetFillAmount(0.0f);
    mission.t_Percent = &ui.Label("MissionPercent", bar, "", kCentre, glm::vec2(0.0f), kBarSize, UiTheme::kCaptionSize);

    const glm::vec2 buttonPosition{880.0f + kRowButtonSize.x * 0.5f, 0.0f};
    MissionManager* missionsPtr = &missions;
    const auto type = static_cast<std::int32_t>(index);
    mission.rewardButton = &ui.Button("MissionReward", row, "보상 받기", kLeft, buttonPosition, kRowButtonSize,
                                      [missionsPtr, type] { missionsPtr->Reward(type); });
    mission.lockButton = &ui.Button("MissionLock", row, "진행중", kLeft, buttonPosition, kRowButtonSize, {});
    mission.rewardButton->SetActive(false);
}

}  // namespace

void MissionBoard::Build(engine::Scene& /*scene*/, UiBuilder& ui, engine::GameObject& baseCanvas,
                         MissionManager& missions) {
    engine::GameObject& panel = ui.BaseScreen("MissionBoard", baseCanvas, "임무");
    engine::GameObject* panelPtr = &panel;

    // The rows scroll in a window that fills the panel below its title, however many missions
    // the content lists.
    engine::GameObject& list = ui.Node("MissionList", panel, kTop, glm::vec2(0.0f, kListTop - kListHeight * 0.5f),
                                       glm::vec2(kRowSize.x, kListHeight));
    const float rowsHeight = kRowPitch * static_cast<float>(missions.Missions.size());
    engine::GameObject& rows =
        ui.Node("MissionRows", list, kTop, glm::vec2(0.0f, -rowsHeight * 0.5f), glm::vec2(kRowSize.x, rowsHeight));
    auto& scroll = list.AddComponent<engine::ScrollView>();
    scroll.SetContent(*rows.GetComponent<engine::RectTransform>());
    scroll.SetContentHeight(rowsHeight);
    for (std::size_t i = 0; i < missions.Missions.size(); ++i) BuildRow(ui, rows, i, missions.Missions[i], missions);
    // Claimable missions are moved to the front of the list: the layout shows them on top.
    auto& layout = rows.AddComponent<engine::VerticalLayout>();
    layout.pitch = kRowPitch;
    layout.Arrange();

    // Opening the board rebuilds it from the store, so what the last battles reached shows.
    MissionManager* missionsPtr = &missions;
    ui.Button("MissionMenu", baseCanvas, "임무", kLeft, glm::vec2(90.0f, 0.0f), glm::vec2(150.0f, 56.0f),
              [panelPtr, missionsPtr] {
                  GameSystem::instance().ButtonSound();
                  missionsPtr->Refresh(MissionManager::kAllRows);
                  panelPtr->SetActive(true);
              });
}
