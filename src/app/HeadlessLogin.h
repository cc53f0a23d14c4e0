#pragma once
// Answers the login scene for the headless runner as a new player would: when the nickname
// panel asks for a name it types one made from the account's id and confirms it, and tries
// another if the service refuses it (a name already taken). Everything else of the login runs by
// itself. It reads the screen and presses its button, nothing more.

#include <cstdint>
#include <string>

class HeadlessLogin {
public:
    // Frames between two confirmations while the panel stays open (the answer comes first).
    static constexpr int kRetryFrames = 30;
    static constexpr int kMaxAttempts = 10;
    static constexpr const char* kNamePrefix = "병사";

    explicit HeadlessLogin(std::string accountId) : accountId_(std::move(accountId)) {}

    // Before each frame of the login scene.
    void BeforeFrame();

    // The name of attempt `attempt` (0 first): the prefix and eight hex digits from the id.
    static std::string Nickname(const std::string& accountId, int attempt);

private:
    std::string accountId_;
    int attempts_ = 0;
    int framesSincePress_ = kRetryFrames;
};
