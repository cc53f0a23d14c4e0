#include "core/StoreFile.h"

#include "engine/Log.h"

#include <sqlite3.h>

#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <ctime>
#include <limits>
#include <system_error>

namespace {

// Marks the file as a store of this game ("OPST"), so a foreign SQLite file is never read as one.
constexpr std::int32_t kApplicationId = 0x4F505354;
// Layout of the entries table; a file of another version is not ours to read.
constexpr std::int32_t kSchemaVersion = 1;
// milliseconds to wait for a lock held by another process before giving up on the file
constexpr int kBusyTimeoutMs = 200;
// highest numeric suffix tried when the name for a damaged file is already taken
constexpr int kMaxAsideSuffix = 999;
// Files SQLite keeps beside the store file; they travel with it when it is moved aside.
constexpr std::array<const char*, 3> kCompanionSuffixes = {"-wal", "-shm", "-journal"};

const char* const kDamagedNotice = "저장 데이터가 손상되어 새로 시작합니다. 이전 파일은 보관되었습니다: ";
const char* const kMemoryOnlyNotice = "저장 파일을 사용할 수 없어 이번 진행 상황은 저장되지 않습니다.";

const char* const kCreateTable =
    "CREATE TABLE entries ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL CHECK (type BETWEEN 0 AND 3),"
    " value ANY NOT NULL"
    ") STRICT, WITHOUT ROWID";
const char* const kPutSql =
    "INSERT INTO entries (key, type, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
const char* const kEraseSql = "DELETE FROM entries WHERE key = ?1";
const char* const kSelectSql = "SELECT key, type, value FROM entries";

// seconds between attempts to open a file for writing again after it could not be written
constexpr std::chrono::seconds kReopenInterval{10};


// A file name as a SQLite URI path: every byte but the unreserved ones and '/' is escaped.
std::string UriPath(const std::filesystem::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : std::filesystem::absolute(path).string()) {
        if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xf];
        }
    }
    return uri + "?immutable=1";
}

bool PathTaken(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
    // Any other failure to look counts as taken: a name that cannot be checked is never used.
    return status.type() != std::filesystem::file_type::not_found;
}

std::string TimeStamp(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return std::string(text, length);
}

std::string_view ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const int bytes = sqlite3_column_bytes(statement, column);
    return text == nullptr ? std::string_view() : std::string_view(text, static_cast<std::size_t>(bytes));
}

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // An empty view may carry no pointer, which SQLite would bind as NULL instead of "".
    return sqlite3_bind_text64(statement, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

}  // namespace

// Only SQLite's own verdict on the contents makes a file damaged. A lock held elsewhere or a lack
// of memory says nothing about the file and leaves it alone; a full disk, a read-only file or
// folder and an I/O error say that it cannot be written now, and it is kept for a later write.
StoreFile::Attempt::Kind StoreFile::KindOf(int rc) {
    switch (rc & 0xff) {
        case SQLITE_OK: return Attempt::Kind::Ok;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT: return Attempt::Kind::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM: return Attempt::Kind::Unavailable;
        default: return Attempt::Kind::Unwritable;
    }
}

void StoreFile::Finalize::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

StoreFile::StoreFile() = default;

StoreFile::StoreFile(std::filesystem::path path, Clock clock)
    : path_(std::move(path)),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })) {
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    if (ec) engine::Log::Error("cannot create the data folder " + path_.parent_path().string() + ": " + ec.message());
    const bool existed = PathTaken(path_);

    const Attempt first = OpenAndLoad(Access::ReadWrite);
    if (first.kind == Attempt::Kind::Ok) return;
    CloseConnection();
    if (first.kind == Attempt::Kind::Unwritable) {
        KeepUntilWritable(first.reason, existed);
        return;
    }
    if (first.kind == Attempt::Kind::Unavailable || !existed) {
        FallBackToMemory(first.reason);
        return;
    }

    const std::optional<std::filesystem::path> aside = MoveAside();
    if (!aside) {
        FallBackToMemory("damaged (" + first.reason + ") and could not be moved aside");
        return;
    }
    engine::Log::Error("store file " + path_.string() + " is damaged (" + first.reason + "); moved it to " +
                       aside->string() + " and started a fresh store");
    recoveryNotice_ = kDamagedNotice + aside->filename().string();

    const Attempt fresh = OpenAndLoad(Access::ReadWrite);
    if (fresh.kind == Attempt::Kind::Ok) return;
    CloseConnection();
    engine::Log::Error("cannot create a fresh store file " + path_.string() + " (" + fresh.reason +
                       "); keeping this store in memory only, nothing will be saved");
    *recoveryNotice_ += "\n";
    *recoveryNotice_ += kMemoryOnlyNotice;
}

