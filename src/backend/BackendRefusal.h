#pragma once
// The exception by which a step deep inside an operation refuses the request (bad input, a dead
// token, a blocked account, a row that is not the caller's). It carries the finished answer;
// `BackendService` catches it at the edge of every operation, so it never leaves the library.

#include "backend/BackendResponse.h"

#include <stdexcept>
#include <string>

namespace backend {

class BackendRefusal : public std::runtime_error {
public:
    explicit BackendRefusal(BackendResponse response);

    // 400 with the error "bad request" and the given detail.
    static BackendRefusal BadRequest(std::string detail);

    const BackendResponse& response() const { return response_; }

private:
    BackendResponse response_;
};

}  // namespace backend
