#pragma once
// The boards table: which column of "character" each board ranks, and the scores it takes. It is replaced as a whole from
// the configuration file when the service starts, and read on every ranking request. Writes run
// inside the caller's transaction.

#include "backend/BoardConfig.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace backend {

class SqliteDatabase;

class BoardStore {
public:
    explicit BoardStore(SqliteDatabase& db);

    void ReplaceAll(const std::vector<Board>& boards);
    std::vector<Board> All();
    std::optional<std::string> ColumnOf(const std::string& boardId);
    bool IsRanked(const std::string& column);
    // The scores every board ranking `column` takes (the narrowest range where several rank
    // it), or nothing when no board ranks it.
    std::optional<std::pair<int64_t, int64_t>> ScoreRangeOf(const std::string& column);

private:
    SqliteDatabase& db_;
};

}  // namespace backend
