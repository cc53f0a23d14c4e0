#pragma once
// The game-backend service at the level of requests: each operation takes the caller's sign-in
// token where one is needed and the request's JSON, and answers a `BackendResponse` with the
// status and body the game's client relies on (see docs/BACKEND.md for every operation). It
// checks input, authorises every signed-in request against the token's account, and composes
// the stores inside one transaction per request. It does no networking (the HTTP server and the
// embedded client wrap it) and is used by one thread; threads each open their own service on
// the same database (a SQLite file, or a PostgreSQL database that several processes share, so
// everything a request depends on, sessions included, lives in the database). Administration operations are for the operator's command line, not the wire.

#include "backend/AccountStore.h"
#include "backend/BackendOptions.h"
#include "backend/BackendResponse.h"
#include "backend/BoardStore.h"
#include "backend/Database.h"
#include "backend/IdempotencyStore.h"
#include "backend/PasswordHasher.h"
#include "backend/PlatformTokenVerifier.h"
#include "backend/RankingStore.h"
#include "backend/RateLimitStore.h"
#include "backend/RowStore.h"
#include "backend/SessionStore.h"
#include "backend/VersionStore.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace backend {

class RequestReader;

class BackendService {
public:
    static constexpr size_t kMaxLoginIdBytes = 64;          // bytes of a password account's id
    static constexpr size_t kMinPasswordBytes = 8;          // bytes of a password, at least
    static constexpr size_t kMaxPasswordBytes = 128;        // and at most
    static constexpr size_t kMaxPlatformTokenBytes = 4096;  // bytes of a platform's sign-in token
    static constexpr size_t kMaxBlockReasonBytes = 256;     // bytes of a block reason
    static constexpr int64_t kMaxPageLimit = 100;           // ranking rows in one page
    static constexpr int64_t kMaxRankingOffset = 10000;     // deepest ranking row a page may start at
    static constexpr const char* kTableName = "character";  // the one table of rows
    static constexpr size_t kMaxBatchOperations = 16;       // operations in one batch
    static constexpr size_t kMaxIdempotencyKeyBytes = 64;   // bytes of a batch's idempotency key

    explicit BackendService(BackendOptions options);

    // The client address of the requests that follow, for the per-address rate limits: the
    // connection's peer, or, when the peer is one of `BackendOptions::trustedProxies`, the last
    // address of its X-Forwarded-For header. Empty (the embedded client's) counts no address.
    void SetClientAddress(std::string peer, std::string_view forwardedFor = {});

    // Makes `verifier` judge the platform tokens signed in with `label` (the game uses "GPGS").
    void AddPlatformVerifier(const std::string& label, std::unique_ptr<PlatformTokenVerifier> verifier);

    BackendResponse Start();
    BackendResponse ReadLatestVersion();
    BackendResponse ReadServerTime();

    BackendResponse SignUpWithPassword(const nlohmann::json& request);
    BackendResponse SignInWithPassword(const nlohmann::json& request);
    BackendResponse SignInWithPlatformToken(const nlohmann::json& request);
    BackendResponse TokenAlive(std::string_view token);
    BackendResponse RenewToken(std::string_view token);
    // Ends the caller's session on every instance: this token, the ones it was renewed from and
    // into, and any renewal of them stop working at once. Everywhere: every session of the account.
    BackendResponse SignOut(std::string_view token);
    BackendResponse SignOutEverywhere(std::string_view token);

    BackendResponse ReadAccount(std::string_view token);
    BackendResponse RegisterNickname(std::string_view token, const nlohmann::json& request);

    BackendResponse ReadOwnRows(std::string_view token, const nlohmann::json& request);
    BackendResponse InsertOwnRow(std::string_view token, const nlohmann::json& request);
    BackendResponse UpdateOwnRow(std::string_view token, const nlohmann::json& request);
    BackendResponse SetRankingColumn(std::string_view token, const nlohmann::json& request);

    BackendResponse ReadRankingPage(std::string_view token, const nlohmann::json& request);
    BackendResponse ReadOwnRank(std::string_view token, const nlohmann::json& request);

    // Several row and ranking operations of the signed-in account in one transaction, all or
    // nothing, answered once per idempotency key (see docs/BACKEND.md).
    BackendResponse Batch(std::string_view token, const nlohmann::json& request);

    BackendResponse SetLatestVersion(const nlohmann::json& request);
    BackendResponse BlockAccount(const nlohmann::json& request);
    BackendResponse UnblockAccount(const nlohmann::json& request);
    BackendResponse ListBoards();
    BackendResponse ListAccounts();

private:
    // A signed-in operation whose request has been read and checked; it runs inside the
    // caller's transaction for the signed-in account at the time `now`.
    // It reads the request it was prepared from, which the caller keeps until it has run.
    using Prepared = std::function<BackendResponse(const AccountRecord& account, int64_t now)>;
    // Reads and checks a request into its prepared form; where `valuesText` is given, it
    // receives the compact JSON text of the request's "values" (empty for one without), the same
    // bytes as their `dump()`, so a caller that writes the whole request out need not write them
    // again.
    using Preparer = Prepared (BackendService::*)(const nlohmann::json& request, std::string* valuesText);

