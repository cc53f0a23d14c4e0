/*
 * Answers no to each sign-in question, handing Authenticate's answer to the runtime's Post rather
 * than calling the handler directly.
 */
#include "server/DesktopGamesSignIn.h"

#include <utility>

#include "engine/Runtime.h"

DesktopGamesSignIn::DesktopGamesSignIn(engine::Runtime& runtime) : runtime_(runtime) {}

bool DesktopGamesSignIn::Available() const { return false; }

void DesktopGamesSignIn::Configure(const GamesSignInOptions&) {}

void DesktopGamesSignIn::Activate() {}

bool DesktopGamesSignIn::IsAuthenticated() const { return false; }

void DesktopGamesSignIn::Authenticate(std::function<void(bool)> done) {
    runtime_.Post([done = std::move(done)] {
        // Calling an empty std::function would throw, so a missing handler is skipped.
        if (done) done(false);
    });
}

std::optional<std::string> DesktopGamesSignIn::IdToken() const { return std::nullopt; }
