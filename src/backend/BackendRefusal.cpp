/*
 * Wraps a finished answer in an exception.
 */
#include "backend/BackendRefusal.h"

#include <utility>

namespace backend {

// The base is initialized before response_, so the error text is copied out before the response is
// moved.
BackendRefusal::BackendRefusal(BackendResponse response)
    : std::runtime_error(response.body.value("error", std::string("refused"))), response_(std::move(response)) {}

BackendRefusal BackendRefusal::BadRequest(std::string detail) {
    return BackendRefusal(BackendResponse::Error(400, "bad request", std::move(detail)));
}

}  // namespace backend
