/*
 * Shows one page of a ranking board and the player's own place on it. GetRanking switches the tab,
 * lets GetMyRank fill the player's panel, and asks for the page; the answers arrive in OnOwnRank
 * and OnPage, which rebuilds the list with ClearRows and AddRow. currentRanking and page are the
 * shared state: the page buttons move page and call GetRanking again, and OnPage takes a step back
 * when the page turns out empty. raking_List holds the rows shown, and its size places the next
 * one.
 */
#include "server/RankingManager.h"

#include <algorithm>
#include <limits>
#include <optional>

#include <glm/glm.hpp>

#include "core/ExpDB.h"
#include "core/GameConfig.h"
#include "core/GameStores.h"
#include "core/NumberFormat.h"
#include "core/StoreKeys.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "server/GameServerClient.h"
#include "server/RankingItem.h"
#include "server/ServerManager.h"
#include "server/ServiceResult.h"
#include "ui/GameSystem.h"
#include "ui/ScreenRefs.h"
#include "ui/WarningManager.h"

namespace {

using screen::SetShown;
using screen::SetText;
using Json = nlohmann::json;

// How a board reads: the progress key of the player's own value, the panel's title for it, and
// the text around a number.
struct Board {
    const char* ownKey;
    std::string_view title;
    std::string_view prefix;
    std::string_view suffix;
};

// Indexed by the board number, so the entries must stay in RankingType order. In the second one
// the value 3 reads "제 3구역".
constexpr std::array<Board, RankingManager::kBoardCount> kBoards = {{
    {StoreKey::Level, "레벨", "Lv.", ""},
    {StoreKey::BestStage, "클리어 구역", "제 ", "구역"},
    {StoreKey::BestUnknownStage, "클리어 미확인 구역", "미확인 제 ", "구역"},
    {StoreKey::TextbookCount, "보유 개수", "", "권"},
    {StoreKey::BestBaseDefense, "웨이브", "", " 웨이브"},
}};

// Goes into a made-up no-connection answer, so a missing client takes the same path as a failed
// request.
constexpr const char* kNoClient = "no game-backend client";

// Must hold before kBoards or taps is indexed, as neither access checks the number itself.
bool IsBoard(std::int32_t rankingType) {
    return rankingType >= 0 && static_cast<std::size_t>(rankingType) < RankingManager::kBoardCount;
}

const Board& BoardOf(std::int32_t rankingType) { return kBoards[static_cast<std::size_t>(rankingType)]; }

// The configured id of a board, in RankingType order.
const std::string& BoardId(std::int32_t rankingType) {
    const RankingBoardIds& ids = GameConfig::Get().boards;
    switch (static_cast<RankingManager::RankingType>(rankingType)) {
        case RankingManager::RankingType::레벨: return ids.level;
        case RankingManager::RankingType::구역: return ids.area;
        case RankingManager::RankingType::미확인구역: return ids.unknownArea;
        case RankingManager::RankingType::교본: return ids.textbooks;
        case RankingManager::RankingType::기지방어전: break;
    }
    // The last board leaves the switch by its break, and so would a number outside the enum, so
    // each path returns an id.
    return ids.baseDefence;
}

// The member `name` of a JSON object, or nullptr.
const Json* Field(const Json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(name);
    // Points into the given object, so it is good only as long as that object lives.
    return it == object.end() ? nullptr : &*it;
}

std::string Describe(const ServiceResult& result) {
    return "status \"" + result.status() + "\" " + result.error();
}

}  // namespace

RankingManager& RankingManager::instance() { return engine::Scene::Current().Instance<RankingManager>(); }

std::string RankingManager::ValueText(std::int32_t rankingType, std::int32_t value) {
    const std::string number = NumberFormat::Integer(value);
    // An unknown board still shows its number, just without the text around it.
    if (!IsBoard(rankingType)) return number;
    const Board& board = BoardOf(rankingType);
    return std::string(board.prefix) + number + std::string(board.suffix);
}

// The level is the index of the first threshold above the score. With thresholds 100 and 300, a
// score of 99 gives 0, 100 gives 1 and 300 gives 2. The table must rise from entry to entry, and
// an empty one gives 0.
std::int32_t RankingManager::LevelForScore(std::int64_t score) {
    const std::vector<std::int64_t>& thresholds = ExpDB::instance().expList;
    for (std::size_t i = 0; i < thresholds.size(); ++i) {
        if (thresholds[i] > score) return static_cast<std::int32_t>(i);
    }
    // A total past the last threshold has reached the top of the table.
    return static_cast<std::int32_t>(thresholds.size());
}

