#pragma once
// ServerManager copies the cloud-save list's keys of the progress store into the signed-in
// account's one row of the service table "character" and back: the cloud save and the cloud
// load, each allowed once per five minutes. A save also writes the ranking columns the boards
// rank, and a load ends by restarting the login scene so the game starts again from the loaded
// values. On the first start of an installation it asks whether the account already has a row
// and, when it has, advises loading it. A save travels as one request with its ranking columns;
// an installation that does not know the account's row yet learns it from the service, so the
// save updates that row. It also renews a lapsed sign-in token for the ranking screen. It neither decides which keys travel (the list is content) nor builds the screens it
// shows.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/NumberFormat.h"
#include "engine/Behaviour.h"
#include "server/AnswerGuard.h"
#include "server/GameServerClient.h"

namespace engine {
class GameObject;
}

// The value type of a key of the cloud-save list.
enum class Data_Type { Int = 0, String = 1, Long = 2, Double = 3 };

// One key of the cloud-save list.
struct SaveElement {
    std::string name;            // a label for whoever edits the list; the game does not read it
    Data_Type type = Data_Type::Int;
    bool isRankingData = false;  // written to its ranking column after each save, not in the row
    std::string saveKey;         // the progress-store key and the row's column name
};

class ServerManager : public engine::Behaviour {
public:
    static ServerManager& instance();

    static constexpr const char* kTable = "character";
    // Seconds between two saves, and between two loads.
    static constexpr int64_t kGuardSeconds = 300;
    // Columns of a loaded row that are not the game's, or that a load must not restore.
    static constexpr std::string_view kDroppedColumns[] = {"client_date", "updatedAt", "nickname", "BaseDefenseClear"};
    static constexpr std::string_view kRowIdColumn = "inDate";

    static constexpr std::string_view kSaveTooSoon = "클라우드 저장은 5분에 한 번만 가능합니다";
    static constexpr std::string_view kLoadTooSoon = "불러오기는 5분에 한 번만 가능합니다";
    static constexpr std::string_view kSaved = "데이터가 안전하게 저장되었습니다";
    static constexpr std::string_view kSaveFailed =
        "예기치 않은 오류로 데이터 업로드에 실패 했습니다. 잠시 후 다시 시도해주세요";
    static constexpr std::string_view kLoadFailed =
        "예기치 않은 오류로 데이터 불러오기에 실패 했습니다. 잠시 후 다시 시도해주세요";
    // A read that went through but found no saved row: nothing to load.
    static constexpr std::string_view kNothingToLoad = "저장된 클라우드 데이터가 없습니다";

    GameServerClient* client = nullptr;  // set by the scene; none refuses every request

    std::vector<SaveElement> saveElements;
    std::map<std::string, int, std::less<>> key;  // saveKey -> index in saveElements
    LocalDateTime lock_Clear_Time;                 // saving is refused before this moment
    LocalDateTime load_lock_Clear_Time;            // loading is refused before this moment

    engine::GameObject* LoadAdvice = nullptr;         // advises loading the account's cloud data
    engine::GameObject* loading = nullptr;            // overlay while saving
    engine::GameObject* load_loading = nullptr;       // overlay while a loaded row is applied
    engine::GameObject* overlapLoginAlert = nullptr;  // the sign-in is no longer valid

    // Builds `key`, then the first-start check and both guards.
    void Awake() override;

    // The cloud save; the save button passes false. True saves at once, with no click sound
    // and no five-minute guard.
    void DataSave(bool timeChekSkip);
    // The cloud load: on success the store holds the row's values and the login scene restarts.
    void DataLoad();
    // Once per installation: advises loading when the account already has a row.
    void CloudDataCheck();
    // After a failed request: a "401" whose token is no longer alive renews the token. The
    // failed request is not repeated.
    void ErrorCodeCheck(const std::string& _errorCode);
    void TimeInit();
    void LoadTimeInit();

private:
    // The listed keys present in the store as row columns; ranking entries go to `ranking`.
    RowValues CollectValues(std::vector<RankingValue>& ranking) const;
    // Sends the save: an update of the row named by "RowIndate", or an insert when it is empty.
    void SendSave(const RowValues& values, const std::vector<RankingValue>& ranking, bool learnedRow);
    void OnSaveAnswer(const ServiceResult& result, bool inserted, const RowValues& values,
                      const std::vector<RankingValue>& ranking, bool learnedRow);
    // The insert found the account's row already there (another installation saved it): reads
    // its id and saves into it.
    void SaveIntoExistingRow(const RowValues& values, const std::vector<RankingValue>& ranking);
    void FinishSave(const ServiceResult& result);
    void OnLoadAnswer(const ServiceResult& result);
    // Writes one loaded column back into the progress store, when the list allows it.
    void RestoreColumn(const std::string& column, const nlohmann::json& value);
    // The stored stamp under `storeKey` plus the guard, or a day ago plus the guard.
    LocalDateTime GuardMoment(const char* storeKey) const;

    AnswerGuard answers_;
};