    template <typename Work>
    BackendResponse Guarded(Work&& work);
    // Folds the boards' pending count rows once this service has written enough of them.
    void FoldRankingCountsWhenDue();
    // The same at the end of a save's shared write on SQLite, inside a savepoint of its own: the
    // fold then commits with the save, instead of as one more transaction (and one more sync)
    // that the save's answer and every other writer wait for. A fold that fails is undone alone
    // and leaves the pending rows for the next one; the save stands.
    void FoldRankingCountsInSharedWrite();
    // Runs a prepared operation for the token's account in one read or write transaction; the
    // row it names by "inDate", if any, is read together with the token's check.
    BackendResponse RunSignedIn(std::string_view token, const Prepared& operation, bool writes,
                                const nlohmann::json& request = {});
    // The row a request names by a textual "inDate", if it does.
    static std::optional<std::string> NamedRow(const nlohmann::json& request);
    // Announces the reads a write of the account is about to make: the stored columns of `row`
    // and the old scores of `rankedColumns` (see `Database::Prefetch`).
    void ReadAhead(int64_t accountId, const std::optional<std::string>& row,
                   const std::vector<std::string>& rankedColumns);
    // The ranked columns a request's "values" set, in the order they are recorded.
    std::vector<std::string> RankedColumnsIn(const nlohmann::json& request) const;
    Prepared PrepareReadOwnRows(const nlohmann::json& request, std::string* valuesText = nullptr);
    Prepared PrepareInsertOwnRow(const nlohmann::json& request, std::string* valuesText = nullptr);
    Prepared PrepareUpdateOwnRow(const nlohmann::json& request, std::string* valuesText = nullptr);
    Prepared PrepareSetRankingColumn(const nlohmann::json& request, std::string* valuesText = nullptr);

    // The signed-in account of a live token; refuses with 401 (no such or lapsed token) or 403.
    AccountRecord Authenticate(std::string_view token, int64_t now);
    // The account a session belongs to, lapsed or not; refuses with 401 (gone) or 403 (blocked).
    AccountRecord AccountOf(const SessionRecord& session);
    nlohmann::json TokenBody(const IssuedToken& issued) const;
    nlohmann::json RowBody(const RowRecord& row, const AccountRecord& owner) const;
    static void ReadTable(RequestReader& reader);
    static std::string ReadBoardId(RequestReader& reader);
    // The column the board ranks; refuses with 404 for a board the service does not have.
    std::string BoardColumn(const std::string& boardId);
    // Records the ranked columns among `values`; a ranked column must hold an integer.
    void RecordRankings(int64_t accountId, const nlohmann::json& values, int64_t now);
    // Blocks or unblocks the account inside the caller's transaction and moves its scores in or
    // out of the boards' counts; false when there is no such account.
    bool SetBlocked(int64_t accountId, bool blocked, const std::string& reason);
    // Counts this attempt of `operation` for the caller's address and for `account` (when
    // given) in their own transaction, kept whatever the request's answer; refuses with 429 and
    // the seconds to wait when either is past its limit.
    void Throttle(const char* operation, const std::optional<std::string>& account, int64_t now);
    // Merges `values` into `columns` and answers the row's JSON text, refusing a row that grows
    // past the row limits.
    static std::string Merged(nlohmann::json columns, const nlohmann::json& values);
    // The same for a row stored as `stored` (its JSON text) and `values` given as a tree and as
    // its text, merged as text where the stored row is in the form the service writes.
    static std::string MergedText(const std::string& stored, const std::string& valuesText,
                                  const nlohmann::json& values);
    // Refuses a row of `columns` columns whose JSON text is `bytes` long past the row limits.
    static void CheckRowLimits(size_t columns, size_t bytes);

    BackendOptions options_;
    std::unique_ptr<Database> db_;
    PasswordHasher hasher_;
    AccountStore accounts_;
    SessionStore sessions_;
    RowStore rows_;
    RankingStore rankings_;
    BoardStore boards_;
    VersionStore versions_;
    RateLimitStore rateLimits_;
    std::string clientAddress_;
    int64_t throttledSinceSweep_ = 0;
    int64_t batchesSincePrune_ = 0;
    IdempotencyStore idempotency_;
    std::map<std::string, std::unique_ptr<PlatformTokenVerifier>> verifiers_;
    // The ranked columns and the scores their boards take, read once at start: boards change
    // only when a service starts, and a save would otherwise ask the file once per column.
    std::map<std::string, std::pair<int64_t, int64_t>, std::less<>> rankedColumns_;
};

}  // namespace backend
