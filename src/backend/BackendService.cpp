/*
 * Carries out the service's requests on accounts, sessions, rows, rankings and versions, and turns
 * their outcomes into responses. A request is read and size-checked first; sign-up, sign-in and
 * renewal are then counted against rate limits, and the work runs in a database read or write. Row
 * operations come in two halves: a Prepare method checks the request outside the transaction and
 * returns a closure, which RunSignedIn or Batch calls inside one with the authenticated account.
 * Refusals travel as BackendRefusal exceptions through the transaction to Guarded, which makes
 * them answers. The constructor derives each ranked column's score range from the boards, and row
 * writes are checked against it.
 */
#include "backend/BackendService.h"

#include "backend/BackendRefusal.h"
#include "backend/BoardConfig.h"
#include "backend/CompactJsonWriter.h"
#include "backend/BackendSchema.h"
#include "backend/NicknameRules.h"
#include "backend/RequestReader.h"
#include "backend/RowText.h"
#include "backend/RowValueCodec.h"
#include "backend/SqliteDatabase.h"

#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace backend {
namespace {

constexpr size_t kMaxTableNameBytes = 64;       // bytes of a table name
constexpr size_t kMaxInDateBytes = 64;          // bytes of an "inDate"
constexpr size_t kMaxLabelBytes = 16;           // bytes of a platform label
constexpr size_t kMaxBoardIdBytes = 64;         // bytes of a board id read before its form is checked
constexpr size_t kMaxNicknameBytes = 256;       // bytes read before the nickname rules apply
constexpr size_t kMaxVersionTypeBytes = 8;      // bytes of a version's "type"
constexpr size_t kMaxVersionBytes = 4 * 5 + 3;  // four numbers of up to five digits and three dots
constexpr int64_t kThrottlesPerSweep = 256;     // counted attempts between two sweeps of ended buckets
constexpr int64_t kBatchesPerPrune = 64;        // applied batches between two prunings of old answers
constexpr int64_t kMsPerSecond = 1000;
constexpr size_t kMaxAddressBytes = 64;         // bytes of a forwarded client address taken as one

// A non-empty PostgreSQL address wins over the SQLite file, and needs the opener handed in with
// the options. The schema is applied before the handle is returned, so the stores that the
// constructor builds on it find their tables in the current layout.
std::unique_ptr<Database> OpenDatabase(const BackendOptions& options) {
    if (!options.postgresUrl.empty()) {
        if (!options.openPostgres) throw std::invalid_argument("this program cannot open a PostgreSQL database");
        auto db = options.openPostgres(options.postgresUrl);
        BackendSchema::Apply(*db, "the PostgreSQL database");
        return db;
    }
    auto db = std::make_unique<SqliteDatabase>(options.databaseFile);
    BackendSchema::Apply(*db, options.databaseFile.string());
    return db;
}

// Builds the exception without throwing it, so a caller writes `throw Refusal(...)` and the
// compiler sees that the path ends there.
BackendRefusal Refusal(int status, std::string error, std::string detail = {}) {
    return BackendRefusal(BackendResponse::Error(status, std::move(error), std::move(detail)));
}

bool IsVersionText(const std::string& text) {
    int numbers = 0;
    size_t digits = 0;
    for (const char c : text) {
        if (c == '.') {
            if (digits == 0) return false;
            ++numbers;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 5) {
            ++digits;
        } else {
            return false;
        }
    }
    return digits > 0 && numbers == 3;
}

// Compares against fixed ranges instead of calling isalnum, so the locale has no say. An empty
// text passes; the reader's minimum length of 1 is what keeps an empty "type" out.
bool IsAsciiAlphanumeric(const std::string& text) {
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

// A login id is printable ASCII without spaces, so it cannot hide look-alike characters.
bool IsLoginIdText(const std::string& text) {
    // The two comparisons also refuse bytes from 0x80 up whichever way the platform defines char:
    // signed, they are negative and so below the blank; unsigned, they lie above '~'.
    for (const char c : text) {
        if (c <= ' ' || c > '~') return false;
    }
    return true;
}

// An absent text becomes a JSON null, so the field stays in the answer and a client can tell
// "none" from a missing field.
nlohmann::json OptionalText(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

// Rank and score go out as decimal text under an "N" tag, for example {"N": "12"}, while the
// nickname is a plain string here. RowBody tags the nickname too, so the two shapes are not
// interchangeable.
nlohmann::json RankingRowBody(const RankingRow& row) {
    return {{"nickname", row.nickname},
            {"rank", {{"N", std::to_string(row.rank)}}},
            {"score", {{"N", std::to_string(row.score)}}}};
}

}  // namespace

// Members are initialized in the order of their declaration, whatever the order of this list.
// `options_` has to be declared before `db_`, because OpenDatabase reads the member after the
// parameter was moved from, and `db_` before the stores that take a reference to it.
BackendService::BackendService(BackendOptions options)
    : options_(std::move(options)),
      db_(OpenDatabase(options_)),
      hasher_(options_.passwordLimits,
              options_.hashingQueue != nullptr ? *options_.hashingQueue : HashingQueue::Shared()),
      accounts_(*db_),
      sessions_(*db_),
      rows_(*db_),
      rankings_(*db_),
      boards_(*db_),
      versions_(*db_),
      rateLimits_(*db_),
      idempotency_(*db_) {
    // Without a boards file the boards already in the database stay in force, so they are read in
    // either case.
    std::vector<Board> stored = db_->Read([&] { return boards_.All(); });
    if (!options_.boardsFile.empty()) {
        const std::vector<Board> boards = BoardConfig::Load(options_.boardsFile);
        // A start with the boards already as the file gives them (both in the order of their
        // ids) writes nothing, so it waits for no commit.
        if (stored != boards) {
            // Read back inside the same write, so the ranges below are built from the boards as
            // the database now holds them.
            stored = db_->Write([&] {
                boards_.ReplaceAll(boards);
                return boards_.All();
            });
        }
    }
    // Several boards may rank the same column, and one stored score has to suit them all, so the
    // column keeps the overlap of their ranges. With one board taking 0 to 1000 and another 10 to
    // 500, try_emplace stores 0 to 1000 first, and the second board narrows it to 10 to 500.
    for (const Board& board : stored) {
        const auto [entry, fresh] = rankedColumns_.try_emplace(board.column, board.minScore, board.maxScore);
        if (!fresh) {
            entry->second.first = std::max(entry->second.first, board.minScore);
            entry->second.second = std::min(entry->second.second, board.maxScore);
        }
    }
}

// Sets the address that Throttle counts attempts under. It is kept in a member until the next
// call, so it has to be set before the request it belongs to is run. An empty address switches the
// counting by address off.
void BackendService::SetClientAddress(std::string peer, std::string_view forwardedFor) {
    clientAddress_ = std::move(peer);
    const std::vector<std::string>& proxies = options_.trustedProxies;
    // The forwarded header counts only when the connection itself comes from a listed proxy,
    // compared as exact text. From other peers it is ignored, since a client could otherwise
    // choose its own rate-limit bucket.
    if (forwardedFor.empty() || std::find(proxies.begin(), proxies.end(), clientAddress_) == proxies.end()) return;
    // The proxy appends the address its connection came from; the entries before it are
    // whatever the client itself sent, so only the last one is believed.
    const size_t comma = forwardedFor.rfind(',');
    // With no comma the whole header is the one entry. From "a, b" the part after the last comma
    // is " b", which the loops below trim to "b".
    std::string_view last = comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1);
    while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
    while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
    // An empty or overlong entry is dropped and the peer's address stays, so the request is then
    // counted under the proxy. The length cap also bounds the bucket names built from it.
    if (!last.empty() && last.size() <= kMaxAddressBytes) clientAddress_ = std::string(last);
}

// A second verifier under the same label replaces the first. SignInWithPlatformToken calls through
// the pointer without testing it, so a null verifier must not be registered.
void BackendService::AddPlatformVerifier(const std::string& label, std::unique_ptr<PlatformTokenVerifier> verifier) {
    verifiers_[label] = std::move(verifier);
}

template <typename Work>
BackendResponse BackendService::Guarded(Work&& work) {
    // The work passed in returns once its own transaction is over, so the fold after it runs in a
    // transaction of its own. A refused or failed request leaves through a handler and skips the
    // fold.
    try {
        BackendResponse response = work();
        FoldRankingCountsWhenDue();
        return response;
    } catch (const BackendRefusal& refusal) {
        // A refusal carries its finished response, with status and body, so it is handed on
        // unchanged.
        return refusal.response();
    } catch (const PasswordHasher::Busy&) {
        // Turned away at once rather than holding a worker; the HTTP layer adds Retry-After.
        return BackendResponse::Error(503, "busy", "too many sign-ins at once; try again shortly");
    } catch (const std::exception&) {
        // The exception's text is left out of the answer, so details of the database or the
        // program do not reach the client.
        return BackendResponse::Error(500, "internal error");
    }
}

void BackendService::FoldRankingCountsWhenDue() {
    // Asked before a transaction is opened, so a request that leaves nothing due costs no extra
    // write.
    if (!rankings_.FoldDue()) return;
    // After the request's own transaction has committed, so its answer stands either way: a
    // fold that fails leaves the pending count rows as they are, still counted exactly, for the
    // next fold of any instance.
    // On PostgreSQL the fold is one statement that reads the latest commits: a fold on a snapshot
    // taken before the previous fold committed and gave up its lock lost to it, and ran again.
    const auto fold = [&] { rankings_.FoldCounts(); };
    try {
        // The two dialects differ only in how the same fold is committed: SQLite takes an ordinary
        // write of its own, PostgreSQL the shared one.
        if (db_->dialect() == Database::Dialect::Postgres) db_->WriteShared(fold);
        else db_->Write(fold);
    } catch (const std::exception&) {
    }
}

// Folds inside the commit of the request that made the counts due, which spares SQLite a second
// commit. It has to be called within a write transaction, as RunSignedIn and Batch do. On
// PostgreSQL it returns at once and the fold is left to Guarded.
void BackendService::FoldRankingCountsInSharedWrite() {
    if (db_->dialect() != Database::Dialect::Sqlite || !rankings_.FoldDue()) return;
    // The savepoint fences the fold off from the request's own changes: if the fold fails, only
    // its part is undone and the row writes before it still commit.
    db_->Execute("SAVEPOINT ranking_fold");
    try {
        rankings_.FoldCounts();
    } catch (const std::exception&) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so the RELEASE below is
        // needed on this path as well as on the successful one.
        db_->Execute("ROLLBACK TO ranking_fold");
    }
    db_->Execute("RELEASE ranking_fold");
}

