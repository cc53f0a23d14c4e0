#pragma once
// How one `BackendService` is set up: its database (a SQLite file, or a PostgreSQL server), the
// board configuration, the cost of a password hash, the clock, the rate limits on signing up,
// signing in and renewing, and the limits its HTTP server keeps on the wire. Production
// keeps the defaults; tests shorten the hash and hold the clock in their hand.

#include "backend/HashingQueue.h"
#include "backend/HttpLimits.h"
#include "backend/PasswordHasher.h"
#include "backend/RateLimits.h"
#include "backend/UtcTime.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace backend {

class Database;

struct BackendOptions {
    BackendOptions() = default;
    // The fields in their order; callers that set up a service without a server leave `http` out.
    BackendOptions(std::filesystem::path database, std::filesystem::path boards, PasswordLimits passwords,
                   BackendClock now, HttpLimits limits = {})
        : databaseFile(std::move(database)),
          boardsFile(std::move(boards)),
          passwordLimits(passwords),
          clock(std::move(now)),
          http(limits) {}

    std::filesystem::path databaseFile;
    // A libpq URL (postgresql://…); when given, the service keeps everything on that server
    // instead of `databaseFile`, and any number of processes may serve the same database.
    std::string postgresUrl;
    // Opens the server `postgresUrl` names. Set with the URL by `PostgresDatabase::Serve` in the
    // programs that carry the PostgreSQL storage; the game's own service has none, so the game
    // never loads the PostgreSQL client library.
    std::function<std::unique_ptr<Database>(const std::string& url)> openPostgres;
    // The JSON board configuration read at start-up; empty keeps the boards already stored.
    std::filesystem::path boardsFile;
    PasswordLimits passwordLimits = PasswordLimits::Interactive();
    BackendClock clock = UtcTime::SystemNow;
    HttpLimits http;
    RateLimits rateLimits;
    // Addresses of the load balancers in front of the service, whose X-Forwarded-For names the
    // client for the per-address rate limits; a header from any other peer is ignored.
    std::vector<std::string> trustedProxies;
    // The queue the password hashes take turns in; none shares the process's one.
    HashingQueue* hashingQueue = nullptr;
};

}  // namespace backend
