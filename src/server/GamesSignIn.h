#pragma once
// The phone's sign-in for games (the Google account for games): the login flow configures it,
// asks it to authenticate the player and takes the id token it issues, which the game-backend
// service then verifies. Only the Android build has a real one; the desktop's
// (DesktopGamesSignIn) is never available, and there the login signs in with a password
// account instead. It says nothing about the service.

#include <functional>
#include <optional>
#include <string>

struct GamesSignInOptions {
    bool requestIdToken = true;
    bool requestServerAuthCode = true;
    bool forceRefresh = false;
    bool debugLogging = false;
};

class GamesSignIn {
public:
    virtual ~GamesSignIn() = default;

    // Whether this device has the platform's sign-in for games at all.
    virtual bool Available() const = 0;
    virtual void Configure(const GamesSignInOptions& options) = 0;
    // Makes this the platform's active sign-in.
    virtual void Activate() = 0;
    virtual bool IsAuthenticated() const = 0;
    // Asks the platform to authenticate the player; `done` tells whether it did, on the main
    // thread in a later frame.
    virtual void Authenticate(std::function<void(bool)> done) = 0;
    // The id token of the authenticated player, or nothing when no one is authenticated.
    virtual std::optional<std::string> IdToken() const = 0;
};
