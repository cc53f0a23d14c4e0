#pragma once
// How one `BackendService` is set up: its SQLite file, the board configuration, the cost of a
// password hash and the clock. Production keeps the defaults; tests shorten the hash and hold
// the clock in their hand.

#include "backend/PasswordHasher.h"
#include "backend/UtcTime.h"

#include <filesystem>

namespace backend {

struct BackendOptions {
    std::filesystem::path databaseFile;
    // The JSON board configuration read at start-up; empty keeps the boards already stored.
    std::filesystem::path boardsFile;
    PasswordLimits passwordLimits = PasswordLimits::Interactive();
    BackendClock clock = UtcTime::SystemNow;
};

}  // namespace backend
