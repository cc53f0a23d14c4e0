#pragma once
// How often one client address and one account may try to sign up, sign in or renew a token
// within a window of time, each operation counted on its own. Past a limit the service answers
// 429 with the seconds until the window ends. The defaults are far above what a player does (a
// sign-in when the game starts, a renewal an hour) and leave room for many players behind one
// carrier's address; they stop scripted guessing. The operator changes them with
// `outpost-backend`'s options. It holds numbers and enforces nothing: the counts live in the
// database (`RateLimitStore`), so every instance of the service shares them.

#include <chrono>
#include <cstdint>

namespace backend {

struct RateLimits {
    // Attempts of one operation from one client address in a window.
    int64_t perAddress = 1200;
    // Attempts of one operation for one account (a login id at sign-up and sign-in) in a window.
    int64_t perAccount = 30;
    // The window the attempts are counted in; it begins with the first attempt.
    std::chrono::milliseconds window{10 * 60 * 1000};
};

}  // namespace backend
