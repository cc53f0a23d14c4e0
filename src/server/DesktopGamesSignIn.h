#pragma once
// The desktop's sign-in for games: there is none, so it reports itself not available, never
// authenticates anyone and has no id token. The login flow then signs in with the password
// account, as on every platform other than Android. It talks to nothing.

#include "server/GamesSignIn.h"

namespace engine {
class Runtime;
}

class DesktopGamesSignIn : public GamesSignIn {
public:
    // Authentication answers (always "no") are posted to `runtime`, which must outlive this.
    explicit DesktopGamesSignIn(engine::Runtime& runtime);

    bool Available() const override;
    void Configure(const GamesSignInOptions& options) override;
    void Activate() override;
    bool IsAuthenticated() const override;
    void Authenticate(std::function<void(bool)> done) override;
    std::optional<std::string> IdToken() const override;

private:
    engine::Runtime& runtime_;
};
