#include "backend/RequestBody.h"

#include "backend/CompactJsonReader.h"

namespace backend {
namespace {

struct TooDeep {};

// Whether `body` opens an object or array inside kMaxJsonDepth others anywhere, strings
// skipped. Where it does not, the parser can never reach that depth either, and the body is
// parsed without the depth check on every bracket.
bool MayNestTooDeep(const std::string& body) {
    int depth = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '"') {
            for (++i; i < body.size() && body[i] != '"'; ++i) {
                if (body[i] == '\\') ++i;
            }
        } else if (c == '{' || c == '[') {
            if (depth >= RequestBody::kMaxJsonDepth) return true;
            ++depth;
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return false;
}

}  // namespace

std::optional<BackendResponse> RequestBody::Parse(const std::string& body, bool takesRequest, nlohmann::json& parsed) {
    if (body.empty() && !takesRequest) {
        parsed = nlohmann::json::object();
        return std::nullopt;
    }
    const nlohmann::json::parser_callback_t limitDepth = [](int depth, nlohmann::json::parse_event_t event,
                                                            nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        if (opens && depth >= kMaxJsonDepth) throw TooDeep{};
        return true;
    };
    try {
        // The plain JSON of nearly every request is read in one quick pass; the parser takes
        // the rest, and names the fault of a text that is not JSON.
        if (auto plain = CompactJsonReader::Read(body, kMaxJsonDepth)) {
            parsed = std::move(*plain);
        } else {
            parsed = MayNestTooDeep(body) ? nlohmann::json::parse(body, limitDepth) : nlohmann::json::parse(body);
        }
    } catch (const TooDeep&) {
        return BackendResponse::Error(400, "bad request",
                                      "JSON nested deeper than " + std::to_string(kMaxJsonDepth));
    } catch (const nlohmann::json::parse_error& error) {
        // The parser's own message quotes the text it read, which may be a password: only the
        // position goes back.
        return BackendResponse::Error(400, "bad request", "malformed JSON at byte " + std::to_string(error.byte));
    } catch (const nlohmann::json::exception&) {
        // The parser refuses a number beyond the range of a double (1e400) with an error of
        // its own kind.
        return BackendResponse::Error(400, "bad request", "malformed JSON: a number out of range");
    }
    if (!parsed.is_object()) return BackendResponse::Error(400, "bad request", "the body must be a JSON object");
    if (!takesRequest && !parsed.empty()) {
        return BackendResponse::Error(400, "bad request", "this operation takes no fields");
    }
    return std::nullopt;
}

}  // namespace backend
