#pragma once
// Sign-in sessions. A token is 32 random bytes written as unpadded base64url; the table keeps only
// its crypto_generichash hash, so a copy of the file signs nobody in. A token is usable until
// its expiry and renewable until a later limit. Renewing answers a new token and retires the old
// one after a short grace; repeating the renewal of the same old token within the grace answers
// the same new token (derived from the old one with the service's secret key), so two requests
// that renew at once do not sign the player out. Every token of one sign-in and its renewals
// shares a session id (the hash of the sign-in's first token), so signing out ends them all at
// once, in the table that every instance reads; nothing of a session lives in a process: the
// process remembers only which account recent tokens belonged to (a token never changes
// account), a guess that lets a caller send its reads ahead of the check, never an answer. Writes run inside
// the caller's transaction. It checks no account: blocks are the service's business.

#include "backend/SqlRows.h"

#include "backend/AccountStore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace backend {

class Database;

struct IssuedToken {
    std::string token;
    int64_t expiresAt = 0;
    int64_t renewableUntil = 0;
};

struct SessionRecord {
    int64_t accountId = 0;
    int64_t expiresAt = 0;
    int64_t renewableUntil = 0;
    std::optional<int64_t> renewedAt;
    SqlBlob sessionId;  // shared by the sign-in's first token and every renewal of it
};

class SessionStore {
public:
    static constexpr int64_t kTokenLifetimeMs = 60LL * 60 * 1000;              // a token is usable 1 hour
    static constexpr int64_t kRenewalLifetimeMs = 30LL * 24 * 60 * 60 * 1000;  // and renewable 30 days
    static constexpr int64_t kRenewalGraceMs = 30LL * 1000;                    // a renewed token stays good 30 seconds

    // Loads the service's secret key, creating it on a fresh file. Runs its own transaction.
    explicit SessionStore(Database& db);

    IssuedToken Issue(int64_t accountId, int64_t now);
    // The session of this token, lapsed or not; nothing for a token the service never issued.
    std::optional<SessionRecord> Find(std::string_view token);
    // The session of this token and its account's record, read in one statement: what every
    // signed-in request checks. Nothing for a token the service never issued. In a transaction
    // that reads the latest commits it also locks the account's row to the commit, so the
    // account's writes of that transaction and of every other one take turns.
    std::optional<std::pair<SessionRecord, AccountRecord>> FindWithAccount(std::string_view token);
    // The account this token belonged to when a store of this process last found it, if one
    // did lately.
    std::optional<int64_t> KnownAccountOf(std::string_view token) const;
    // The new token for a session found by `Find`, or nothing when it can no longer be renewed.
    std::optional<IssuedToken> Renew(std::string_view token, const SessionRecord& session, int64_t now);
    // Signs out the session of this token: its first token, every renewal and a renewed token
    // still in its grace stop working, for access and for renewal alike.
    void End(std::string_view token);
    // Signs out every session of the account.
    void EndAll(int64_t accountId);

private:
    std::string Successor(std::string_view token) const;
    void Insert(const std::string& token, int64_t accountId, const SqlBlob& sessionId, int64_t now);

    Database& db_;
    std::vector<unsigned char> secret_;
};

}  // namespace backend
