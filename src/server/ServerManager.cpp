/*
 * Moves the listed keys between the progress store and the account's cloud row. A save runs from
 * DataSave through CollectValues and SendSave to OnSaveAnswer; a conflicting insert goes once
 * through SaveIntoExistingRow, and FinishSave closes the attempt. The store's RowIndate value
 * links these steps: empty means insert, filled means update, and saving and loading both refresh
 * it. The guards are computed from stamps in the same store, so a stamp has to be written before
 * its guard is recomputed. Awake must have built `key` before a loaded row is applied, since
 * columns are matched through it.
 */
#include "server/ServerManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <exception>
#include <optional>
#include <string>

#include "core/GameStores.h"
#include "core/StoreKeys.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "ui/GameSystem.h"
#include "ui/ScreenRefs.h"
#include "ui/WarningManager.h"

namespace {

constexpr const char* kLoginScene = "LoginScene";
constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

// The phone's local clock as calendar fields.
LocalDateTime LocalNow() {
    // The device's local time is repackaged as sys_seconds only to reuse the calendar breakdown,
    // so the value is local wall time and not a UTC instant. Flooring drops fractions: 12:00:00.9
    // reads as 12:00:00.
    const auto now = engine::Runtime::Get().device().LocalNow();
    return NumberFormat::FromSysSeconds(
        std::chrono::sys_seconds(std::chrono::floor<std::chrono::seconds>(now.time_since_epoch())));
}

void Toast(std::string_view text) { WarningManager::instance().Warning(std::string(text)); }

// Toward zero; a value past the 64-bit range is held at its end, and NaN reads 0.
std::int64_t TruncatedToLong(double number) {
    // 2^63 is exact as a double, while the largest int64 is not and would round up to it. The
    // upper test is therefore >=, and the lower one a strict < because -2^63 itself still fits.
    // Casting a value outside the range, or NaN, would be undefined behaviour.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (std::isnan(number)) return 0;
    if (number >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
    if (number < -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(number);
}

// Item 0 of the answer's "rows", or nullptr when the account has no row.
const nlohmann::json* FirstRow(const ServiceResult& result) {
    // The returned pointer leads into the answer's own body, so use it only while `result` is
    // alive.
    const nlohmann::json& body = result.json();
    if (!body.is_object()) return nullptr;
    const auto rows = body.find("rows");
    if (rows == body.end() || !rows->is_array() || rows->empty()) return nullptr;
    return &rows->front();
}

bool IsDropped(const std::string& column) {
    return std::ranges::find(ServerManager::kDroppedColumns, column) != std::ranges::end(ServerManager::kDroppedColumns);
}

}  // namespace

ServerManager& ServerManager::instance() { return engine::Scene::Current().Instance<ServerManager>(); }

void ServerManager::Awake() {
    // Emptied first so that a repeated Awake leaves no stale index behind. `saveElements` must be
    // filled by now, and emplace keeps the first index when two entries share a saveKey.
    key.clear();
    for (std::size_t i = 0; i < saveElements.size(); ++i) {
        key.emplace(saveElements[i].saveKey, static_cast<int>(i));
    }
    CloudDataCheck();
    TimeInit();
    LoadTimeInit();
}

LocalDateTime ServerManager::GuardMoment(const char* storeKey) const {
    // The default of one day ago puts the guard in the past: with no stamp at noon, it ends at
    // 12:05 yesterday and the action is allowed. A stamp of 12:00:00 today gives 12:05:00, so
    // 12:04:59 is refused and 12:05:00 passes the callers' strict comparison.
    LocalDateTime last = NumberFormat::AddSeconds(LocalNow(), -kSecondsPerDay);
    const KeyValueStore& progress = GameStores::progress();
    if (progress.HasKey(storeKey)) {
        const std::string stamp = progress.GetString(storeKey);
        if (std::optional<LocalDateTime> stored = NumberFormat::ParseDateTime(stamp)) {
            last = *stored;
        } else {
            // A stamp the game cannot read must not lock the player out: the guard opens.
            engine::Log::Warning(std::string(storeKey) + " holds an unreadable time; the five-minute guard is open");
        }
    }
    return NumberFormat::AddSeconds(last, kGuardSeconds);
}

void ServerManager::TimeInit() { lock_Clear_Time = GuardMoment(StoreKey::SaveTime); }

void ServerManager::LoadTimeInit() { load_lock_Clear_Time = GuardMoment(StoreKey::LoadTime); }

// Save ----------------------------------------------------------------------------------------

RowValues ServerManager::CollectValues(std::vector<RankingValue>& ranking) const {
    const KeyValueStore& progress = GameStores::progress();
    RowValues values;
    for (const SaveElement& element : saveElements) {
        // A key the store lacks is left out of the request instead of being sent as 0 or empty
        // text.
        if (!progress.HasKey(element.saveKey)) continue;
        if (element.isRankingData) {
            switch (element.type) {
                case Data_Type::Int: ranking.push_back({element.saveKey, progress.GetInt(element.saveKey)}); break;
                case Data_Type::Long: ranking.push_back({element.saveKey, progress.GetLong(element.saveKey)}); break;
                case Data_Type::Double:
                    // Boards take whole numbers, so a score of 12.9 is sent as 12.
                    ranking.push_back({element.saveKey, TruncatedToLong(progress.GetDouble(element.saveKey))});
                    break;
                case Data_Type::String: break;  // a board ranks numbers only
            }
            // Keeps the ranking entry out of `values`; it travels in `ranking` alone.
            continue;
        }
        switch (element.type) {
            case Data_Type::Int: values[element.saveKey] = progress.GetInt(element.saveKey); break;
            case Data_Type::String: values[element.saveKey] = progress.GetString(element.saveKey); break;
            case Data_Type::Long: values[element.saveKey] = progress.GetLong(element.saveKey); break;
            case Data_Type::Double:
                // Doubles travel as text, which is why RestoreColumn accepts a text column for a
                // Double entry.
                values[element.saveKey] = NumberFormat::General(progress.GetDouble(element.saveKey));
                break;
        }
    }
    return values;
}

void ServerManager::DataSave(bool timeChekSkip) {
    if (!timeChekSkip) {
        GameSystem::instance().ButtonSound();
        if (LocalNow() < lock_Clear_Time) {
            Toast(kSaveTooSoon);
            return;
        }
    }
    // From here each way out must hide the overlay again: the catch block does it for an
    // exception, FinishSave for an answer.
    screen::SetShown(loading, true);
    try {
        if (client == nullptr) throw std::runtime_error("no game-backend client");
        std::vector<RankingValue> ranking;
        const RowValues values = CollectValues(ranking);
        SendSave(values, ranking, false);
    } catch (const std::exception& error) {
        engine::Log::Error(std::string("예외 발생 : ") + error.what());
        Toast(kSaveFailed);
        screen::SetShown(loading, false);
    }
}

void ServerManager::SendSave(const RowValues& values, const std::vector<RankingValue>& ranking, bool learnedRow) {
    const std::string rowInDate = GameStores::progress().GetString(StoreKey::RowIndate);
    const bool inserting = rowInDate.empty();
    // The lambda holds its own copies of `values` and `ranking`, because the caller's are locals
    // of DataSave and a conflict needs them again for the second attempt. `inserting` is captured
    // as it was when sent, since RowIndate may change before the answer is handled.
    client->SaveOwnRow(kTable, rowInDate, values, ranking,
                       answers_.Bind([this, inserting, values, ranking, learnedRow](const ServiceResult& result) {
                           OnSaveAnswer(result, inserting, values, ranking, learnedRow);
                       }));
}

void ServerManager::OnSaveAnswer(const ServiceResult& result, bool inserted, const RowValues& values,
                                 const std::vector<RankingValue>& ranking, bool learnedRow) {
    // Only a first insert may turn into an update. `learnedRow` is true on the second attempt, so
    // another conflict ends in FinishSave and the two methods cannot call each other without end.
    if (inserted && !learnedRow && result.status() == ServiceResult::kStatusConflict) {
        SaveIntoExistingRow(values, ranking);
        return;
    }
    FinishSave(result);
}

void ServerManager::SaveIntoExistingRow(const RowValues& values, const std::vector<RankingValue>& ranking) {
    engine::Log::Info("the account already has its cloud row; this save updates it");
    client->ReadOwnRows(kTable, answers_.Bind([this, values, ranking](const ServiceResult& result) {
        const nlohmann::json* row = result.succeeded() ? FirstRow(result) : nullptr;
        // The contains test has to come first: operator[] on a const JSON object is undefined for
        // a missing key.
        const nlohmann::json* inDate = row != nullptr && row->is_object() && row->contains(kRowIdColumn)
                                           ? &(*row)[std::string(kRowIdColumn)]
                                           : nullptr;
        const std::optional<std::string> rowId =
            inDate != nullptr ? ServiceResult::RowText(*inDate) : std::optional<std::string>();
        // A failed read is passed on with its own status, so an unauthorized answer still reaches
        // the token branch of FinishSave. A read that succeeded without a usable id becomes a
        // "404" failure and ends in the plain failure toast.
        if (!rowId || rowId->empty()) {
            FinishSave(result.succeeded() ? ServiceResult::Failure("404", "the account's row could not be read")
                                          : result);
            return;
        }
        // Must be stored before SendSave, which reads the id from the store and would otherwise
        // insert again.
        GameStores::progress().SetString(StoreKey::RowIndate, *rowId);
        SendSave(values, ranking, true);
    }));
}

void ServerManager::FinishSave(const ServiceResult& result) {
    KeyValueStore& progress = GameStores::progress();
    if (result.succeeded()) {
        // value() throws on JSON that is not an object, so such a body is replaced by null and
        // falls into the missing-id branch.
        const nlohmann::json inDate =
            result.json().is_object() ? result.json().value("inDate", nlohmann::json()) : nlohmann::json();
        if (inDate.is_string() && !inDate.get<std::string>().empty()) {
            progress.SetString(StoreKey::RowIndate, inDate.get<std::string>());
        } else {
            // Without the row's id the next save would insert again and be refused.
            engine::Log::Error("the cloud row's answer has no inDate");
        }
        Toast(kSaved);
        // TimeInit reads this stamp back from the store, so it must come after the write. Failed
        // saves write no stamp and leave the guard as it was.
        progress.SetString(StoreKey::SaveTime, NumberFormat::FormatDateTime(LocalNow()));
        progress.Save();
        TimeInit();
    } else if (result.status() == ServiceResult::kStatusUnauthorized) {
        // Evaluated left to right, so renewal is tried only when the token is not alive. If either
        // call succeeds the player is told to try again, as this save is not repeated; if both
        // fail the game is paused and the sign-in alert shown.
        if (client->TokenAlive().succeeded() || client->RenewToken().succeeded()) {
            Toast(kSaveFailed);
        } else {
            engine::Runtime::Get().time().SetTimeScale(0.0f);
            screen::SetShown(overlapLoginAlert, true);
        }
    } else {
        Toast(kSaveFailed);
    }
    screen::SetShown(loading, false);
}

// Load ----------------------------------------------------------------------------------------

void ServerManager::DataLoad() {
    GameSystem::instance().ButtonSound();
    if (LocalNow() < load_lock_Clear_Time) {
        Toast(kLoadTooSoon);
        return;
    }
    if (client == nullptr) {
        Toast(kLoadFailed);
        return;
    }
    client->ReadOwnRows(kTable, answers_.Bind([this](const ServiceResult& result) { OnLoadAnswer(result); }));
}

void ServerManager::OnLoadAnswer(const ServiceResult& result) {
    // Shown only once the answer is here, so each return below has to hide it.
    screen::SetShown(load_loading, true);
    if (!result.succeeded()) {
        Toast(kLoadFailed);
        screen::SetShown(load_loading, false);
        return;
    }
    const nlohmann::json* row = FirstRow(result);
    if (row == nullptr || !row->is_object()) {
        // Nothing was ever saved for this account: the store stays as it is.
        Toast(kNothingToLoad);
        screen::SetShown(load_loading, false);
        return;
    }
    for (const auto& [column, value] : row->items()) {
        if (IsDropped(column)) continue;
        RestoreColumn(column, value);
    }
    KeyValueStore& progress = GameStores::progress();
    // Written after the loop so that no restored column can replace it. Failed and empty loads
    // return earlier and do not start the guard.
    progress.SetString(StoreKey::LoadTime, NumberFormat::FormatDateTime(LocalNow()));
    progress.Save();
    screen::SetShown(load_loading, false);
    engine::Runtime::Get().LoadScene(kLoginScene);
}

void ServerManager::RestoreColumn(const std::string& column, const nlohmann::json& value) {
    KeyValueStore& progress = GameStores::progress();
    const ServiceResult::RowTag tag = ServiceResult::TagOf(value);
    // The row's id is kept under RowIndate and not looked up in the list, so the next save updates
    // this row.
    if (tag == ServiceResult::RowTag::S && column == kRowIdColumn) {
        progress.SetString(StoreKey::RowIndate, *ServiceResult::RowText(value));
        return;
    }
    // The list decides what may be written: a column without an entry is ignored. Ranking entries
    // are in `key` too, so their columns are restored when the row carries them.
    const auto found = key.find(column);
    if (found == key.end() || tag == ServiceResult::RowTag::None) return;
    const SaveElement& element = saveElements[static_cast<std::size_t>(found->second)];
    // Text fits only Double and String entries; for an Int or Long entry it is ignored and the
    // stored value stays.
    if (tag == ServiceResult::RowTag::S) {
        if (element.type == Data_Type::Double) {
            if (auto number = ServiceResult::RowDouble(value)) progress.SetDouble(element.saveKey, *number);
        } else if (element.type == Data_Type::String) {
            progress.SetString(element.saveKey, *ServiceResult::RowText(value));
        }
        return;
    }
    // Here the column is not text. A number that cannot be read as the entry's type leaves the
    // stored value untouched.
    switch (element.type) {
        case Data_Type::Double:
            if (auto number = ServiceResult::RowDouble(value)) progress.SetDouble(element.saveKey, *number);
            break;
        case Data_Type::Long:
            if (auto number = ServiceResult::RowLong(value)) progress.SetLong(element.saveKey, *number);
            break;
        case Data_Type::Int:
            if (auto number = ServiceResult::RowInt(value)) progress.SetInt(element.saveKey, *number);
            break;
        case Data_Type::String: break;
    }
}

// First start and tokens ----------------------------------------------------------------------

void ServerManager::CloudDataCheck() {
    KeyValueStore& progress = GameStores::progress();
    if (progress.HasKey(StoreKey::LoginCount)) return;
    // Returns without setting LoginCount, so the check runs again at the next Awake.
    if (client == nullptr) return;
    client->ReadOwnRows(kTable, answers_.Bind([this](const ServiceResult& result) {
        if (result.succeeded()) {
            if (FirstRow(result) != nullptr) {
                engine::Log::Info("클라우드 데이터 있음");
                screen::SetShown(LoadAdvice, true);
            } else {
                engine::Log::Info("클라우드 데이터 없음");
            }
        }
        // Set when the answer is handled, not when the request is sent, so a request that never
        // gets an answer leaves the check open.
        GameStores::progress().SetInt(StoreKey::LoginCount, 1);
    }));
}

void ServerManager::ErrorCodeCheck(const std::string& _errorCode) {
    if (client == nullptr || _errorCode != ServiceResult::kStatusUnauthorized) return;
    // A live token is kept, since an unauthorized status alone does not lead to a renewal.
    if (!client->TokenAlive().succeeded()) client->RenewToken();
}
