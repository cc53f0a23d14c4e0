#pragma once
// The ranking screen: five boards kept by the game-backend service (level, area, unknown area,
// textbooks, base defence), each shown as the player's own place with their own value and pages
// of ten rows with place, nickname and value. It reads the boards only; the cloud save writes
// the columns they rank. It neither builds the screen's objects (the scene does) nor renews a
// lapsed sign-in itself (the cloud-save manager does, given the failed answer's status).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Behaviour.h"
#include "server/AnswerGuard.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
class GameServerClient;
class RankingItem;
class ServiceResult;

class RankingManager : public engine::Behaviour {
public:
    // The boards, in the order of their tabs.
    enum class RankingType : std::int32_t { 레벨 = 0, 구역 = 1, 미확인구역 = 2, 교본 = 3, 기지방어전 = 4 };
    static constexpr std::size_t kBoardCount = 5;

    // Rows on one page, and pages a board offers: only the first 100 places are shown.
    static constexpr int kPageSize = 10;
    static constexpr std::int32_t kPageCount = 10;
    // Pixels from one row's top to the next one's: rows are laid out by their place in the page.
    static constexpr float kRowPitch = 36.0f;

    static constexpr std::string_view kNoRank = "랭크 없음";
    static constexpr std::string_view kFirstPage = "첫 페이지입니다";
    static constexpr std::string_view kLastPage = "마지막 페이지입니다";

    static RankingManager& instance();

    GameServerClient* client = nullptr;  // set by the scene; none fails every request

    std::vector<RankingItem*> raking_List;  // the rows on screen, in page order
    std::int32_t currentRanking = 0;        // a RankingType value
    std::int32_t page = 0;                  // 0 to kPageCount - 1; kept when the board changes

    engine::GameObject* rankItem = nullptr;  // the row template (inactive, outside `content`)
    engine::GameObject* content = nullptr;   // the container of the rows
    std::array<engine::GameObject*, kBoardCount> taps{};  // the highlight of each board tab

    // The my-rank panel.
    engine::Text* t_ValueTitle = nullptr;
    engine::Text* t_Rank = nullptr;
    engine::Text* t_Nickname = nullptr;
    engine::Text* t_Value = nullptr;

    // A board tab: switches to the board and asks for its own place and the current page.
    void GetRanking(std::int32_t rankingType);
    // Fills the my-rank panel from the store and asks the service for the player's own place.
    void GetMyRank();
    void PrevButton();
    void NextButton();

    // A value as the board shows it ("Lv.12", "제 30구역", "7권", ...).
    static std::string ValueText(std::int32_t rankingType, std::int32_t value);
    // The level a level-board score (an experience total) stands for: the index of the first
    // threshold of the experience table above it, the top level when none is.
    static std::int32_t LevelForScore(std::int64_t score);

private:
    void OnOwnRank(const ServiceResult& result);
    void OnPage(const ServiceResult& result, std::int32_t board);
    // Destroys every row under `content` and forgets them.
    void ClearRows();
    // Reads one row of a page into a new RankingItem; false (and logged) when it cannot be read.
    bool AddRow(const nlohmann::json& row, std::int32_t board);

    AnswerGuard answers_;
};
