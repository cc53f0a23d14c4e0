#pragma once
// Turns the text of a request body into the JSON object an operation reads, or into the 400
// answer that refuses it: malformed JSON, invalid UTF-8, a number beyond the range of a double,
// nesting deeper than `kMaxJsonDepth` (checked while parsing, so a body of thousands of brackets
// is refused before it is built), a body that is not an object, or fields sent to an operation
// that takes none. The parser's own message is never passed on, as it may quote a password. It
// checks the shape of a body only; the operation checks its fields.

#include "backend/BackendResponse.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace backend {

class RequestBody {
public:
    static constexpr int kMaxJsonDepth = 32;  // nested objects and arrays in a body

    // Nothing when `body` parsed into `parsed`; otherwise the refusal. An empty body of an
    // operation without a request is an empty object.
    static std::optional<BackendResponse> Parse(const std::string& body, bool takesRequest, nlohmann::json& parsed);
};

}  // namespace backend
