#pragma once
// One answer of the game-backend service: an HTTP-like status and a JSON body. The service's
// operations return it as-is; the HTTP server sends it on the wire and the embedded client hands
// it to the game. It knows the shape of an error body ("error", optional "detail") and nothing
// about which operation produced it.

#include <nlohmann/json.hpp>

#include <string>

namespace backend {

struct BackendResponse {
    int status = 200;
    nlohmann::json body = nlohmann::json::object();

    static BackendResponse Ok(nlohmann::json body = nlohmann::json::object());
    static BackendResponse Error(int status, std::string error, std::string detail = {});

    bool succeeded() const { return status >= 200 && status < 300; }
};

}  // namespace backend
