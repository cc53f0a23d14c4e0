/*
 * Routes each POST to a service operation and writes its answer as JSON. The gate owns the sockets
 * and hands each stream to the request processor, which matches the path and calls Serve; that
 * parses the body, picks the calling thread's service and runs the operation. Faults raised
 * outside an operation go through the error and exception handlers, so they get the same JSON
 * shape. A server is bound first, then told to listen.
 */
#include "backend/BackendHttpServer.h"

#include "backend/RequestBody.h"
#include "backend/ServiceOperations.h"

#include <exception>
#include <optional>
#include <string_view>
#include <utility>

namespace backend {

namespace {

constexpr std::string_view kBearerPrefix = "Bearer ";
constexpr const char* kJsonType = "application/json";

// The prefix match is case-sensitive: "Bearer abc" gives "abc", while a missing header or another
// scheme gives an empty token, which is still passed to the operation.
std::string BearerToken(const httplib::Request& request) {
    const std::string header = request.get_header_value("Authorization");
    if (header.compare(0, kBearerPrefix.size(), kBearerPrefix) != 0) return {};
    return header.substr(kBearerPrefix.size());
}

constexpr const char* kRetryAfterSeconds = "1";  // when a busy service asks the client to come back

void Answer(httplib::Response& response, const BackendResponse& answer) {
    response.status = answer.status;
    // A rate-limited request is told when to come back, in the header clients and proxies read.
    if (answer.status == 429 && answer.body.contains("retryAfter")) {
        // dump writes a JSON number as bare digits, so 30 becomes the header value 30; a JSON
        // string would keep its quotes.
        response.set_header("Retry-After", answer.body["retryAfter"].dump());
    }
    if (answer.status == 503) response.set_header("Retry-After", kRetryAfterSeconds);
    response.set_content(answer.body.dump(), kJsonType);
}

// The error for a status that the server itself answered (no route, oversized body, a
// malformed request line), where no operation wrote a body.
std::string ErrorOfStatus(int status) {
    switch (status) {
        case 400: return "bad request";
        case 404: return "no such operation";
        case 405: return "method not allowed";
        case 408: return "request took too long";
        case 411: return "length required";
        case 413: return "request too large";
        case 414: return "request line too long";
        case 431: return "request head too large";
        case 503: return "too many connections";
        // For example, 418 gives "request refused" and 502 gives "internal error".
        default: return status < 500 ? "request refused" : "internal error";
    }
}

}  // namespace

// The gate's callback uses server_, which is declared before gate_ and therefore is built earlier
// and destroyed later. Keep that member order.
BackendHttpServer::BackendHttpServer(ServiceFactory factory, RequestLog log, HttpLimits limits)
    : factory_(std::move(factory)),
      gate_(
          limits,
          [this](httplib::Stream& stream, bool closeConnection, bool& connectionClosed) {
              return server_.Process(stream, closeConnection, connectionClosed);
          },
          [](int status) { return BackendResponse::Error(status, ErrorOfStatus(status)).body.dump(); }) {
    server_.set_payload_max_length(limits.maxBodyBytes);
    server_.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&,
                                                                     httplib::Response& response) {
        // A body is already present when an operation answered with an error status itself;
        // replacing it would lose the operation's own error and detail.
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        Answer(response, BackendResponse::Error(response.status, ErrorOfStatus(response.status)));
        return httplib::Server::HandlerResponse::Handled;
    }));
    // The exception's text is kept out of the answer; the client sees only the fixed message.
    server_.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        Answer(response, BackendResponse::Error(500, "internal error"));
    });
    // An empty std::function throws when called, so the logger is installed only when one was
    // given.
    if (log) {
        server_.set_logger([log = std::move(log)](const httplib::Request& request, const httplib::Response& response) {
            log(request.method + " " + request.path + " " + std::to_string(response.status));
        });
    }

    // The table lives as long as the program, so the route may keep pointers into it. The one
    // pattern names every operation, so any other path is left unrouted, as before.
    std::string names;
    // Builds an alternation such as a|b|c. The map's keys and the pattern come from the same
    // names, so a path that matches the route has an entry and at() finds it.
    for (const ServiceOperation& operation : ServiceOperations()) {
        operations_.emplace(operation.name, &operation);
        if (!names.empty()) names += '|';
        names += operation.name;
    }
    server_.Post("/v1/(" + names + ")", [this](const httplib::Request& request, httplib::Response& response) {
        Serve(*operations_.at(std::string_view(request.matches[1].first, request.matches[1].second)), request,
              response);
    });
}

// The services and the operation table are destroyed before the gate, so serving is stopped while
// they still exist.
BackendHttpServer::~BackendHttpServer() { Stop(); }

// The gate answers the bound port, so only a positive number is success.
bool BackendHttpServer::Bind(const std::string& host, int port) { return gate_.Bind(host, port) > 0; }

const std::string& BackendHttpServer::BindFailure() const { return gate_.bindFailure(); }

void BackendHttpServer::UseTls(std::shared_ptr<const TlsServerContext> tls) { gate_.UseTls(std::move(tls)); }

int BackendHttpServer::BindToAnyPort(const std::string& host) { return gate_.Bind(host, 0); }

bool BackendHttpServer::ListenAfterBind() { return gate_.Serve(); }

void BackendHttpServer::Stop() { gate_.Stop(); }

void BackendHttpServer::Serve(const ServiceOperation& operation, const httplib::Request& request,
                              httplib::Response& response) {
    nlohmann::json body;
    if (auto refusal = RequestBody::Parse(request.body, operation.takesRequest, body)) {
        Answer(response, *refusal);
        return;
    }
    BackendService& service = ServiceOfThisThread();
    // The service is reused by later requests on this thread, so the address is set anew before
    // each call; otherwise a request could be counted under the previous client's address.
    service.SetClientAddress(request.remote_addr, request.get_header_value("X-Forwarded-For"));
    Answer(response, operation.call(service, BearerToken(request), body));
}

BackendService& BackendHttpServer::ServiceOfThisThread() {
    // The lock covers the map and the factory call, so services are created one at a time. The
    // returned reference stays valid after unlocking because later insertions do not move the
    // service. If the factory throws, the slot stays null and the thread's next request tries
    // again.
    const std::lock_guard<std::mutex> lock(servicesMutex_);
    std::unique_ptr<BackendService>& service = services_[std::this_thread::get_id()];
    if (!service) service = factory_();
    return *service;
}

}  // namespace backend