void RankingManager::GetRanking(std::int32_t rankingType) {
    if (!IsBoard(rankingType)) {
        engine::Log::Warning("ranking board " + NumberFormat::Integer(rankingType) + " does not exist");
        return;
    }
    // Hiding comes before showing because the page buttons call this with the same board: in the
    // other order its tab would end up hidden. The test covers a currentRanking that names no
    // board.
    if (IsBoard(currentRanking)) SetShown(taps[static_cast<std::size_t>(currentRanking)], false);
    currentRanking = rankingType;
    SetShown(taps[static_cast<std::size_t>(currentRanking)], true);

    // Reads currentRanking, so it has to come after the switch above.
    GetMyRank();

    // The rows are read as the board they were asked from, even if the player has moved on to
    // another tab before the answer arrives.
    const std::int32_t board = currentRanking;
    if (client == nullptr) {
        OnPage(ServiceResult::NoConnection(kNoClient), board);
        return;
    }
    // The offset counts rows, not pages: page 2 starts at row 2 * kPageSize.
    client->ReadRankingPage(BoardId(board), kPageSize, page * kPageSize,
                            answers_.Bind([this, board](const ServiceResult& result) { OnPage(result, board); }));
}

void RankingManager::GetMyRank() {
    GameSystem::instance().ButtonSound();
    if (!IsBoard(currentRanking)) {
        engine::Log::Warning("ranking board " + NumberFormat::Integer(currentRanking) + " does not exist");
        return;
    }
    const KeyValueStore& progress = GameStores::progress();
    const Board& board = BoardOf(currentRanking);
    SetText(t_Nickname, progress.GetString(StoreKey::Nickname));
    SetText(t_ValueTitle, board.title);
    // The player's own value comes from the local progress and shows at once; only the place waits
    // for the service.
    SetText(t_Value, ValueText(currentRanking, progress.GetInt(board.ownKey)));

    if (client == nullptr) {
        OnOwnRank(ServiceResult::NoConnection(kNoClient));
        return;
    }
    client->ReadOwnRank(BoardId(currentRanking),
                        answers_.Bind([this](const ServiceResult& result) { OnOwnRank(result); }));
}

void RankingManager::PrevButton() {
    GameSystem::instance().ButtonSound();
    // Moved first because GetRanking reads page for its request. Before the first page it is put
    // back to 0, and the player gets a warning instead of a request.
    --page;
    if (page >= 0) {
        GetRanking(currentRanking);
        return;
    }
    page = 0;
    WarningManager::instance().Warning(std::string(kFirstPage));
}

void RankingManager::NextButton() {
    GameSystem::instance().ButtonSound();
    ++page;
    // Pages run from 0 to kPageCount - 1. The board may be filled less far than that, which shows
    // only when OnPage receives an empty page.
    if (page < kPageCount) {
        GetRanking(currentRanking);
        return;
    }
    page = kPageCount - 1;
    WarningManager::instance().Warning(std::string(kLastPage));
}

void RankingManager::OnOwnRank(const ServiceResult& result) {
    if (!result.succeeded()) {
        engine::Log::Warning("own ranking place could not be read: " + Describe(result));
        // Replaces the place of the board shown before, which would otherwise stay beside the new
        // board's title.
        SetText(t_Rank, kNoRank);
        ServerManager::instance().ErrorCodeCheck(result.status());
        return;
    }
    // An answer that went through without a row: the player has no place on this board yet.
    std::optional<std::string> rank;
    const Json* rows = Field(result.json(), "rows");
    if (rows != nullptr && rows->is_array() && !rows->empty()) {
        if (const Json* field = Field(rows->front(), "rank")) rank = ServiceResult::RowText(*field);
    }
    // A place that cannot be read looks the same as having none.
    SetText(t_Rank, rank ? *rank : std::string(kNoRank));
}

