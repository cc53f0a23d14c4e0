#pragma once
// The game-backend service on the wire: one POST route per `BackendService` operation
// ("/v1/<operation>"), a JSON object as the request body, the caller's token in
// "Authorization: Bearer <token>", and the operation's status and JSON body as the answer. It
// refuses oversized bodies (413), malformed or too deeply nested JSON (400) before the service
// sees them, and answers every other fault as a JSON error. Each worker thread gets its own
// `BackendService` on the same database file from the factory, since a service serves one
// thread. It never logs a header or a body, so tokens and passwords stay off the log. The
// administration operations are not routed: they belong to the operator's command line.

#include "backend/BackendService.h"

#include <httplib.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace backend {

struct ServiceOperation;

class BackendHttpServer {
public:
    static constexpr size_t kMaxBodyBytes = 64 * 1024;  // bytes of a request body, at most
    static constexpr int kMaxJsonDepth = 32;            // nested objects and arrays in a body
    static constexpr size_t kWorkerThreads = 8;         // connections served at once
    static constexpr time_t kReadTimeoutSeconds = 5;    // a client that stops sending is dropped
    static constexpr time_t kWriteTimeoutSeconds = 5;   // a client that stops reading is dropped
    // An idle keep-alive connection holds a worker; a short wait keeps idle clients from
    // starving the others.
    static constexpr time_t kKeepAliveSeconds = 2;
    // Requests on one connection before it closes: a game's cloud save is six, so each save
    // frees its worker afterwards and fifty saving players share eight workers fairly.
    static constexpr size_t kKeepAliveMaxRequests = 6;

    using ServiceFactory = std::function<std::unique_ptr<BackendService>()>;
    // Receives one line per answered request: method, path and status, nothing else.
    using RequestLog = std::function<void(const std::string&)>;

    explicit BackendHttpServer(ServiceFactory factory, RequestLog log = {});
    ~BackendHttpServer();
    BackendHttpServer(const BackendHttpServer&) = delete;
    BackendHttpServer& operator=(const BackendHttpServer&) = delete;

    // Binds `host`:`port`; false when the address cannot be bound.
    bool Bind(const std::string& host, int port);
    // Binds `host` on a port the system picks and answers it, or -1.
    int BindToAnyPort(const std::string& host);
    // Serves on the bound socket until `Stop()`; false when serving failed.
    bool ListenAfterBind();
    // Ends `ListenAfterBind()` from any thread.
    void Stop();

private:
    void Route(const ServiceOperation& operation);
    BackendService& ServiceOfThisThread();

    ServiceFactory factory_;
    httplib::Server server_;
    std::mutex servicesMutex_;
    std::map<std::thread::id, std::unique_ptr<BackendService>> services_;
};

}  // namespace backend
