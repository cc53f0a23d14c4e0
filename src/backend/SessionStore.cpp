#include "backend/SessionStore.h"

#include "backend/Database.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace backend {
namespace {

constexpr size_t kTokenBytes = 32;      // random bytes in a token
constexpr size_t kSecretBytes = 32;     // bytes of the key that derives renewed tokens
constexpr size_t kTokenTextBytes = 43;  // unpadded base64url of kTokenBytes

std::string Base64Url(const unsigned char* bytes, size_t size) {
    std::vector<char> text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_URLSAFE_NO_PADDING));
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return text.data();
}

SqlBlob TokenHash(std::string_view token) {
    SqlBlob hash(crypto_generichash_BYTES);
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    return hash;
}

std::string HashKey(const SqlBlob& hash) { return std::string(hash.begin(), hash.end()); }

constexpr size_t kMaxKnownTokens = 65536;  // tokens whose account the process remembers, at most

// Which account each token found lately belonged to, shared by every store of the process: a
// player's requests reach any of an instance's threads (each with a store of its own), and each
// thread learning every token by itself cost most players' saves a round trip more on each
// thread they met. A guess only, confirmed by the token's check before anything read with it is
// used, so a token of another database's service guessed here merely reads ahead in vain.
class KnownAccounts {
public:
    std::optional<int64_t> Find(const std::string& key) {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto known = accounts_.find(key);
        if (known == accounts_.end()) return std::nullopt;
        return known->second;
    }
    void Remember(std::string key, int64_t accountId) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (accounts_.size() >= kMaxKnownTokens) accounts_.clear();
        accounts_[std::move(key)] = accountId;
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::string, int64_t> accounts_;  // token hash to its account
};

KnownAccounts& ProcessKnownAccounts() {
    static KnownAccounts known;
    return known;
}

}  // namespace

SessionStore::SessionStore(Database& db) : db_(db) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
    secret_ = db_.Write([&] {
        SqlBlob fresh(kSecretBytes);
        randombytes_buf(fresh.data(), fresh.size());
        db_.Execute("INSERT INTO service_secret (id, secret) VALUES (1, ?1) ON CONFLICT (id) DO NOTHING", {fresh});
        SqlBlob stored = db_.Query("SELECT secret FROM service_secret WHERE id = 1").Blob(0, 0);
        if (stored.size() != kSecretBytes) throw std::runtime_error("the service's secret key is damaged");
        return stored;
    });
}

void SessionStore::Insert(const std::string& token, int64_t accountId, const SqlBlob& sessionId, int64_t now) {
    // A renewal racing this one on another connection inserts the same successor; PostgreSQL then
    // fails this transaction as a lost race (it is run again and finds the renewal done), where
    // a plain insert would fail it as a clash.
    db_.Execute(
        "INSERT INTO sessions (token_hash, account_id, expires_at, renewable_until, session_id) "
        "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (token_hash) DO NOTHING",
        {TokenHash(token), accountId, now + kTokenLifetimeMs, now + kRenewalLifetimeMs, sessionId});
}

IssuedToken SessionStore::Issue(int64_t accountId, int64_t now) {
    db_.Execute("DELETE FROM sessions WHERE account_id = ?1 AND renewable_until < ?2", {accountId, now});
    std::array<unsigned char, kTokenBytes> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    const std::string token = Base64Url(bytes.data(), bytes.size());
    Insert(token, accountId, TokenHash(token), now);
    return {token, now + kTokenLifetimeMs, now + kRenewalLifetimeMs};
}

std::optional<SessionRecord> SessionStore::Find(std::string_view token) {
    if (token.size() != kTokenTextBytes) return std::nullopt;
    const SqlRows rows = db_.Query(
        "SELECT account_id, expires_at, renewable_until, renewed_at, session_id FROM sessions WHERE token_hash = ?1",
        {TokenHash(token)});
    if (rows.empty()) return std::nullopt;
    return SessionRecord{rows.Int64(0, 0), rows.Int64(0, 1), rows.Int64(0, 2), rows.OptionalInt64(0, 3),
                         rows.Blob(0, 4)};
}

std::optional<std::pair<SessionRecord, AccountRecord>> SessionStore::FindWithAccount(std::string_view token) {
    if (token.size() != kTokenTextBytes) return std::nullopt;
    static const std::string kSelect =
        std::string("SELECT s.account_id, s.expires_at, s.renewable_until, s.renewed_at, s.session_id, ") +
        AccountStore::kJoinedColumns + " FROM sessions s JOIN accounts a ON a.id = s.account_id WHERE s.token_hash = ?1";
    // Every save locks this row first and a block or a nickname changes it, so the writes of one
    // account take turns.
    static const std::string kSelectLocking = kSelect + " FOR NO KEY UPDATE OF a";
    const SqlBlob hash = TokenHash(token);
    const SqlRows rows = db_.Query(db_.ReadsLatestCommits() ? kSelectLocking : kSelect, {hash});
    if (rows.empty()) return std::nullopt;
    auto found = std::pair{SessionRecord{rows.Int64(0, 0), rows.Int64(0, 1), rows.Int64(0, 2),
                                         rows.OptionalInt64(0, 3), rows.Blob(0, 4)},
                           AccountStore::ReadRecord(rows, 0, 5)};
    ProcessKnownAccounts().Remember(HashKey(hash), found.first.accountId);
    return found;
}

std::optional<int64_t> SessionStore::KnownAccountOf(std::string_view token) const {
    if (token.size() != kTokenTextBytes) return std::nullopt;
    return ProcessKnownAccounts().Find(HashKey(TokenHash(token)));
}

std::optional<IssuedToken> SessionStore::Renew(std::string_view token, const SessionRecord& session, int64_t now) {
    const std::string successor = Successor(token);
    if (session.renewedAt) {
        if (now > *session.renewedAt + kRenewalGraceMs) return std::nullopt;
        const auto renewed = Find(successor);
        if (!renewed) return std::nullopt;
        return IssuedToken{successor, renewed->expiresAt, renewed->renewableUntil};
    }
    if (now > session.renewableUntil) return std::nullopt;
    Insert(successor, session.accountId, session.sessionId, now);
    db_.Execute("UPDATE sessions SET renewed_at = ?1, expires_at = ?2, renewable_until = ?3 WHERE token_hash = ?4",
                {now, std::min(session.expiresAt, now + kRenewalGraceMs), now + kRenewalGraceMs, TokenHash(token)});
    return IssuedToken{successor, now + kTokenLifetimeMs, now + kRenewalLifetimeMs};
}

// A renewal racing a sign-out on another instance cannot leave a new token behind: on PostgreSQL
// whichever of the two writes the renewed row second loses the race and runs again, so either the
// sign-out sees the new token and deletes it too, or the renewal finds its token gone (401).
void SessionStore::End(std::string_view token) {
    db_.Execute("DELETE FROM sessions WHERE session_id = (SELECT session_id FROM sessions WHERE token_hash = ?1)",
                {TokenHash(token)});
}

void SessionStore::EndAll(int64_t accountId) {
    db_.Execute("DELETE FROM sessions WHERE account_id = ?1", {accountId});
}

std::string SessionStore::Successor(std::string_view token) const {
    std::array<unsigned char, kTokenBytes> bytes{};
    crypto_generichash(bytes.data(), bytes.size(), reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       secret_.data(), secret_.size());
    return Base64Url(bytes.data(), bytes.size());
}

}  // namespace backend