// Resolves a token to its account or throws: 401 for an unknown or expired token, 403 with the
// stored reason for a blocked account. Callers run it inside the same transaction as the work it
// guards, so the account is checked and used in one view of the data.
AccountRecord BackendService::Authenticate(std::string_view token, int64_t now) {
    auto signedIn = sessions_.FindWithAccount(token);
    // A session whose account is gone is no session.
    if (!signedIn) throw Refusal(401, "invalid token");
    auto& [session, account] = *signedIn;
    // The expiry instant itself already counts as expired: a token with expiresAt 1000 works at
    // 999 and is refused at 1000.
    if (now >= session.expiresAt) throw Refusal(401, "token expired");
    if (account.blocked) throw Refusal(403, account.blockReason);
    // `account` is a reference into `signedIn`, not a local object, so the return would copy it
    // without the explicit move.
    return std::move(account);
}

// The account half of Authenticate, for a session already looked up. It leaves out the expiry test
// because RenewToken uses it, and there an expired session may still be renewed.
AccountRecord BackendService::AccountOf(const SessionRecord& session) {
    auto account = accounts_.Find(session.accountId);
    if (!account) throw Refusal(401, "invalid token");
    if (account->blocked) throw Refusal(403, account->blockReason);
    return *account;
}

nlohmann::json BackendService::TokenBody(const IssuedToken& issued) const {
    return {{"token", issued.token},
            {"expiresAt", UtcTime::FormatIso(issued.expiresAt)},
            {"renewableUntil", UtcTime::FormatIso(issued.renewableUntil)}};
}

// Columns are tagged first and the service's own fields are written afterwards, so those win if a
// column has the same name. The nickname belongs to the owner and not to the row; it is left out
// while the owner has none.
nlohmann::json BackendService::RowBody(const RowRecord& row, const AccountRecord& owner) const {
    nlohmann::json body = nlohmann::json::object();
    for (const auto& [name, value] : row.columns.items()) body[name] = RowValueCodec::Tagged(value);
    body["inDate"] = {{"S", row.inDate}};
    body["client_date"] = {{"S", UtcTime::FormatIso(row.clientDate)}};
    body["updatedAt"] = {{"S", UtcTime::FormatIso(row.updatedAt)}};
    if (owner.nickname) body["nickname"] = {{"S", *owner.nickname}};
    return body;
}

