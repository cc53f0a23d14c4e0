/*
 * Builds success and error answers in one JSON shape.
 */
#include "backend/BackendResponse.h"

#include <utility>

namespace backend {

BackendResponse BackendResponse::Ok(nlohmann::json body) { return BackendResponse{200, std::move(body)}; }

BackendResponse BackendResponse::Error(int status, std::string error, std::string detail) {
    nlohmann::json body = {{"error", std::move(error)}};
    // An empty detail leaves the key out, so clients must treat "detail" as optional.
    if (!detail.empty()) body["detail"] = std::move(detail);
    return BackendResponse{status, std::move(body)};
}

}  // namespace backend
