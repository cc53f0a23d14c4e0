#pragma once
// The service's operations that a game may call, by the names the wire and the embedded client
// use ("SignInWithPassword"), each with whether it reads a request body and how it calls the
// `BackendService`. The HTTP server routes this table and the embedded client dispatches on it,
// so both speak exactly the same operations. The administration operations are not in it: they
// belong to the operator's command line.

#include "backend/BackendService.h"

#include <functional>
#include <string_view>
#include <vector>

namespace backend {

struct ServiceOperation {
    using Call = std::function<BackendResponse(BackendService&, std::string_view token, const nlohmann::json&)>;

    const char* name;
    bool takesRequest;  // false: the body must be empty or an empty object
    Call call;
};

const std::vector<ServiceOperation>& ServiceOperations();
// The operation named `name`, or nullptr.
const ServiceOperation* FindServiceOperation(std::string_view name);

}  // namespace backend
