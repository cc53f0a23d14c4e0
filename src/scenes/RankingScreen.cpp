#include "scenes/RankingScreen.h"

#include <array>
#include <cstdint>
#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/RectTransform.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "scenes/UiBuilder.h"
#include "server/RankingItem.h"
#include "server/RankingManager.h"
#include "ui/GameSystem.h"

namespace {

constexpr glm::vec2 kTop{0.5f, 1.0f};
constexpr glm::vec2 kBottom{0.5f, 0.0f};
constexpr glm::vec2 kLeft{0.0f, 0.5f};
constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr float kTabPitch = 200.0f;  // pixels between the centres of two board tabs
constexpr glm::vec2 kTabSize{188.0f, 48.0f};
constexpr glm::vec2 kHighlightSize{188.0f, 6.0f};  // the bar under the chosen tab
constexpr float kListTop = -124.0f;                // pixels from the panel's top to the list's top
constexpr float kListX = -180.0f;                  // the list's centre left of the panel's centre
constexpr glm::vec2 kRowSize{680.0f, 32.0f};
constexpr glm::vec2 kPageButtonSize{96.0f, 48.0f};
constexpr glm::vec2 kMyRankSize{320.0f, 260.0f};

constexpr std::array<const char*, RankingManager::kBoardCount> kTabCaptions = {"레벨", "구역", "미확인 구역", "교본",
                                                                               "기지방어전"};

engine::Text& RowLabel(UiBuilder& ui, engine::GameObject& row, const std::string& name, float x, float width) {
    return ui.Label(name, row, "", kLeft, glm::vec2(x + width * 0.5f, 0.0f), glm::vec2(width, kRowSize.y), UiTheme::kListSize);
}

void BuildTabs(UiBuilder& ui, engine::GameObject& panel, RankingManager& ranking) {
    RankingManager* rankingPtr = &ranking;
    for (std::size_t i = 0; i < RankingManager::kBoardCount; ++i) {
        const float x = kTabPitch * (static_cast<float>(i) - 2.0f);
        const auto type = static_cast<std::int32_t>(i);
        engine::GameObject& tab = ui.Button("RankingTab", panel, kTabCaptions[i], kTop, glm::vec2(x, -86.0f), kTabSize,
                                            [rankingPtr, type] { rankingPtr->GetRanking(type); });
        engine::GameObject& highlight = ui.Panel("RankingTabHighlight", tab, kBottom,
                                                 glm::vec2(0.0f, kHighlightSize.y * 0.5f), kHighlightSize,
                                                 UiTheme::kGoldColor);
        highlight.SetActive(static_cast<std::int32_t>(i) == ranking.currentRanking);
        ranking.taps[i] = &highlight;
    }
}

// The row template: it lies beside the list, inactive, laid out for the list's rectangle, so
// clearing the list never takes it along.
void BuildRowTemplate(UiBuilder& ui, engine::GameObject& panel, RankingManager& ranking) {
    engine::GameObject& row =
        ui.Panel("RankingRow", panel, kTop, glm::vec2(0.0f, -kRowSize.y * 0.5f), kRowSize, UiTheme::kRow);
    auto& item = row.AddComponent<RankingItem>();
    item.t_Rank = &RowLabel(ui, row, "RankingRowRank", 16.0f, 100.0f);
    item.t_Nickname = &RowLabel(ui, row, "RankingRowNickname", 130.0f, 320.0f);
    item.t_Value = &RowLabel(ui, row, "RankingRowValue", 470.0f, 200.0f);
    row.SetActive(false);
    ranking.rankItem = &row;
}

void BuildMyRank(UiBuilder& ui, engine::GameObject& panel, RankingManager& ranking) {
    engine::GameObject& box = ui.Panel("MyRank", panel, glm::vec2(1.0f, 0.5f),
                                       glm::vec2(-30.0f - kMyRankSize.x * 0.5f, -20.0f), kMyRankSize, UiTheme::kCard);
    const glm::vec2 lineSize{kMyRankSize.x - 20.0f, 44.0f};
    ranking.t_Rank = &ui.Label("MyRankRank", box, "", kTop, glm::vec2(0.0f, -40.0f), lineSize, UiTheme::kTitleSize);
    ranking.t_Nickname = &ui.Label("MyRankNickname", box, "", kTop, glm::vec2(0.0f, -96.0f), lineSize, UiTheme::kButtonSize);
    ranking.t_ValueTitle = &ui.Label("MyRankValueTitle", box, "", kTop, glm::vec2(0.0f, -156.0f), lineSize, UiTheme::kListSize);
    ranking.t_Value = &ui.Label("MyRankValue", box, "", kTop, glm::vec2(0.0f, -206.0f), lineSize, UiTheme::kHeadingSize);
}

}  // namespace

RankingManager& RankingScreen::Build(engine::Scene& scene, UiBuilder& ui, engine::GameObject& baseCanvas) {
    RankingManager* ranking = scene.FindComponent<RankingManager>();
    if (ranking == nullptr) ranking = &scene.CreateObject("RankingManager").AddComponent<RankingManager>();

    engine::GameObject& panel = ui.BaseScreen("RankingBoard", baseCanvas, "랭킹");
    engine::GameObject* panelPtr = &panel;
    BuildTabs(ui, panel, *ranking);

    // A page of rows in a window of its height: the rows never stray out of it, and a longer
    // page would scroll.
    const float listHeight = RankingManager::kRowPitch * static_cast<float>(RankingManager::kPageSize);
    engine::GameObject& list = ui.Node("RankingList", panel, kTop, glm::vec2(kListX, kListTop - listHeight * 0.5f),
                                       glm::vec2(kRowSize.x, listHeight));
    engine::GameObject& rows = ui.Node("RankingRows", list, kTop, glm::vec2(0.0f, -listHeight * 0.5f),
                                       glm::vec2(kRowSize.x, listHeight));
    list.AddComponent<engine::ScrollView>().SetContent(*rows.GetComponent<engine::RectTransform>());
    ranking->content = &rows;
    BuildRowTemplate(ui, panel, *ranking);

    RankingManager* rankingPtr = ranking;
    ui.Button("RankingPrev", panel, "◀", kBottom, glm::vec2(kListX - 80.0f, 40.0f), kPageButtonSize,
              [rankingPtr] { rankingPtr->PrevButton(); });
    ui.Button("RankingNext", panel, "▶", kBottom, glm::vec2(kListX + 80.0f, 40.0f), kPageButtonSize,
              [rankingPtr] { rankingPtr->NextButton(); });
    BuildMyRank(ui, panel, *ranking);

    // Below the mission board's button on the left of the base. Opening asks the service anew:
    // the boards change while the player is away from the screen. The board call plays the click.
    ui.Button("RankingMenu", baseCanvas, "랭킹", kLeft, glm::vec2(90.0f, -68.0f), glm::vec2(150.0f, 56.0f),
              [panelPtr, rankingPtr] {
                  panelPtr->SetActive(true);
                  rankingPtr->GetRanking(rankingPtr->currentRanking);
              });
    return *ranking;
}
