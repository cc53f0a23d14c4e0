#pragma once
// GameServerClient is the game's view of the hosted game-backend service: starting the client,
// the latest client version, the account (sign-in, sign-up, nickname, sign-in token), the
// account's own rows of a table, ranking columns and boards, and the server's clock. Every
// operation answers once with a ServiceResult. It says what the game sends and what it reads
// back; how a request travels (HTTP, an in-process service, a test script) is the
// implementation's business, and what an answer means for the game is the caller's.
//
// Two kinds of operation:
// - Asynchronous ones take a callback and return at once. The answer arrives exactly once,
//   through that callback on the main thread, in a later frame (never inside the call itself),
//   so the caller is free to finish what it was doing first. A caller that may be gone by then
//   (its object destroyed, its scene unloaded) must not leave a callback that reaches it.
// - Synchronous ones return the ServiceResult and block the main thread until it is known. The
//   game uses them only where it needs the answer on the spot: the version check at start, the
//   sign-in token checks, the ranking columns written after a save, and the server's clock.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "server/ServiceResult.h"

// A column value sent in a row: a 32-bit or 64-bit integer, or text (the game sends 64-bit
// floats as their text).
using RowValue = std::variant<std::int32_t, std::int64_t, std::string>;
// The columns of a row, by column name.
using RowValues = std::map<std::string, RowValue>;
// A ranking column written with a cloud save, and its value.
struct RankingValue {
    std::string column;
    std::int64_t value = 0;
};

class GameServerClient {
public:
    using Callback = std::function<void(const ServiceResult&)>;

    GameServerClient() = default;
    virtual ~GameServerClient() = default;
    GameServerClient(const GameServerClient&) = delete;
    GameServerClient& operator=(const GameServerClient&) = delete;

    // Start-up ---------------------------------------------------------------------------------

    // Asynchronous. Prepares the client (connection, stored sign-in). The game does not read the
    // answer: once it has arrived, ClientReady() tells whether the client can be used.
    virtual void StartClient(Callback done) = 0;
    // True once StartClient has answered and the client can take requests.
    virtual bool ClientReady() const = 0;

    // Synchronous. The latest client version the service knows. The game reads the JSON text
    // fields "version" (four numbers joined by dots, "1.0.1.0") and "type" (the text "2" asks
    // the phone build to compare the versions and require an update when it is older).
    virtual ServiceResult ReadLatestVersion() = 0;

    // Account ----------------------------------------------------------------------------------

    // Asynchronous. Signs in with the id token of the platform's Google sign-in for games; the
    // game passes the label "GPGS" for that sign-in. The game reads success, or the status "403"
    // (blocked account) with the block reason in `error`.
    virtual void SignInWithGoogleToken(const std::string& idToken, const std::string& label, Callback done) = 0;
    // Asynchronous. Password sign-in (the development account on platforms other than Android).
    // The game reads success, "401" (no such account: it then signs up) or "403" (blocked).
    virtual void SignInWithPassword(const std::string& id, const std::string& password, Callback done) = 0;
    // Asynchronous. Creates a password account and signs it in. The game reads success only.
    virtual void SignUpWithPassword(const std::string& id, const std::string& password, Callback done) = 0;
    // Asynchronous. The signed-in account. The game reads the JSON object "row" with "nickname"
    // (text, or null until one is registered) and "inDate" (text, the account's identifier).
    virtual void ReadAccount(Callback done) = 0;
    // Asynchronous. Gives the account its nickname. The game reads success, "409" (taken), and
    // "400" with a `detail` containing "too long" or "blank".
    virtual void RegisterNickname(const std::string& nickname, Callback done) = 0;

    // Synchronous. Whether the current sign-in token is still valid. The game reads `succeeded`.
    virtual ServiceResult TokenAlive() = 0;
    // Synchronous. Renews a lapsed sign-in token. The game reads `succeeded`.
    virtual ServiceResult RenewToken() = 0;
    // Asynchronous. Signs this sign-in out on every instance of the service: its token and every
    // renewal of it stop working, so signed-in requests answer "401" until the next sign-in.
    // Everywhere: every sign-in of the account, on every device. The game does not call them.
    virtual void SignOut(Callback done) = 0;
    virtual void SignOutEverywhere(Callback done) = 0;

    // Own rows ---------------------------------------------------------------------------------

    // Asynchronous. The signed-in account's rows of a table ("character"). The game reads the
    // JSON array "rows" and uses item 0: an object from column name to a value tagged "S" or
    // "N" (ServiceResult::TagOf), including "inDate" (the row's identifier, "S") and the
    // service's own columns "client_date", "updatedAt" and "nickname".
    virtual void ReadOwnRows(const std::string& table, Callback done) = 0;
    // Asynchronous. Inserts a row for the account. The game reads the JSON text "inDate" of the
    // new row and keeps it to update that row later.
    virtual void InsertOwnRow(const std::string& table, const RowValues& values, Callback done) = 0;
    // Asynchronous. Writes the given columns into the account's row named by its "inDate";
    // columns not given keep their values. The game reads `succeeded` and `status` ("401").
    virtual void UpdateOwnRow(const std::string& table, const std::string& inDate, const RowValues& values,
                              Callback done) = 0;
    // Synchronous. Writes one ranking column of the account's row named by its "inDate"; the
    // boards rank these columns. The game does not read the answer.
    virtual ServiceResult SetRankingColumn(const std::string& table, const std::string& column, std::int64_t value,
                                           const std::string& inDate) = 0;

    // Asynchronous. The cloud save in one request, all or nothing: writes the account's row
    // (inserted when `inDate` is empty, otherwise the row it names is updated) and then each
    // ranking column of that row, in order. A request whose answer was lost is sent again
    // without being applied twice. The game reads success with the JSON text "inDate" of the
    // row written, or the failure's `status` ("409": the account already has a row; "401").
    virtual void SaveOwnRow(const std::string& table, const std::string& inDate, const RowValues& values,
                            const std::vector<RankingValue>& rankings, Callback done) = 0;

    // Rankings ---------------------------------------------------------------------------------

    // Asynchronous. One page of a ranking board (named by its id), `limit` rows from place
    // `offset` (0 is the first place). The game reads the JSON array "rows", each with
    // "nickname" (plain text), "rank" and "score" (tagged "N").
    virtual void ReadRankingPage(const std::string& boardId, int limit, int offset, Callback done) = 0;
    // Asynchronous. The account's own place on a board. The game reads item 0 of the JSON array
    // "rows" with "rank" (tagged "N"); a failure means the account has no place.
    virtual void ReadOwnRank(const std::string& boardId, Callback done) = 0;

    // Server time ------------------------------------------------------------------------------

    // Synchronous. The service's clock. The game reads the JSON text "utcTime": the current
    // time in ISO 8601 form, in UTC ("2026-12-22T06:00:00Z").
    virtual ServiceResult ReadServerTime() = 0;
};
