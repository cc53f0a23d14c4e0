#pragma once
// HttpGameServerClient talks to the hosted game-backend service (outpost-backend) with JSON
// over HTTP: one POST "/v1/<operation>" per request, the sign-in token as a bearer
// authorisation, the service's status and JSON body as the answer. One keep-alive connection,
// made and used on the worker thread of QueuedGameServerClient. An https:// service is reached
// over TLS with its certificate and host name verified, against the system's authorities or a
// private one the player names; there is no way to skip the check. A service that cannot be
// reached in time, or whose certificate is refused, answers "no-connection". It never logs a
// body, a header or the token.

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "server/QueuedGameServerClient.h"

namespace httplib {
class Client;
}

class HttpGameServerClient : public QueuedGameServerClient {
public:
    static constexpr std::time_t kConnectionTimeoutSeconds = 3;  // to reach the service
    static constexpr std::time_t kReadTimeoutSeconds = 10;       // for an answer to arrive
    static constexpr std::time_t kWriteTimeoutSeconds = 10;      // for a request to leave

    // `baseUrl` is "http://host[:port]" (or https), such as "http://127.0.0.1:8650"; a URL
    // with anything else (no scheme, a path, a user, a bad port) is refused with
    // std::invalid_argument. `certificateAuthority` (a PEM file) is the only authority an https
    // service's certificate may come from; empty trusts the system's. It is refused with
    // std::invalid_argument for an http URL or a file that cannot be read.
    HttpGameServerClient(engine::Runtime& runtime, const std::string& baseUrl,
                         std::filesystem::path certificateAuthority = {}, Clock clock = SystemClock);
    ~HttpGameServerClient() override;

protected:
    ServiceResult Exchange(const std::string& operation, const std::string& token,
                           const nlohmann::json& request) override;
    void CloseOnWorker() override;

private:
    std::string origin_;                    // scheme, host and port, checked
    std::filesystem::path certificateAuthority_;
    std::unique_ptr<httplib::Client> http_;  // the worker's alone
};
