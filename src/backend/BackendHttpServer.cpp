#include "backend/BackendHttpServer.h"

#include "backend/ServiceOperations.h"

#include <exception>
#include <optional>
#include <string_view>
#include <utility>

namespace backend {

namespace {

constexpr std::string_view kBearerPrefix = "Bearer ";
constexpr const char* kJsonType = "application/json";

struct TooDeep {};

// The body as JSON, or the 400 answer that refuses it. The depth is checked while parsing, so
// a body of thousands of brackets is refused before it is built.
std::optional<BackendResponse> ParseBody(const std::string& body, bool takesRequest, nlohmann::json& parsed) {
    if (body.empty() && !takesRequest) {
        parsed = nlohmann::json::object();
        return std::nullopt;
    }
    const nlohmann::json::parser_callback_t limitDepth = [](int depth, nlohmann::json::parse_event_t event,
                                                            nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        if (opens && depth >= BackendHttpServer::kMaxJsonDepth) throw TooDeep{};
        return true;
    };
    try {
        parsed = nlohmann::json::parse(body, limitDepth);
    } catch (const TooDeep&) {
        return BackendResponse::Error(400, "bad request",
                                      "JSON nested deeper than " + std::to_string(BackendHttpServer::kMaxJsonDepth));
    } catch (const nlohmann::json::parse_error& error) {
        // The parser's own message quotes the text it read, which may be a password: only the
        // position goes back.
        return BackendResponse::Error(400, "bad request", "malformed JSON at byte " + std::to_string(error.byte));
    }
    if (!parsed.is_object()) return BackendResponse::Error(400, "bad request", "the body must be a JSON object");
    if (!takesRequest && !parsed.empty()) {
        return BackendResponse::Error(400, "bad request", "this operation takes no fields");
    }
    return std::nullopt;
}

std::string BearerToken(const httplib::Request& request) {
    const std::string header = request.get_header_value("Authorization");
    if (header.compare(0, kBearerPrefix.size(), kBearerPrefix) != 0) return {};
    return header.substr(kBearerPrefix.size());
}

void Answer(httplib::Response& response, const BackendResponse& answer) {
    response.status = answer.status;
    response.set_content(answer.body.dump(), kJsonType);
}

// The error for a status that the server itself answered (no route, oversized body, a
// malformed request line), where no operation wrote a body.
std::string ErrorOfStatus(int status) {
    switch (status) {
        case 400: return "bad request";
        case 404: return "no such operation";
        case 405: return "method not allowed";
        case 413: return "request too large";
        case 414: return "request line too long";
        default: return status < 500 ? "request refused" : "internal error";
    }
}

}  // namespace

BackendHttpServer::BackendHttpServer(ServiceFactory factory, RequestLog log) : factory_(std::move(factory)) {
    server_.set_payload_max_length(kMaxBodyBytes);
    server_.set_read_timeout(kReadTimeoutSeconds);
    server_.set_write_timeout(kWriteTimeoutSeconds);
    server_.set_keep_alive_timeout(kKeepAliveSeconds);
    server_.set_keep_alive_max_count(kKeepAliveMaxRequests);
    // The header and the body go out in two writes; without this the body waits for the
    // client's delayed acknowledgement (about 40 ms a request).
    server_.set_tcp_nodelay(true);
    server_.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };

    server_.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&,
                                                                     httplib::Response& response) {
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        Answer(response, BackendResponse::Error(response.status, ErrorOfStatus(response.status)));
        return httplib::Server::HandlerResponse::Handled;
    }));
    server_.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        Answer(response, BackendResponse::Error(500, "internal error"));
    });
    if (log) {
        server_.set_logger([log = std::move(log)](const httplib::Request& request, const httplib::Response& response) {
            log(request.method + " " + request.path + " " + std::to_string(response.status));
        });
    }

    for (const ServiceOperation& operation : ServiceOperations()) {
        Route(operation);
    }
}

BackendHttpServer::~BackendHttpServer() { Stop(); }

bool BackendHttpServer::Bind(const std::string& host, int port) { return server_.bind_to_port(host, port); }

int BackendHttpServer::BindToAnyPort(const std::string& host) { return server_.bind_to_any_port(host); }

bool BackendHttpServer::ListenAfterBind() { return server_.listen_after_bind(); }

void BackendHttpServer::Stop() { server_.stop(); }

void BackendHttpServer::Route(const ServiceOperation& operation) {
    // The table lives as long as the program, so the handler may keep a reference into it.
    server_.Post(std::string("/v1/") + operation.name, [this, &operation](const httplib::Request& request,
                                                                          httplib::Response& response) {
        nlohmann::json body;
        if (auto refusal = ParseBody(request.body, operation.takesRequest, body)) {
            Answer(response, *refusal);
            return;
        }
        Answer(response, operation.call(ServiceOfThisThread(), BearerToken(request), body));
    });
}

BackendService& BackendHttpServer::ServiceOfThisThread() {
    const std::lock_guard<std::mutex> lock(servicesMutex_);
    std::unique_ptr<BackendService>& service = services_[std::this_thread::get_id()];
    if (!service) service = factory_();
    return *service;
}

}  // namespace backend