// The service has a single table. Another name is answered 404 instead of 400, since the request
// is well formed and just names something that does not exist.
void BackendService::ReadTable(RequestReader& reader) {
    if (reader.String("table", 1, kMaxTableNameBytes) != kTableName) throw Refusal(404, "no such table");
}

// Checks the form only, with a length cap ahead of it. A malformed id is refused here with 400
// before a transaction begins; a well-formed id of no board gets its 404 later, from BoardColumn.
std::string BackendService::ReadBoardId(RequestReader& reader) {
    std::string id = reader.String("board", 1, kMaxBoardIdBytes);
    if (!BoardConfig::IsValidBoardId(id)) throw BackendRefusal::BadRequest("field 'board' must be a lower-case UUID");
    return id;
}

// Rankings are kept by column, not by board, so boards over the same column read the same entries.
// It queries the database, so it is called inside the caller's read, after the token was checked.
std::string BackendService::BoardColumn(const std::string& boardId) {
    auto column = boards_.ColumnOf(boardId);
    if (!column) throw Refusal(404, "no such board");
    return *column;
}

// Collects and checks all ranked values before recording, so one refused column keeps the others
// from being recorded as well. Ranked columns that `values` does not name are skipped, and columns
// that no board ranks are not looked at.
void BackendService::RecordRankings(int64_t accountId, const nlohmann::json& values, int64_t now) {
    std::vector<std::pair<std::string, int64_t>> scores;
    // The few ranked columns are looked up in the row's many values, in the same name order as
    // the values' own, so the first refused column is the same either way.
    for (const auto& [name, range] : rankedColumns_) {
        const auto found = values.find(name);
        if (found == values.end()) continue;
        const nlohmann::json& value = *found;
        // Tests the JSON type and not the numeric value, so 5 passes while 5.0, "5" and null are
        // refused.
        if (!value.is_number_integer()) {
            throw BackendRefusal::BadRequest("ranked column '" + name + "' must hold an integer");
        }
        const auto score = value.get<int64_t>();
        // A score past the board's range would not read back in the width the game reads it.
        const auto [least, greatest] = range;
        // Both ends belong to the range: for 10 to 500, the scores 10 and 500 pass and 9 and 501
        // are refused.
        if (score < least || score > greatest) {
            throw BackendRefusal::BadRequest("ranked column '" + name + "' takes scores from " +
                                             std::to_string(least) + " to " + std::to_string(greatest));
        }
        scores.emplace_back(name, score);
    }
    rankings_.Record(accountId, scores, now);
}

// Counts one attempt in the address's bucket and one in the account's, and throws 429 when either
// is over its limit. Each operation has buckets of its own, named like "RenewToken|account|42", so
// attempts at one do not use up another. Callers run it outside their own transaction and ahead of
// the costly work, so an attempt stays counted even when the operation is refused afterwards.
void BackendService::Throttle(const char* operation, const std::optional<std::string>& account, int64_t now) {
    const RateLimits& limits = options_.rateLimits;
    const int64_t windowMs = limits.window.count();
    const int64_t waitMs = db_->Write([&] {
        rateLimits_.BeginCounting();
        int64_t longestWait = 0;
        const auto count = [&](const std::string& bucket, int64_t limit) {
            const BucketCount counted = rateLimits_.Count(bucket, windowMs, now);
            // The attempt just made is included in the count, so a limit of 5 lets five through
            // and refuses the sixth until the window ends. With both buckets over, the later end
            // decides, because retrying sooner would be refused again.
            if (counted.attempts > limit) longestWait = std::max(longestWait, counted.windowEnds - now);
        };
        if (!clientAddress_.empty()) count(std::string(operation) + "|address|" + clientAddress_, limits.perAddress);
        if (account) count(std::string(operation) + "|account|" + *account, limits.perAccount);
        return longestWait;
    });
    // Ended buckets are swept once per 256 calls in a separate write, so the table does not keep
    // every address and id it has seen and most calls pay nothing for the cleaning. It happens
    // before the refusal below, so refused attempts drive the sweep too.
    if (++throttledSinceSweep_ >= kThrottlesPerSweep) {
        throttledSinceSweep_ = 0;
        db_->Write([&] { rateLimits_.ForgetEnded(windowMs, now); });
    }
    if (waitMs > 0) {
        // Rounds up, so a client that waits as told does not return too early: 1200 ms gives (1200
        // + 999) / 1000 = 2 seconds, and 1 ms gives 1.
        const int64_t seconds = std::max<int64_t>(1, (waitMs + kMsPerSecond - 1) / kMsPerSecond);
        BackendResponse answer = BackendResponse::Error(429, "too many requests",
                                                        "try again in " + std::to_string(seconds) + " seconds");
        // The same number as in the detail text, as a field of its own so that a caller need not
        // parse the sentence.
        answer.body["retryAfter"] = seconds;
        throw BackendRefusal(std::move(answer));
    }
}

// Both limits are inclusive. Merged passes 0 bytes to test the column count alone before a text
// exists.
void BackendService::CheckRowLimits(size_t columns, size_t bytes) {
    if (columns > RowValueCodec::kMaxColumns) {
        throw BackendRefusal::BadRequest("too many columns (at most " + std::to_string(RowValueCodec::kMaxColumns) +
                                         ")");
    }
    if (bytes > RowValueCodec::kMaxRowBytes) {
        throw BackendRefusal::BadRequest("row too long (at most " + std::to_string(RowValueCodec::kMaxRowBytes) +
                                         " bytes)");
    }
}

// The plain way to merge: new values replace stored ones of the same name and the rest stay.
// {"a":1,"b":2} with {"b":3} gives {"a":1,"b":3}. `columns` is taken by value because it is
// changed here.
std::string BackendService::Merged(nlohmann::json columns, const nlohmann::json& values) {
    for (const auto& [name, value] : values.items()) columns[name] = value;
    // Counted before the text is written: a row of too many columns is refused as such.
    CheckRowLimits(columns.size(), 0);
    std::string text = CompactJsonWriter::Text(columns);
    CheckRowLimits(columns.size(), text.size());
    return text;
}