StoreFile::~StoreFile() { CloseConnection(); }

StoreFile::Entries StoreFile::TakeLoadedEntries() { return std::exchange(loaded_, {}); }

StoreFile::Attempt StoreFile::OpenAndLoad(Access access) {
    loaded_.clear();
    int rc = SQLITE_OK;
    switch (access) {
        case Access::ReadWrite:
            rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            break;
        case Access::ReadOnly: rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr); break;
        case Access::Immutable:
            rc = sqlite3_open_v2(UriPath(path_).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
            break;
    }
    if (rc != SQLITE_OK) return Failure(rc, "cannot open");
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Until the file has passed its checks, closing it must not copy a log into it: a damaged file
    // is kept aside exactly as it was found.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    using Check = Attempt (StoreFile::*)();
    const std::vector<Check> steps =
        access == Access::ReadWrite
            ? std::vector<Check>{&StoreFile::CheckIntegrity, &StoreFile::CheckSchema, &StoreFile::SetDurability,
                                 &StoreFile::PrepareStatements, &StoreFile::LoadEntries}
            : std::vector<Check>{&StoreFile::CheckIntegrity, &StoreFile::CheckSchema, &StoreFile::LoadEntries};
    for (const Check step : steps) {
        Attempt attempt = (this->*step)();
        if (attempt.kind != Attempt::Kind::Ok) return attempt;
    }
    // A connection opened for writing on a file that turned out read-only writes nothing either.
    if (access == Access::ReadWrite && sqlite3_db_readonly(db_, "main") == 1) {
        return {Attempt::Kind::Unwritable, "the file is read-only"};
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {};
}

void StoreFile::KeepUntilWritable(std::string_view reason, bool existed) {
    std::error_code ec;
    if (!std::filesystem::is_directory(path_.has_parent_path() ? path_.parent_path() : ".", ec)) {
        FallBackToMemory(reason);
        return;
    }
    if (existed) {
        Attempt read = OpenAndLoad(Access::ReadOnly);
        CloseConnection();
        // A log beside the file may hold its last commits, which a read straight from the main
        // file would miss; without one the main file alone is the whole store.
        const std::filesystem::path log = path_.string() + "-wal";
        const bool logHoldsCommits = std::filesystem::file_size(log, ec) > 0 && !ec;
        if (read.kind != Attempt::Kind::Ok && !logHoldsCommits) {
            read = OpenAndLoad(Access::Immutable);
            CloseConnection();
        }
        if (read.kind != Attempt::Kind::Ok) {
            FallBackToMemory(std::string(reason) + "; reading it failed too: " + read.reason);
            return;
        }
    }
    engine::Log::Error("store file " + path_.string() + " cannot be written (" + std::string(reason) +
                       "); keeping it and playing on from memory until it can be saved again");
    recoveryNotice_ = kCannotWriteNotice;
    waitingToWrite_ = true;
    nextReopen_ = clock_() + kReopenInterval;
}

bool StoreFile::Reopen() {
    // A clock set back since the last attempt does not hold the next one off for the time it went back.
    const std::chrono::system_clock::time_point now = clock_();
    if (now < nextReopen_ && now >= nextReopen_ - kReopenInterval) return false;
    const Attempt attempt = OpenAndLoad(Access::ReadWrite);
    // The store's memory is the truth now; the file only needs to take the next batch.
    loaded_.clear();
    if (attempt.kind == Attempt::Kind::Ok) {
        engine::Log::Info("store file " + path_.string() + " can be written again");
        waitingToWrite_ = false;
        return true;
    }
    CloseConnection();
    engine::Log::Warning("store file " + path_.string() + " still cannot be written: " + attempt.reason);
    nextReopen_ = clock_() + kReopenInterval;
    return false;
}

StoreFile::Attempt StoreFile::Failure(int rc, std::string_view what) const {
    const char* message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return {KindOf(rc), std::string(what) + ": " + message};
}

StoreFile::Attempt StoreFile::CheckIntegrity() {
    std::string firstLine;
    const int rc = Run("PRAGMA integrity_check", [&](sqlite3_stmt* row) {
        if (firstLine.empty()) firstLine = ColumnText(row, 0);
    });
    if (rc != SQLITE_OK) return Failure(rc, "integrity check");
    if (firstLine != "ok") return {Attempt::Kind::Damaged, "integrity check: " + firstLine};
    return {};
}

StoreFile::Attempt StoreFile::CheckSchema() {
    std::int64_t applicationId = 0;
    std::int64_t version = 0;
    std::vector<std::string> objects;
    int rc = Run("PRAGMA application_id", [&](sqlite3_stmt* row) { applicationId = sqlite3_column_int64(row, 0); });
    if (rc == SQLITE_OK) {
        rc = Run("PRAGMA user_version", [&](sqlite3_stmt* row) { version = sqlite3_column_int64(row, 0); });
    }
    if (rc == SQLITE_OK) {
        rc = Run("SELECT type || ' ' || name FROM sqlite_schema",
                 [&](sqlite3_stmt* row) { objects.emplace_back(ColumnText(row, 0)); });
    }
    if (rc != SQLITE_OK) return Failure(rc, "reading the schema");

    // A new or empty file: nothing was ever committed to it. It takes the write-ahead log before
    // its first commit, so the schema costs one sync of the log instead of the rollback
    // journal's syncs and a switch of journal modes after them.
    if (applicationId == 0 && version == 0 && objects.empty()) {
        if (sqlite3_db_readonly(db_, "main") == 1) return {};
        const Attempt durability = SetDurability();
        return durability.kind == Attempt::Kind::Ok ? CreateSchema() : durability;
    }
    if (applicationId != kApplicationId || version != kSchemaVersion || objects.size() != 1 ||
        objects.front() != "table entries") {
        return {Attempt::Kind::Damaged, "unexpected schema (application id " + std::to_string(applicationId) +
                                            ", version " + std::to_string(version) + ", " +
                                            std::to_string(objects.size()) + " objects)"};
    }
    return {};
}

StoreFile::Attempt StoreFile::CreateSchema() {
    const std::string steps[] = {
        "BEGIN IMMEDIATE",
        kCreateTable,
        "PRAGMA application_id = " + std::to_string(kApplicationId),
        "PRAGMA user_version = " + std::to_string(kSchemaVersion),
        "COMMIT",
    };
    for (const std::string& sql : steps) {
        const int rc = Run(sql);
        if (rc != SQLITE_OK) {
            Attempt failure = Failure(rc, "creating the schema");
            if (sqlite3_get_autocommit(db_) == 0) Run("ROLLBACK");
            return failure;
        }
    }
    return {};
}

StoreFile::Attempt StoreFile::SetDurability() {
    int rc = Run("PRAGMA synchronous = FULL");
    if (rc != SQLITE_OK) return Failure(rc, "setting synchronous mode");
    std::string mode;
    rc = Run("PRAGMA journal_mode = WAL", [&](sqlite3_stmt* row) { mode = ColumnText(row, 0); });
    if (rc != SQLITE_OK) return Failure(rc, "setting the journal mode");
    if (mode != "wal") {
        // Still safe, only slower: a rollback journal with full syncs keeps every commit intact.
        engine::Log::Warning("store file " + path_.string() + " keeps the journal mode '" + mode +
                             "' instead of a write-ahead log");
    }
    return {};
}

StoreFile::Attempt StoreFile::PrepareStatements() {
    const std::pair<Statement*, const char*> statements[] = {
        {&begin_, "BEGIN IMMEDIATE"}, {&commit_, "COMMIT"}, {&rollback_, "ROLLBACK"},
        {&put_, kPutSql},             {&erase_, kEraseSql},
    };
    for (const auto& [statement, sql] : statements) {
        sqlite3_stmt* prepared = nullptr;
        const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
        statement->reset(prepared);
        if (rc != SQLITE_OK) return Failure(rc, "preparing statements");
    }
    return {};
}

StoreFile::Attempt StoreFile::LoadEntries() {
    std::string badKey;
    bool bad = false;
    const int rc = Run(kSelectSql, [&](sqlite3_stmt* row) {
        if (bad) return;
        const std::string_view key = ColumnText(row, 0);
        const int valueClass = sqlite3_column_type(row, 2);
        const std::int64_t number = sqlite3_column_int64(row, 2);
        bool fits = sqlite3_column_type(row, 0) == SQLITE_TEXT && sqlite3_column_type(row, 1) == SQLITE_INTEGER;
        if (fits) {
            switch (sqlite3_column_int64(row, 1)) {
                case static_cast<int>(StoreType::Int):
                    fits = valueClass == SQLITE_INTEGER && number >= std::numeric_limits<std::int32_t>::min() &&
                           number <= std::numeric_limits<std::int32_t>::max();
                    if (fits) loaded_.emplace_back(key, static_cast<std::int32_t>(number));
                    break;
                case static_cast<int>(StoreType::Long):
                    fits = valueClass == SQLITE_INTEGER;
                    if (fits) loaded_.emplace_back(key, number);
                    break;
                case static_cast<int>(StoreType::Double):
                    fits = valueClass == SQLITE_INTEGER;
                    if (fits) loaded_.emplace_back(key, std::bit_cast<double>(number));
                    break;
                case static_cast<int>(StoreType::String):
                    fits = valueClass == SQLITE_TEXT;
                    if (fits) loaded_.emplace_back(key, std::string(ColumnText(row, 2)));
                    break;
                default: fits = false;
            }
        }
        if (!fits) {
            bad = true;
            badKey = key;
        }
    });
    if (rc != SQLITE_OK) return Failure(rc, "reading the entries");
    if (bad) return {Attempt::Kind::Damaged, "entry '" + badKey + "' has an unexpected type or value"};
    return {};
}

int StoreFile::Run(const std::string& sql, const std::function<void(sqlite3_stmt*)>& onRow) {
    sqlite3_stmt* prepared = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size() + 1), &prepared, nullptr);
    const Statement statement(prepared);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        if (onRow) onRow(statement.get());
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool StoreFile::Step(sqlite3_stmt* statement, std::string_view what) {
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) {
        lastFailure_ = KindOf(rc);
        engine::Log::Error("saving " + path_.string() + " failed while " + std::string(what) + ": " +
                           sqlite3_errmsg(db_));
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE;
}

