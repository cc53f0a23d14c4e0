#pragma once
// HttpGameServerClient talks to the hosted game-backend service (outpost-backend) with JSON
// over HTTP: one POST "/v1/<operation>" per request, the sign-in token as a bearer
// authorisation, the service's status and JSON body as the answer. One keep-alive connection,
// made and used on the worker thread of QueuedGameServerClient. A service that cannot be
// reached in time answers "no-connection". It never logs a body, a header or the token.

#include <ctime>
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
    // std::invalid_argument.
    HttpGameServerClient(engine::Runtime& runtime, const std::string& baseUrl);
    ~HttpGameServerClient() override;

protected:
    ServiceResult Exchange(const std::string& operation, const std::string& token,
                           const nlohmann::json& request) override;
    void CloseOnWorker() override;

private:
    std::string origin_;                    // scheme, host and port, checked
    std::unique_ptr<httplib::Client> http_;  // the worker's alone
};
