/*
 * Watches the nickname panel frame by frame and, while it is open, types a generated name and
 * clicks confirm. A counter of frames spaces the tries, and a counter of attempts both varies the
 * name and ends the trying.
 */
#include "app/HeadlessLogin.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "server/LoginManager.h"

std::string HeadlessLogin::Nickname(const std::string& accountId, int attempt) {
    // FNV-1a over the id and the attempt: a stable, well-spread name for each account.
    std::uint32_t hash = 2166136261u;
    const std::string seed = accountId + "#" + std::to_string(attempt);
    for (unsigned char c : seed) hash = (hash ^ c) * 16777619u;
    constexpr char kDigits[] = "0123456789abcdef";
    std::string name = kNamePrefix;
    // Highest digit first, with leading zeros kept, so the names have one length.
    for (int shift = 28; shift >= 0; shift -= 4) name.push_back(kDigits[(hash >> shift) & 0xF]);
    return name;
}

void HeadlessLogin::BeforeFrame() {
    LoginManager& login = LoginManager::instance();
    if (login.nicknamePanel == nullptr || !login.nicknamePanel->activeInHierarchy()) return;
    // The counter starts at the limit, so the first frame with the panel open confirms at once.
    if (++framesSincePress_ < kRetryFrames) return;
    if (attempts_ >= kMaxAttempts) {
        // Going one past the limit makes the error appear once.
        if (attempts_ == kMaxAttempts) engine::Log::Error("every nickname the headless player tried was refused");
        attempts_ = kMaxAttempts + 1;
        return;
    }
    if (login.nicknameInput != nullptr) login.nicknameInput->SetText(Nickname(accountId_, attempts_));
    ++attempts_;
    framesSincePress_ = 0;
    if (engine::GameObject* confirm = engine::Scene::Current().Find("NicknameConfirm")) {
        if (auto* button = confirm->GetComponent<engine::Button>()) button->Click();
    }
}