bool StoreFile::Begin() {
    if (db_ == nullptr && !(waitingToWrite_ && Reopen())) return false;
    return Step(begin_.get(), "starting the transaction");
}

bool StoreFile::Put(std::string_view key, const StoreValue& value) {
    sqlite3_stmt* statement = put_.get();
    BindText(statement, 1, key);
    sqlite3_bind_int(statement, 2, static_cast<int>(StoreTypeOf(value)));
    switch (StoreTypeOf(value)) {
        case StoreType::Int: sqlite3_bind_int64(statement, 3, std::get<std::int32_t>(value)); break;
        case StoreType::Long: sqlite3_bind_int64(statement, 3, std::get<std::int64_t>(value)); break;
        case StoreType::Double: sqlite3_bind_int64(statement, 3, std::bit_cast<std::int64_t>(std::get<double>(value))); break;
        case StoreType::String: BindText(statement, 3, std::get<std::string>(value)); break;
    }
    return Step(statement, "writing an entry");
}

bool StoreFile::Erase(std::string_view key) {
    BindText(erase_.get(), 1, key);
    return Step(erase_.get(), "deleting an entry");
}

bool StoreFile::Commit() { return Step(commit_.get(), "committing"); }

void StoreFile::Rollback() {
    if (db_ == nullptr) return;
    if (sqlite3_get_autocommit(db_) == 0) Step(rollback_.get(), "rolling back");
    // A file that cannot be written is let go and opened afresh later: a connection that found
    // the file read-only stays read-only, even once the file can be written again.
    if (lastFailure_ == Attempt::Kind::Unwritable) {
        CloseConnection();
        waitingToWrite_ = true;
        nextReopen_ = clock_() + kReopenInterval;
    }
    lastFailure_ = Attempt::Kind::Ok;
}

