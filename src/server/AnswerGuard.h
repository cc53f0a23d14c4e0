#pragma once
// Keeps the answers of the game-backend service away from a behaviour that is gone. An answer
// arrives in a later frame; by then its caller's scene may have been unloaded (a cloud load
// restarts the login scene). A behaviour holds one guard and wraps each callback in Bind: the
// wrapped callback does nothing once the guard (and so its owner) has been destroyed.

#include <memory>
#include <utility>


class AnswerGuard {
public:
    AnswerGuard() = default;
    AnswerGuard(const AnswerGuard&) = delete;
    AnswerGuard& operator=(const AnswerGuard&) = delete;

    // The handler wrapped so that it runs only while the guard lives; it takes whatever
    // arguments the handler takes (a ServiceResult, a sign-in's bool).
    template <typename Handler>
    auto Bind(Handler handler) const {
        return [alive = std::weak_ptr<const char>(alive_), handler = std::move(handler)](auto&&... arguments) {
            if (alive.lock()) handler(std::forward<decltype(arguments)>(arguments)...);
        };
    }

private:
    std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');
};
