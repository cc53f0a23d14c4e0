#pragma once
// The game-backend service on the wire: one POST route per `BackendService` operation
// ("/v1/<operation>"), a JSON object as the request body, the caller's token in
// "Authorization: Bearer <token>", and the operation's status and JSON body as the answer. It
// refuses malformed or too deeply nested JSON (400) before the service sees it, and answers
// every other fault as a JSON error; sockets, deadlines and size limits are its
// `HttpConnectionGate`'s, so a slow or idle client never holds a worker. Each worker thread gets
// its own `BackendService` on the same database file from the factory, since a service serves
// one thread. It never logs a header or a body, so tokens and passwords stay off the log. The
// administration operations are not routed: they belong to the operator's command line.

#include "backend/BackendService.h"
#include "backend/HttpConnectionGate.h"
#include "backend/HttpLimits.h"
#include "backend/HttpRequestProcessor.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace backend {

struct ServiceOperation;
class TlsServerContext;

class BackendHttpServer {
public:
    using ServiceFactory = std::function<std::unique_ptr<BackendService>()>;
    // Receives one line per answered request: method, path and status, nothing else.
    using RequestLog = std::function<void(const std::string&)>;

    explicit BackendHttpServer(ServiceFactory factory, RequestLog log = {}, HttpLimits limits = {});
    ~BackendHttpServer();
    BackendHttpServer(const BackendHttpServer&) = delete;
    BackendHttpServer& operator=(const BackendHttpServer&) = delete;

    // Binds `host`:`port`; false when the address cannot be bound (`BindFailure()` says why),
    // also when another server already listens there.
    bool Bind(const std::string& host, int port);
    const std::string& BindFailure() const;
    // Serves TLS with this identity on every connection accepted afterwards.
    void UseTls(std::shared_ptr<const TlsServerContext> tls);
    // Binds `host` on a port the system picks and answers it, or -1.
    int BindToAnyPort(const std::string& host);
    // Serves on the bound socket until `Stop()`; false when serving failed.
    bool ListenAfterBind();
    // Ends `ListenAfterBind()` from any thread.
    void Stop();

private:
    // Answers one request for the operation `operation`.
    void Serve(const ServiceOperation& operation, const httplib::Request& request, httplib::Response& response);
    BackendService& ServiceOfThisThread();

    ServiceFactory factory_;
    HttpRequestProcessor server_;
    HttpConnectionGate gate_;
    std::mutex servicesMutex_;
    std::map<std::thread::id, std::unique_ptr<BackendService>> services_;
    // The routed operations by name: one route matches every operation's path, and the name
    // is looked up here, instead of the library trying one pattern per operation in turn.
    std::unordered_map<std::string_view, const ServiceOperation*> operations_;
};

}  // namespace backend