// Gives the text of the stored row with `values` laid over it, parsing the stored JSON only as a
// last resort. `valuesText` has to be the text of exactly `values`, since it may be returned as
// the new row or spliced into it.
std::string BackendService::MergedText(const std::string& stored, const std::string& valuesText,
                                       const nlohmann::json& values) {
    // A save that writes every stored column again (the game's saves do) is its values alone.
    const auto old = RowText::Split(stored);
    // Stored {"a":1} and values {"a":2,"b":3} meet this: nothing of the old row survives, so no
    // merge is needed. An empty stored row meets it as well. If Split gives nothing, the paths
    // below decide.
    if (old && std::all_of(old->begin(), old->end(), [&](const RowText::Column& column) {
            return values.contains(column.first);
        })) {
        CheckRowLimits(values.size(), valuesText.size());
        return valuesText;
    }
    size_t columns = 0;
    // Merge joins the two texts and sets `columns` to the number of columns in the result, which
    // the limit check needs. Where it cannot work on the texts, the row is parsed and merged as
    // JSON instead.
    std::optional<std::string> merged = RowText::Merge(stored, valuesText, columns);
    if (!merged) return Merged(nlohmann::json::parse(stored), values);
    CheckRowLimits(columns, merged->size());
    return std::move(*merged);
}

// Touches neither the database nor a token, so it tells only that the service object is up and
// answering.
BackendResponse BackendService::Start() { return BackendResponse::Ok({{"ready", true}}); }

BackendResponse BackendService::ReadLatestVersion() {
    return Guarded([&] {
        const LatestVersion latest = db_->Read([&] { return versions_.Read(); });
        return BackendResponse::Ok({{"version", latest.version}, {"type", latest.type}});
    });
}

// Reads the clock that also decides token expiry and rate-limit windows, so a client can line its
// own time up with the service's. It needs no database and therefore no Guarded.
BackendResponse BackendService::ReadServerTime() {
    return BackendResponse::Ok({{"utcTime", UtcTime::FormatIso(options_.clock())}});
}

BackendResponse BackendService::SignUpWithPassword(const nlohmann::json& request) {
    return Guarded([&] {
        RequestReader reader(request);
        const std::string id = reader.String("id", 1, kMaxLoginIdBytes);
        const std::string password = reader.String("password", kMinPasswordBytes, kMaxPasswordBytes);
        reader.Finish();
        if (!IsLoginIdText(id)) throw BackendRefusal::BadRequest("field 'id' must be printable ASCII without blanks");
        const int64_t now = options_.clock();
        // Counted before hashing, so an attempt over the limit does not cost a password hash.
        Throttle("SignUpWithPassword", id, now);
        // Hashed before the write begins, because a password hash is slow by design and would
        // otherwise hold the transaction open for that time.
        const std::string hash = hasher_.Hash(password);
        // The id is claimed and the token issued in one write. Whether the id is free is decided
        // by the insert itself and not by an earlier look, so of two sign-ups for one id at the
        // same time just one gets it.
        return db_->Write([&] {
            const auto account = accounts_.CreatePasswordAccount(id, hash, now);
            if (!account) throw Refusal(409, "id taken");
            return BackendResponse::Ok(TokenBody(sessions_.Issue(*account, now)));
        });
    });
}

BackendResponse BackendService::SignInWithPassword(const nlohmann::json& request) {
    return Guarded([&] {
        RequestReader reader(request);
        const std::string id = reader.String("id", 1, kMaxLoginIdBytes);
        const std::string password = reader.String("password", kMinPasswordBytes, kMaxPasswordBytes);
        reader.Finish();
        // No account has an id that sign-up refuses, so such an id is not looked up: it is
        // answered as unknown.
        const bool possible = IsLoginIdText(id);
        // An id that cannot exist is counted by address alone, so arbitrary text does not open
        // account buckets.
        Throttle("SignInWithPassword", possible ? std::optional<std::string>(id) : std::nullopt, options_.clock());
        const auto account =
            possible ? db_->Read([&] { return accounts_.FindByLogin(id); }) : std::optional<AccountRecord>();
        // An unknown id and a wrong password answer alike and cost the same hash, so sign-in
        // tells neither by its answer nor by its time which ids exist.
        const bool verified = account && account->passwordHash ? hasher_.Verify(*account->passwordHash, password)
                                                               : hasher_.VerifyNone(password);
        if (!verified) throw Refusal(401, "invalid id or password");
        // Tested after the password, so the block and its reason are told only to someone who
        // knows the password.
        if (account->blocked) throw Refusal(403, account->blockReason);
        // The clock is read anew because the hashing may have waited and taken time; the token's
        // lifetime then starts when it is issued.
        const int64_t now = options_.clock();
        return BackendResponse::Ok(TokenBody(db_->Write([&] { return sessions_.Issue(account->id, now); })));
    });
}

// Counts attempts twice because the account is not known at first: before verification there is
// only the address to go by, and the subject comes out of the verified token.
BackendResponse BackendService::SignInWithPlatformToken(const nlohmann::json& request) {
    return Guarded([&] {
        RequestReader reader(request);
        const std::string label = reader.String("label", 1, kMaxLabelBytes);
        const std::string token = reader.String("token", 1, kMaxPlatformTokenBytes);
        reader.Finish();
        const auto verifier = verifiers_.find(label);
        if (verifier == verifiers_.end()) throw BackendRefusal::BadRequest("unknown platform label '" + label + "'");
        Throttle("SignInWithPlatformToken", std::nullopt, options_.clock());
        // Runs outside a transaction, so a slow verifier does not keep the database busy.
        const auto subject = verifier->second->Verify(token);
        if (!subject) throw Refusal(401, "platform token refused");
        const int64_t now = options_.clock();
        // The label is part of the bucket's name, so equal subjects of two platforms are counted
        // apart.
        Throttle("SignInWithPlatformToken", label + ":" + *subject, now);
        return db_->Write([&] {
            // The first sign-in of a subject creates its account, later ones find it. Lookup,
            // block check and token issue share one write, so a refused token leaves no
            // half-finished sign-in behind.
            const AccountRecord account = accounts_.FindOrCreatePlatformAccount(label, *subject, now);
            if (account.blocked) throw Refusal(403, account.blockReason);
            return BackendResponse::Ok(TokenBody(sessions_.Issue(account.id, now)));
        });
    });
}

BackendResponse BackendService::TokenAlive(std::string_view token) {
    return Guarded([&] {
        const int64_t now = options_.clock();
        // Authenticate is called for its refusals alone; the account it returns is dropped, and a
        // plain OK means that the token still works.
        db_->Read([&] { Authenticate(token, now); });
        return BackendResponse::Ok();
    });
}

