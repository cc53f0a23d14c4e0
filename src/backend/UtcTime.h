#pragma once
// The service's notion of time: milliseconds since the Unix epoch in UTC, read through an
// injectable clock so that tests can move time by hand, and written as ISO 8601 text. It also
// makes "inDate" identifiers, which lead with their insertion time so they sort by age.

#include <cstdint>
#include <functional>
#include <string>

namespace backend {

// Returns the current time in milliseconds since the Unix epoch (UTC).
using BackendClock = std::function<int64_t()>;

class UtcTime {
public:
    static int64_t SystemNow();
    // "2024-05-01T12:00:00.123Z".
    static std::string FormatIso(int64_t millis);
    // The insertion time as ISO text, a hyphen and 8 random hex digits: unique even for two
    // inserts in the same millisecond.
    static std::string NewInDate(int64_t millis);
};

}  // namespace backend
