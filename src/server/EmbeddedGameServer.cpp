#include "server/EmbeddedGameServer.h"

#include <exception>
#include <functional>
#include <map>
#include <string_view>
#include <utility>

#include "backend/BackendService.h"

namespace {

using Operation =
    std::function<backend::BackendResponse(backend::BackendService&, std::string_view token, const nlohmann::json&)>;

// The service's operations by the names the wire uses; the administration ones are the
// operator's and stay out of the game's reach.
const std::map<std::string, Operation, std::less<>>& Operations() {
    using backend::BackendService;
    using nlohmann::json;
    static const std::map<std::string, Operation, std::less<>> operations = {
        {"Start", [](BackendService& service, std::string_view, const json&) { return service.Start(); }},
        {"ReadLatestVersion",
         [](BackendService& service, std::string_view, const json&) { return service.ReadLatestVersion(); }},
        {"ReadServerTime",
         [](BackendService& service, std::string_view, const json&) { return service.ReadServerTime(); }},
        {"SignUpWithPassword",
         [](BackendService& service, std::string_view, const json& request) {
             return service.SignUpWithPassword(request);
         }},
        {"SignInWithPassword",
         [](BackendService& service, std::string_view, const json& request) {
             return service.SignInWithPassword(request);
         }},
        {"SignInWithPlatformToken",
         [](BackendService& service, std::string_view, const json& request) {
             return service.SignInWithPlatformToken(request);
         }},
        {"TokenAlive",
         [](BackendService& service, std::string_view token, const json&) { return service.TokenAlive(token); }},
        {"RenewToken",
         [](BackendService& service, std::string_view token, const json&) { return service.RenewToken(token); }},
        {"ReadAccount",
         [](BackendService& service, std::string_view token, const json&) { return service.ReadAccount(token); }},
        {"RegisterNickname",
         [](BackendService& service, std::string_view token, const json& request) {
             return service.RegisterNickname(token, request);
         }},
        {"ReadOwnRows",
         [](BackendService& service, std::string_view token, const json& request) {
             return service.ReadOwnRows(token, request);
         }},
        {"InsertOwnRow",
         [](BackendService& service, std::string_view token, const json& request) {
             return service.InsertOwnRow(token, request);
         }},
        {"UpdateOwnRow",
         [](BackendService& service, std::string_view token, const json& request) {
             return service.UpdateOwnRow(token, request);
         }},
        {"SetRankingColumn",
         [](BackendService& service, std::string_view token, const json& request) {
             return service.SetRankingColumn(token, request);
         }},
        {"ReadRankingPage",
         [](BackendService& service, std::string_view token, const json& request) {
             return service.ReadRankingPage(token, request);
         }},
        {"ReadOwnRank",
         [](BackendService& service, std::string_view token, const json& request) {
             return service.ReadOwnRank(token, request);
         }},
    };
    return operations;
}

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

EmbeddedGameServer::EmbeddedGameServer(engine::Runtime& runtime, std::filesystem::path databaseFile,
                                       std::filesystem::path boardsFile, backend::PasswordLimits passwordLimits,
                                       backend::BackendClock clock)
    : QueuedGameServerClient(runtime),
      options_{std::move(databaseFile), std::move(boardsFile), passwordLimits, std::move(clock)} {}

EmbeddedGameServer::~EmbeddedGameServer() { StopWorker(); }

ServiceResult EmbeddedGameServer::Exchange(const std::string& operation, const std::string& token,
                                           const nlohmann::json& request) {
    if (!service_) {
        // A file that cannot be opened (or a broken board file) leaves the game offline, as an
        // unreachable server would; the next request tries again.
        try {
            service_ = std::make_unique<backend::BackendService>(options_);
        } catch (const std::exception& error) {
            return ServiceResult::NoConnection(std::string("the local game service could not start: ") +
                                               error.what());
        }
    }
    const auto found = Operations().find(operation);
    if (found == Operations().end()) return ToResult(backend::BackendResponse::Error(404, "no such operation"));
    return ToResult(found->second(*service_, token, request));
}

void EmbeddedGameServer::CloseOnWorker() { service_.reset(); }