BackendResponse BackendService::RenewToken(std::string_view token) {
    return Guarded([&] {
        const int64_t now = options_.clock();
        // This first look serves only to find the account whose bucket to count. An unknown token
        // is counted by address alone.
        const auto known = db_->Read([&] { return sessions_.Find(token); });
        Throttle("RenewToken", known ? std::optional<std::string>(std::to_string(known->accountId)) : std::nullopt, now);
        // The session is looked up again inside the write, because it may have been renewed or
        // ended since the first look. Authenticate is not used, as it would refuse an expired
        // token; whether the token may still be renewed is for Renew to decide.
        return db_->Write([&] {
            const auto session = sessions_.Find(token);
            if (!session) throw Refusal(401, "invalid token");
            AccountOf(*session);
            const auto renewed = sessions_.Renew(token, *session, now);
            if (!renewed) throw Refusal(401, "token can no longer be renewed");
            return BackendResponse::Ok(TokenBody(*renewed));
        });
    });
}

// A signed-out token answers as any token the service does not know: 401, so signing out twice
// or with a lapsed token is an ordinary refusal and tells nothing more.
BackendResponse BackendService::SignOut(std::string_view token) {
    return Guarded([&] {
        const int64_t now = options_.clock();
        // The token is checked and its session ended in one write, so an expired token or a
        // blocked account is refused before the session is touched.
        db_->Write([&] {
            Authenticate(token, now);
            sessions_.End(token);
        });
        return BackendResponse::Ok();
    });
}

// Ends sessions by account id and not by token, so the token used for this request needs no
// separate call to End.
BackendResponse BackendService::SignOutEverywhere(std::string_view token) {
    return Guarded([&] {
        const int64_t now = options_.clock();
        db_->Write([&] { sessions_.EndAll(Authenticate(token, now).id); });
        return BackendResponse::Ok();
    });
}

BackendResponse BackendService::ReadAccount(std::string_view token) {
    return Guarded([&] {
        const int64_t now = options_.clock();
        const AccountRecord account = db_->Read([&] { return Authenticate(token, now); });
        return BackendResponse::Ok(
            {{"row", {{"nickname", OptionalText(account.nickname)}, {"inDate", account.inDate}}}});
    });
}

// Checks the nickname's form before the transaction and its uniqueness inside it, in SetNickname,
// so two accounts asking for one name are settled by the store.
BackendResponse BackendService::RegisterNickname(std::string_view token, const nlohmann::json& request) {
    return Guarded([&] {
        RequestReader reader(request);
        // The minimum is 0 so that an empty nickname reaches NicknameRules and is answered as "bad
        // nickname" with the rules' own reason, not as a field of wrong length.
        const std::string nickname = reader.String("nickname", 0, kMaxNicknameBytes);
        reader.Finish();
        if (const auto refusal = NicknameRules::Refusal(nickname)) throw Refusal(400, "bad nickname", *refusal);
        const int64_t now = options_.clock();
        return db_->Write([&] {
            // A copy from before the change: its `nickname` still shows after SetNickname whether
            // this is the account's first one, which decides if its scores have to be listed.
            const AccountRecord account = Authenticate(token, now);
            if (!accounts_.SetNickname(account.id, nickname)) throw Refusal(409, "nickname taken");
            // A first nickname lists the scores the account already has.
            if (!account.nickname && !account.blocked) rankings_.Relist(account.id, true);
            return BackendResponse::Ok({{"nickname", nickname}});
        });
    });
}

// Runs a prepared operation in one transaction with the token's check, shared with other writers
// when it writes. The closure may hold references into the request it was prepared from, so that
// request has to outlive this call. `request` here serves only the read-ahead; what it holds was
// already checked by the Prepare method.
BackendResponse BackendService::RunSignedIn(std::string_view token, const Prepared& operation, bool writes,
                                            const nlohmann::json& request) {
    const int64_t now = options_.clock();
    const std::optional<std::string> row = NamedRow(request);
    const auto run = [&] {
        // Goes out with the token's check when the token's account is known from before, and is
        // answered only if it is still that account.
        if (const auto known = row ? sessions_.KnownAccountOf(token) : std::nullopt) {
            ReadAhead(*known, row, writes ? RankedColumnsIn(request) : std::vector<std::string>{});
        }
        // The argument is evaluated before the operation is entered, so a refused token throws
        // before the operation does anything.
        BackendResponse response = operation(Authenticate(token, now), now);
        if (writes) FoldRankingCountsInSharedWrite();
        return response;
    };
    return writes ? db_->WriteShared(run) : db_->Read(run);
}

// A speed-up only: it asks early for what the operation will look up later by the same account,
// row and columns. The operation still makes its own lookups and checks, so a wrong guess costs
// time and not correctness.
void BackendService::ReadAhead(int64_t accountId, const std::optional<std::string>& row,
                               const std::vector<std::string>& rankedColumns) {
    if (row) rows_.PrefetchOwnColumns(accountId, *row);
    rankings_.PrefetchRecord(accountId, rankedColumns);
}

// Names the ranked columns that RecordRankings will meet, for reading them ahead. It refuses
// nothing: a malformed request or a value that is no integer just yields fewer names, and the
// refusal is left to the real checks. A SetRankingColumn request has no "values", so it yields
// none.
std::vector<std::string> BackendService::RankedColumnsIn(const nlohmann::json& request) const {
    std::vector<std::string> columns;
    if (!request.is_object()) return columns;
    const auto values = request.find("values");
    if (values == request.end() || !values->is_object()) return columns;
    // The few ranked columns looked up among the many values, in the values' own name order.
    for (const auto& [name, range] : rankedColumns_) {
        const auto value = values->find(name);
        if (value != values->end() && value->is_number_integer()) columns.push_back(name);
    }
    return columns;
}

// Gives the row id only when it is there as a string. In a batch, "inDate" may instead be an
// object pointing at an earlier insert, whose id is not known yet, and that gives nothing.
std::optional<std::string> BackendService::NamedRow(const nlohmann::json& request) {
    if (!request.is_object()) return std::nullopt;
    const auto inDate = request.find("inDate");
    if (inDate == request.end() || !inDate->is_string()) return std::nullopt;
    return inDate->get<std::string>();
}

// The unnamed second parameter is there for the signature shared by the batchable operations; a
// read has no values text to hand back.
BackendService::Prepared BackendService::PrepareReadOwnRows(const nlohmann::json& request, std::string*) {
    RequestReader reader(request);
    ReadTable(reader);
    reader.Finish();
    return [this](const AccountRecord& account, int64_t) {
        nlohmann::json rows = nlohmann::json::array();
        for (const RowRecord& row : rows_.ReadOwn(account.id)) rows.push_back(RowBody(row, account));
        return BackendResponse::Ok({{"rows", rows}});
    };
}

