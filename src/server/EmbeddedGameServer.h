#pragma once
// EmbeddedGameServer is the game-backend service in the game's own process: the backend
// library on a SQLite file in the player's data folder, so the game runs with no server. It
// answers exactly as the hosted service would (same statuses and bodies), through the shared
// request queue of QueuedGameServerClient. The service is opened on the worker thread as it
// starts (early, when the game asks with OpenEarly), again at a request after a failed opening,
// and used only there. No platform sign-in verifier is installed on the desktop,
// so a Google sign-in answers the service's refusal.

#include <filesystem>
#include <memory>
#include <string>

#include "backend/BackendOptions.h"
#include "backend/PasswordHasher.h"
#include "backend/UtcTime.h"
#include "server/QueuedGameServerClient.h"

namespace backend {
class BackendService;
}

class EmbeddedGameServer : public QueuedGameServerClient {
public:
    // The cost of the password hashes this service makes on the device. The installation's own
    // account file beside its database keeps the password itself, so a slow hash here guards
    // nothing that reading the folder would not give away, while a new installation's first
    // sign-in pays three of them (the stand-in for the unknown id, the failed sign-in, the
    // sign-up). Hashes made at a higher cost by an older version still verify, at their own cost.
    // The hosted service keeps its interactive cost.
    static backend::PasswordLimits DevicePasswordLimits() { return backend::PasswordLimits::Minimum(); }

    // `databaseFile` is created when missing (its folder must exist); `boardsFile` is the board
    // configuration (content/backend-boards.json). Tests pass their own clock, which both the
    // service and the client's token renewal read.
    EmbeddedGameServer(engine::Runtime& runtime, std::filesystem::path databaseFile, std::filesystem::path boardsFile,
                       backend::PasswordLimits passwordLimits = DevicePasswordLimits(),
                       backend::BackendClock clock = backend::UtcTime::SystemNow);
    ~EmbeddedGameServer() override;

protected:
    ServiceResult Exchange(const std::string& operation, const std::string& token,
                           const nlohmann::json& request) override;
    void OpenOnWorker() override;
    void CloseOnWorker() override;

private:
    // Opens the service unless it is open; false (with why) when it cannot start.
    bool OpenService(std::string& error);

    backend::BackendOptions options_;
    std::unique_ptr<backend::BackendService> service_;  // the worker's alone
};
