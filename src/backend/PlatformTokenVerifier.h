#pragma once
// Checks a token that a platform's sign-in for games issued (the phone's Google account for
// games, label "GPGS") and names the player it stands for. The service holds one verifier per
// label; production plugs in one that asks the platform, tests a scripted one. A verifier only
// judges the token: binding the subject to an account is the service's job.

#include <optional>
#include <string>
#include <string_view>

namespace backend {

class PlatformTokenVerifier {
public:
    virtual ~PlatformTokenVerifier() = default;

    // The platform's stable id of the player, or nothing when the token is not valid.
    virtual std::optional<std::string> Verify(std::string_view token) = 0;
};

}  // namespace backend