// The closure keeps a reference to `values` inside the request, so the request has to stay alive
// and in place until the closure has run. The row's text is made here, outside the transaction,
// and the column and size limits are enforced with it.
BackendService::Prepared BackendService::PrepareInsertOwnRow(const nlohmann::json& request, std::string* valuesText) {
    RequestReader reader(request);
    ReadTable(reader);
    const nlohmann::json& values = RowValueCodec::ReadValues(reader.Object("values"));
    // A fresh row is its values, so its text is theirs.
    std::string columns = Merged(nlohmann::json::object(), values);
    reader.Finish();
    // A copy for Batch's fingerprint, made before `columns` is moved into the closure.
    if (valuesText != nullptr) *valuesText = columns;
    return [this, &values, columns = std::move(columns)](const AccountRecord& account, int64_t now) {
        // Scores are checked and recorded first, so one out of range is refused before the row is
        // inserted.
        RecordRankings(account.id, values, now);
        // An account has one row at most. Insert gives no id when the row is already there, and
        // the 409 thrown then leaves the transaction, which also holds the scores just recorded.
        const auto inDate = rows_.Insert(account.id, columns, now);
        if (!inDate) throw Refusal(409, "row exists", "the account already has its row; update it");
        return BackendResponse::Ok({{"inDate", *inDate}});
    };
}

// Like the insert, its closure refers to `values` inside the request. The row limits are not
// tested here, because the size of the merged row depends on what is stored; MergedText tests them
// inside the transaction.
BackendService::Prepared BackendService::PrepareUpdateOwnRow(const nlohmann::json& request, std::string* valuesText) {
    RequestReader reader(request);
    ReadTable(reader);
    std::string inDate = reader.String("inDate", 1, kMaxInDateBytes);
    const nlohmann::json& values = RowValueCodec::ReadValues(reader.Object("values"));
    reader.Finish();
    // Written out here, before the shared commit, so the merge inside it works on texts alone.
    std::string text = CompactJsonWriter::Text(values);
    if (valuesText != nullptr) *valuesText = text;
    return [this, inDate = std::move(inDate), &values, text = std::move(text)](const AccountRecord& account,
                                                                               int64_t now) {
        // Looked up by account and row id together, so another account's row is answered 404 just
        // like one that does not exist.
        const auto stored = rows_.FindOwnColumns(account.id, inDate);
        if (!stored) throw Refusal(404, "no such row");
        const std::string columns = MergedText(*stored, text, values);
        // Passes the values of this save and not the merged row, so ranked columns that the save
        // leaves out are not recorded again.
        RecordRankings(account.id, values, now);
        rows_.Replace(account.id, inDate, columns, now);
        return BackendResponse::Ok({{"inDate", inDate}});
    };
}

