/*
 * Answers game requests from a backend service held in this process. Exchange opens the service if
 * needed, looks the operation up by name, calls it and turns the response into a ServiceResult.
 * The base class's worker drives the opening, the exchanges and the closing, so service_ needs no
 * lock.
 */
#include "server/EmbeddedGameServer.h"

#include <exception>
#include <utility>

#include "backend/BackendService.h"
#include "backend/ServiceOperations.h"

namespace {

// A missing or non-text field gives an empty string, so an error body without "detail" still
// converts.
std::string TextField(const nlohmann::json& body, const char* name) {
    const auto field = body.find(name);
    return field != body.end() && field->is_string() ? field->get<std::string>() : std::string();
}

ServiceResult ToResult(const backend::BackendResponse& response) {
    if (response.succeeded()) return ServiceResult::Success(response.body.dump());
    return ServiceResult::Failure(std::to_string(response.status), TextField(response.body, "error"),
                                  TextField(response.body, "detail"), response.body.dump());
}

}  // namespace

// The base is initialised before options_, so it takes its copy of the clock before the original
// is moved away.
EmbeddedGameServer::EmbeddedGameServer(engine::Runtime& runtime, std::filesystem::path databaseFile,
                                       std::filesystem::path boardsFile, backend::PasswordLimits passwordLimits,
                                       backend::BackendClock clock)
    : QueuedGameServerClient(runtime, clock),
      options_{std::move(databaseFile), std::move(boardsFile), passwordLimits, std::move(clock)} {}

// The worker must stop here: by the time the base destructor runs, service_ and these overrides
// are already gone.
EmbeddedGameServer::~EmbeddedGameServer() { StopWorker(); }

ServiceResult EmbeddedGameServer::Exchange(const std::string& operation, const std::string& token,
                                           const nlohmann::json& request) {
    // A file that cannot be opened (or a broken board file) leaves the game offline, as an
    // unreachable server would; the next request tries again.
    std::string error;
    if (!OpenService(error)) return ServiceResult::NoConnection("the local game service could not start: " + error);
    const backend::ServiceOperation* found = backend::FindServiceOperation(operation);
    if (found == nullptr) return ToResult(backend::BackendResponse::Error(404, "no such operation"));
    return ToResult(found->call(*service_, token, request));
}

bool EmbeddedGameServer::OpenService(std::string& error) {
    if (service_) return true;
    try {
        service_ = std::make_unique<backend::BackendService>(options_);
    } catch (const std::exception& failure) {
        // service_ stays empty when the constructor throws, which is what lets a later call try
        // again.
        error = failure.what();
        return false;
    }
    return true;
}

// The error is dropped here; if opening fails, the next Exchange tries again and reports its own.
void EmbeddedGameServer::OpenOnWorker() {
    std::string error;
    OpenService(error);
}

void EmbeddedGameServer::CloseOnWorker() { service_.reset(); }