void StoreFile::CloseConnection() {
    for (Statement* statement : {&begin_, &commit_, &rollback_, &put_, &erase_}) statement->reset();
    // A failed open may still hand back a connection, which must be closed too.
    if (db_ != nullptr) sqlite3_close(db_);
    db_ = nullptr;
}

std::optional<std::filesystem::path> StoreFile::MoveAside() {
    const std::string base = path_.string() + ".damaged-" + TimeStamp(clock_());
    for (int suffix = 0; suffix <= kMaxAsideSuffix; ++suffix) {
        const std::string candidate = suffix == 0 ? base : base + "-" + std::to_string(suffix);
        bool taken = PathTaken(candidate);
        for (const char* companion : kCompanionSuffixes) taken = taken || PathTaken(candidate + companion);
        if (taken) continue;

        std::error_code ec;
        std::filesystem::rename(path_, candidate, ec);
        if (ec) {
            engine::Log::Error("cannot move " + path_.string() + " to " + candidate + ": " + ec.message());
            return std::nullopt;
        }
        for (const char* companion : kCompanionSuffixes) {
            const std::string from = path_.string() + companion;
            if (!PathTaken(from)) continue;
            std::filesystem::rename(from, candidate + companion, ec);
            if (ec) {
                engine::Log::Error("cannot move " + from + " to " + candidate + companion + ": " + ec.message());
                return std::nullopt;
            }
        }
        return candidate;
    }
    engine::Log::Error("no free name to keep the damaged file " + path_.string() + " aside");
    return std::nullopt;
}

void StoreFile::FallBackToMemory(std::string_view reason) {
    engine::Log::Error("cannot use the store file " + path_.string() + " (" + std::string(reason) +
                       "); keeping this store in memory only, nothing will be saved");
    recoveryNotice_ = kMemoryOnlyNotice;
}