BackendService::Prepared BackendService::PrepareSetRankingColumn(const nlohmann::json& request, std::string*) {
    RequestReader reader(request);
    ReadTable(reader);
    std::string column = reader.String("column", 1, RowValueCodec::kMaxColumnNameBytes);
    // Accepts the whole int64 range here; the column's own range is applied by RecordRankings once
    // the closure runs.
    const int64_t value =
        reader.Integer("value", std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
    std::string inDate = reader.String("inDate", 1, kMaxInDateBytes);
    reader.Finish();
    return [this, column = std::move(column), value, inDate = std::move(inDate)](const AccountRecord& account,
                                                                                  int64_t now) {
        // Tested inside the closure, so an unusable token is answered 401 before anything is said
        // about the column.
        if (!rankedColumns_.contains(column)) {
            throw BackendRefusal::BadRequest("column '" + column + "' is not ranked by any board");
        }
        const auto stored = rows_.FindOwnColumns(account.id, inDate);
        if (!stored) throw Refusal(404, "no such row");
        // A JSON object of one column, {"score": 5} for column "score" and value 5, so that the
        // same merge and ranking code serves as for a full update. dump() without arguments writes
        // the compact form that MergedText works with.
        const nlohmann::json values = {{column, value}};
        rows_.Replace(account.id, inDate, MergedText(*stored, values.dump(), values), now);
        RecordRankings(account.id, values, now);
        return BackendResponse::Ok();
    };
}

BackendResponse BackendService::ReadOwnRows(std::string_view token, const nlohmann::json& request) {
    // The Prepare call is an argument, so it finishes before RunSignedIn starts: a malformed
    // request is refused without opening a transaction, even when the token is bad too. This holds
    // for the three methods below as well.
    return Guarded([&] { return RunSignedIn(token, PrepareReadOwnRows(request), false); });
}

BackendResponse BackendService::InsertOwnRow(std::string_view token, const nlohmann::json& request) {
    // Passes no request on, since a fresh row has no stored columns to read ahead.
    return Guarded([&] { return RunSignedIn(token, PrepareInsertOwnRow(request), true); });
}

BackendResponse BackendService::UpdateOwnRow(std::string_view token, const nlohmann::json& request) {
    // The request goes along a second time so that the row it names can be read ahead together
    // with the token's check.
    return Guarded([&] { return RunSignedIn(token, PrepareUpdateOwnRow(request), true, request); });
}

BackendResponse BackendService::SetRankingColumn(std::string_view token, const nlohmann::json& request) {
    return Guarded([&] { return RunSignedIn(token, PrepareSetRankingColumn(request), true, request); });
}

// Runs several row operations in one transaction and answers them together. A refusal at one step
// ends the whole batch, naming the step in "failedIndex". The answer is stored under the client's
// idempotency key, so sending the same batch again returns the first answer and does not write
// twice.
BackendResponse BackendService::Batch(std::string_view token, const nlohmann::json& request) {
    // One operation of the batch. `prepared` is filled during checking for ordinary steps, but
    // stays empty for a step with `answerOf` until the insert it points to has run.
    struct Step {
        std::string name;
        nlohmann::json request;          // kept only for a step that waits for an insert's row id
        std::optional<size_t> answerOf;  // the earlier insert whose "inDate" this one uses
        Prepared prepared;               // set once the request is whole
    };
    // Pointers to members of one signature, so the loop can treat the operations alike. A name
    // missing here is refused, which keeps sign-in, nickname and ranking-page requests out of a
    // batch.
    static const std::map<std::string, Preparer, std::less<>> kBatchable = {
        {"ReadOwnRows", &BackendService::PrepareReadOwnRows},
        {"InsertOwnRow", &BackendService::PrepareInsertOwnRow},
        {"UpdateOwnRow", &BackendService::PrepareUpdateOwnRow},
        {"SetRankingColumn", &BackendService::PrepareSetRankingColumn},
    };
    // A refusal of step `index`, which names it.
    const auto failedAt = [](BackendResponse refusal, size_t index) {
        refusal.body["failedIndex"] = index;
        return BackendRefusal(std::move(refusal));
    };

    return Guarded([&] {
        RequestReader reader(request);
        const std::string key = reader.String("idempotencyKey", 1, kMaxIdempotencyKeyBytes);
        // At least one operation is required, which is what lets the code below read operations[0]
        // without a test.
        const nlohmann::json& operations = reader.Array("operations", 1, kMaxBatchOperations);
        reader.Finish();

        // Every step's request is read and checked before the transaction begins.
        std::vector<Step> steps;
        // The text of each step's values as its preparer wrote it, for the batch's fingerprint.
        std::vector<std::string> valuesTexts(operations.size());
        // Holds pointers to the values objects in the request and to their texts in `valuesTexts`.
        // That vector is sized once above and must not grow, or the pointers would dangle.
        std::vector<CompactJsonWriter::Written> written;
        for (size_t i = 0; i < operations.size(); ++i) {
            try {
                RequestReader entry(operations[i]);
                Step step{entry.String("operation", 1, RowValueCodec::kMaxColumnNameBytes), nlohmann::json(),
                          std::nullopt, nullptr};
                const nlohmann::json& stepRequest = entry.Object("request");
                entry.Finish();
                const auto preparer = kBatchable.find(step.name);
                if (preparer == kBatchable.end()) {
                    throw BackendRefusal::BadRequest("operation '" + step.name + "' cannot be batched");
                }
                const auto inDate = stepRequest.find("inDate");
                if (inDate != stepRequest.end() && inDate->is_object()) {
                    RequestReader reference(*inDate);
                    // The lower bound of 0 makes the cast to size_t safe from negative numbers.
                    const auto earlier = static_cast<size_t>(reference.Integer("answerOf", 0, std::numeric_limits<int64_t>::max()));
                    reference.Finish();
                    // The order of the two tests matters: `steps` holds exactly i entries at this
                    // point, so the index is valid only once `earlier >= i` is ruled out. Step 2
                    // may point to step 0 or 1, but not to itself or to step 3.
                    if (earlier >= i || steps[earlier].name != "InsertOwnRow") {
                        throw BackendRefusal::BadRequest("field 'inDate' must name an earlier InsertOwnRow");
                    }
                    step.answerOf = earlier;
                    // Kept to be prepared again once the insert has answered the row id; checked
                    // now with a stand-in.
                    step.request = stepRequest;
                    // Prepared from a local copy, so the closure that comes back would refer to
                    // values that vanish with this block; it is dropped on purpose. What stays is
                    // the check and the text of the values, which do not depend on the row id.
                    nlohmann::json checked = stepRequest;
                    checked["inDate"] = "pending";
                    (this->*preparer->second)(checked, &valuesTexts[i]);
                } else {
                    // Only a step's prepared form is kept, not a copy of its request.
                    step.prepared = (this->*preparer->second)(stepRequest, &valuesTexts[i]);
                }
                // Only inserts and updates write a values text; the other two operations leave it
                // empty. The address is taken from the request itself, because Append meets that
                // same object when it walks `operations`.
                if (!valuesTexts[i].empty()) written.emplace_back(&stepRequest.at("values"), &valuesTexts[i]);
                steps.push_back(std::move(step));
            } catch (const BackendRefusal& refusal) {
                throw failedAt(refusal.response(), i);
            }
        }

        // The fingerprint is of the operations' compact text, as records already stored hold it.
        std::vector<unsigned char> fingerprint(crypto_generichash_BYTES);
        std::string text;
        // Takes the values' texts already written by the preparers, so large rows are not turned
        // into text a second time.
        CompactJsonWriter::Append(operations, text, written);
        // An unkeyed BLAKE2b hash: it serves to compare batches, so a fixed-size digest can be
        // stored in place of the whole request. The idempotency key is not part of it.
        crypto_generichash(fingerprint.data(), fingerprint.size(), reinterpret_cast<const unsigned char*>(text.data()),
                           text.size(), nullptr, 0);

        // The row the first step names, read ahead together with the batch's answer record.
        const std::optional<std::string> firstRow = NamedRow(operations[0].at("request"));
        const std::vector<std::string> firstRanked = RankedColumnsIn(operations[0].at("request"));

        // One time for the whole batch, so its steps and its idempotency record carry the same
        // moment.
        const int64_t now = options_.clock();
        return db_->WriteShared([&] {
            // The batch's first reads go out with the token's check when the token's account is
            // known from before, and are answered only if it is still that account.
            const auto readAhead = [&](int64_t accountId) {
                idempotency_.Prefetch(accountId, key, now);
                ReadAhead(accountId, firstRow, firstRanked);
            };
            // A remembered guess, used to start reading early. It grants nothing: Authenticate
            // below decides which account the batch runs for.
            const std::optional<int64_t> known = sessions_.KnownAccountOf(token);
            if (known) readAhead(*known);
            const AccountRecord account = Authenticate(token, now);
            // True when there was no guess as well as when it was wrong, since an empty optional
            // differs from every id; the reads are then asked for with the right account.
            if (known != account.id) readAhead(account.id);
            // Looked up before the first step, so a repeated batch returns its stored answer and
            // runs nothing. The same key with other operations is refused, because the stored
            // answer would not belong to them.
            if (const auto stored = idempotency_.Find(account.id, key, now)) {
                if (stored->fingerprint != fingerprint) {
                    throw Refusal(409, "idempotency key reused", "the key answered another batch");
                }
                return BackendResponse::Ok(nlohmann::json::parse(stored->answer));
            }
            nlohmann::json answers = nlohmann::json::array();
            for (size_t i = 0; i < steps.size(); ++i) {
                Step& step = steps[i];
                try {
                    if (step.answerOf) {
                        // A refused step ends the batch, so each step before this one has its
                        // answer at its own index, and the insert's row id can be read from there.
                        step.request["inDate"] = answers[*step.answerOf]["body"]["inDate"];
                        // Prepared from `step.request`, which lives in `steps` and stays in place
                        // while the closure refers to it. No text is asked for, as the fingerprint
                        // is already made.
                        step.prepared = (this->*kBatchable.find(step.name)->second)(step.request, nullptr);
                    }
                    const BackendResponse answer = step.prepared(account, now);
                    answers.push_back({{"status", answer.status}, {"body", answer.body}});
                } catch (const BackendRefusal& refusal) {
                    // Leaves the transaction before Remember is reached, so a refused batch stores
                    // no answer and its key can be used again.
                    throw failedAt(refusal.response(), i);
                }
            }
            nlohmann::json body = {{"answers", std::move(answers)}};
            // Old answers are pruned once per 64 applied batches, within the batch's own
            // transaction, so most batches do not pay for it.
            if (++batchesSincePrune_ >= kBatchesPerPrune) {
                batchesSincePrune_ = 0;
                idempotency_.Prune(now);
            }
            // Stored in the same transaction as the steps' writes, so the answer and its effects
            // are committed together: a client that lost the response can send the batch again
            // without doubling it.
            idempotency_.Remember(account.id, key, {fingerprint, body.dump()}, now);
            FoldRankingCountsInSharedWrite();
            return BackendResponse::Ok(std::move(body));
        });
    });
}

BackendResponse BackendService::ReadRankingPage(std::string_view token, const nlohmann::json& request) {
    return Guarded([&] {
        RequestReader reader(request);
        const std::string board = ReadBoardId(reader);
        const int64_t limit = reader.Integer("limit", 1, kMaxPageLimit);
        const int64_t offset = reader.Integer("offset", 0, kMaxRankingOffset);
        reader.Finish();
        const int64_t now = options_.clock();
        return db_->Read([&] {
            // Comes before BoardColumn, so a bad token is answered 401 whether or not the board
            // exists.
            Authenticate(token, now);
            nlohmann::json rows = nlohmann::json::array();
            for (const RankingRow& row : rankings_.Page(BoardColumn(board), limit, offset)) {
                rows.push_back(RankingRowBody(row));
            }
            return BackendResponse::Ok({{"rows", rows}});
        });
    });
}

BackendResponse BackendService::ReadOwnRank(std::string_view token, const nlohmann::json& request) {
    return Guarded([&] {
        RequestReader reader(request);
        const std::string board = ReadBoardId(reader);
        reader.Finish();
        const int64_t now = options_.clock();
        return db_->Read([&] {
            const AccountRecord account = Authenticate(token, now);
            const auto own = rankings_.OwnRank(BoardColumn(board), account.id);
            // Having no listed score is an ordinary case, for example for an account without a
            // nickname, and is told apart from an unknown board by the "no rank" text.
            if (!own) throw Refusal(404, "no rank", "the account has no listed score on this board");
            // One row in an array, the shape that ReadRankingPage answers with, so a client can
            // read both alike.
            return BackendResponse::Ok({{"rows", nlohmann::json::array({RankingRowBody(*own)})}});
        });
    });
}

BackendResponse BackendService::SetLatestVersion(const nlohmann::json& request) {
    return Guarded([&] {
        RequestReader reader(request);
        const std::string version = reader.String("version", 1, kMaxVersionBytes);
        const std::string type = reader.String("type", 1, kMaxVersionTypeBytes);
        reader.Finish();
        // The reader's cap of 23 bytes fits the longest text this accepts, such as
        // "65535.65535.65535.65535".
        if (!IsVersionText(version)) {
            throw BackendRefusal::BadRequest("field 'version' must be four numbers joined by dots");
        }
        if (!IsAsciiAlphanumeric(type)) throw BackendRefusal::BadRequest("field 'type' must be letters or digits");
        db_->Write([&] { versions_.Set({version, type}); });
        return BackendResponse::Ok({{"version", version}, {"type", type}});
    });
}

// Has to run inside a write, as both callers do. The account is read before the change, so the old
// block state can be compared with the new: blocking a blocked account again still passes the new
// reason on, but does not relist its scores. Returns false for an unknown account.
bool BackendService::SetBlocked(int64_t accountId, bool blocked, const std::string& reason) {
    const auto account = accounts_.Find(accountId);
    if (!account || !accounts_.SetBlocked(accountId, blocked, reason)) return false;
    // A named account's scores leave the boards with its block and come back when it is lifted.
    if (account->nickname && account->blocked != blocked) rankings_.Relist(accountId, !blocked);
    return true;
}

BackendResponse BackendService::BlockAccount(const nlohmann::json& request) {
    return Guarded([&] {
        RequestReader reader(request);
        const int64_t account = reader.Integer("account", 1, std::numeric_limits<int64_t>::max());
        const std::string reason = reader.String("reason", 1, kMaxBlockReasonBytes);
        reader.Finish();
        // The sessions are not ended here: Authenticate tests the block at each use of a token and
        // answers 403 with this reason.
        const bool found = db_->Write([&] { return SetBlocked(account, true, reason); });
        if (!found) throw Refusal(404, "no such account");
        return BackendResponse::Ok();
    });
}

BackendResponse BackendService::UnblockAccount(const nlohmann::json& request) {
    return Guarded([&] {
        RequestReader reader(request);
        const int64_t account = reader.Integer("account", 1, std::numeric_limits<int64_t>::max());
        reader.Finish();
        // Passes an empty reason along with lifting the block, so the former one is not carried
        // over.
        const bool found = db_->Write([&] { return SetBlocked(account, false, {}); });
        if (!found) throw Refusal(404, "no such account");
        return BackendResponse::Ok();
    });
}

BackendResponse BackendService::ListBoards() {
    return Guarded([&] {
        nlohmann::json boards = nlohmann::json::array();
        // Read from the database and not from `rankedColumns_`, which holds the narrowed range of
        // a column; the list shows each board's own limits.
        for (const Board& board : db_->Read([&] { return boards_.All(); })) {
            boards.push_back(
                {{"board", board.id}, {"column", board.column}, {"min", board.minScore}, {"max", board.maxScore}});
        }
        return BackendResponse::Ok({{"boards", boards}});
    });
}

BackendResponse BackendService::ListAccounts() {
    return Guarded([&] {
        nlohmann::json accounts = nlohmann::json::array();
        for (const AccountRecord& account : db_->Read([&] { return accounts_.List(); })) {
            // "account" is the number that BlockAccount and UnblockAccount take, while "id" is the
            // login id, null for an account that has none.
            accounts.push_back({{"account", account.id},
                                {"id", OptionalText(account.loginId)},
                                {"platform", OptionalText(account.platform)},
                                {"nickname", OptionalText(account.nickname)},
                                {"inDate", account.inDate},
                                {"blocked", account.blocked},
                                {"blockReason", account.blockReason},
                                {"createdAt", UtcTime::FormatIso(account.createdAt)}});
        }
        return BackendResponse::Ok({{"accounts", accounts}});
    });
}

}  // namespace backend
