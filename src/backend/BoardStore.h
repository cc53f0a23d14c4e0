#pragma once
// The boards table: which column of "character" each board ranks, and the scores it takes. It is
// replaced as a whole from the configuration file when the service starts, and read on every
// ranking request. Writes run inside the caller's transaction.

#include "backend/BoardConfig.h"

#include <optional>
#include <string>
#include <vector>

namespace backend {

class Database;

class BoardStore {
public:
    explicit BoardStore(Database& db);

    void ReplaceAll(const std::vector<Board>& boards);
    std::vector<Board> All();
    std::optional<std::string> ColumnOf(const std::string& boardId);

private:
    Database& db_;
};

}  // namespace backend