void RankingManager::OnPage(const ServiceResult& result, std::int32_t board) {
    // Returns before ClearRows, so a failed request leaves the rows on screen as they were.
    if (!result.succeeded()) {
        engine::Log::Warning("ranking page could not be read: " + Describe(result));
        ServerManager::instance().ErrorCodeCheck(result.status());
        return;
    }
    const Json* rows = Field(result.json(), "rows");
    if (rows == nullptr || !rows->is_array()) {
        engine::Log::Warning("ranking page answer has no \"rows\"; the list is kept");
        return;
    }
    if (rows->empty()) {
        if (page > 0) {
            // Past the last filled page: stay on the one before, whose rows are still shown.
            --page;
            WarningManager::instance().Warning(std::string(kLastPage));
        } else {
            // Empty from the very first page: the board has no entries, so the rows of the board
            // shown before must go.
            ClearRows();
        }
        return;
    }
    // Only now is there something to put in their place, so the old rows are cleared this late.
    ClearRows();
    for (const Json& row : *rows) {
        // The first row that cannot be added ends the page; the rows before it stay.
        if (!AddRow(row, board)) break;
    }
}

void RankingManager::ClearRows() {
    // Emptied before the objects go, so it keeps no pointers to destroyed rows, and the next
    // AddRow starts again at the top.
    raking_List.clear();
    if (content == nullptr) return;
    // A copy of the list, so destroying rows cannot disturb the loop.
    const std::vector<engine::Transform*> rows = content->transform().children();
    for (engine::Transform* row : rows) {
        // The template may sit among the rows and must survive, since AddRow clones each row from
        // it.
        if (&row->gameObject() != rankItem) scene().Destroy(row->gameObject());
    }
}

bool RankingManager::AddRow(const Json& row, std::int32_t board) {
    const Json* nickname = Field(row, "nickname");
    const Json* rankField = Field(row, "rank");
    const Json* scoreField = Field(row, "score");
    // Fields are read and checked before anything is created, so a refused row leaves no
    // half-filled object behind.
    const std::optional<std::int32_t> rank = rankField != nullptr ? ServiceResult::RowInt(*rankField) : std::nullopt;
    // Every board's scores are read as 64-bit numbers: the level board's are experience totals,
    // the others' 32-bit values. A score past 32 bits on those (a service that let one through)
    // is held at the end of the range, so one such row cannot end the page for everyone.
    std::optional<std::int32_t> value;
    const std::optional<std::int64_t> score =
        scoreField != nullptr ? ServiceResult::RowLong(*scoreField) : std::optional<std::int64_t>();
    if (score) {
        if (board == static_cast<std::int32_t>(RankingType::레벨)) {
            // The level board ranks experience, and the row shows the level that total amounts to.
            value = LevelForScore(*score);
        } else {
            // A score of 3000000000 becomes 2147483647; a plain cast would have turned it
            // negative.
            value = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(*score, std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max()));
            if (*value != *score) engine::Log::Warning("ranking score " + std::to_string(*score) + " is past 32 bits");
        }
    }
    if (nickname == nullptr || !nickname->is_string() || !rank || !value) {
        engine::Log::Warning("ranking row " + NumberFormat::Integer(static_cast<std::int64_t>(raking_List.size())) +
                             " cannot be read (nickname, rank or score); the page ends before it");
        return false;
    }
    if (rankItem == nullptr) {
        engine::Log::Error("the ranking screen has no row template");
        return false;
    }

    engine::GameObject& object =
        scene().Instantiate(*rankItem, rankItem->transform().position(), rankItem->transform().rotation(), content);
    auto* item = object.GetComponent<RankingItem>();
    if (item == nullptr) {
        engine::Log::Error("the ranking row template has no RankingItem");
        // The clone is already in the scene, so it has to be removed by hand.
        scene().Destroy(object);
        return false;
    }
    // The list has no layout of its own: each row sits one pitch below the one before it.
    if (auto* rect = object.GetComponent<engine::RectTransform>()) {
        // The size is that of the list before this row joins it: the first row moves by 0, the
        // third by two pitches.
        const float offset = kRowPitch * static_cast<float>(raking_List.size());
        rect->SetAnchoredPosition(rect->anchoredPosition() - glm::vec2(0.0f, offset));
    }
    item->nickname = nickname->get<std::string>();
    item->rankingType = board;
    item->rank = *rank;
    item->value = *value;
    // The labels do not follow the fields by themselves, so this comes after all four are set.
    item->Refresh();
    object.SetActive(true);
    // Added last, because the size gives this row's offset above and the row number in the
    // warning.
    raking_List.push_back(item);
    return true;
}
