#pragma once
// Owns the listening socket and every client connection, and lets only whole requests reach the
// worker threads. One thread waits on all sockets at once: it accepts connections within the
// limits per client address and in all, gathers each request's bytes until the request is
// complete, refuses at once a head that is too long or a declared body that is too large, and
// closes a connection that sits idle or takes too long to send its request. A whole request
// goes to a worker, which answers it and gives the connection back for its next request. With
// a TLS identity every connection speaks TLS, its handshake and records read on the same one
// thread, so a slow TLS client holds no worker either. A worker whose request waits for a shared
// commit lets another worker take the next request meanwhile (`WorkerPool`). It knows nothing of routes or the
// service: the `Processor` answers each request.

#include "backend/HttpLimits.h"
#include "backend/TlsConnection.h"
#include "backend/WorkerPool.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace backend {

class HttpRequestHead;
class TlsServerContext;

class HttpConnectionGate {
public:
    using Clock = std::chrono::steady_clock;
    // Answers one whole request from `stream` (run on a worker); false when nothing could be
    // written. `connectionClosed` turns true when the client asked to close.
    using Processor = std::function<bool(httplib::Stream& stream, bool closeConnection, bool& connectionClosed)>;
    // The JSON body of a refusal the gate answers itself (413, 408, 503, ...).
    using RefusalBody = std::function<std::string(int status)>;

    HttpConnectionGate(HttpLimits limits, Processor processor, RefusalBody refusalBody);
    ~HttpConnectionGate();
    HttpConnectionGate(const HttpConnectionGate&) = delete;
    HttpConnectionGate& operator=(const HttpConnectionGate&) = delete;

    // Binds and listens on `host`:`port` (0: a port the system picks); the port, or -1 with
    // `bindFailure()` saying why. The address is never shared with another listening socket,
    // so a second server on a port already served fails here.
    int Bind(const std::string& host, int port);
    const std::string& bindFailure() const { return bindFailure_; }
    // Makes every connection accepted from now on speak TLS with this identity.
    void UseTls(std::shared_ptr<const TlsServerContext> tls);
    // Serves on the bound socket until `Stop()`; false when nothing was bound.
    bool Serve();
    // Ends `Serve()` from any thread; answers already with a worker are finished first.
    void Stop();

private:
    struct Connection {
        int socket = -1;
        std::string address;
        std::string received;
        Clock::time_point idleDeadline;
        Clock::time_point requestDeadline;
        bool requestBegun = false;
        bool continueSent = false;
        size_t served = 0;
        std::unique_ptr<TlsConnection> tls;  // set when the gate speaks TLS
    };
    using ConnectionPtr = std::shared_ptr<Connection>;

    void AcceptAll(Clock::time_point now);
    void Receive(const ConnectionPtr& connection, Clock::time_point now);
    // Starts the connection's next request when its bytes are all here, or refuses it.
    void Examine(const ConnectionPtr& connection, Clock::time_point now);
    void Dispatch(const ConnectionPtr& connection, const HttpRequestHead& head, Clock::time_point now);
    void Answer(const ConnectionPtr& connection, std::string request, bool closeAfter);
    void TakeBackReturned(Clock::time_point now);
    void ExpireDeadlines(Clock::time_point now);
    int PollTimeoutMs(Clock::time_point now) const;
    // Answers `status` with the refusal body as best it can without waiting, then closes.
    void Refuse(const ConnectionPtr& connection, int status);
    void RefuseSocket(int socket, int status);
    std::string RefusalAnswer(int status) const;
    // Closes the connection, answering `refusal` first when it is a status.
    void Close(const ConnectionPtr& connection, int refusal = 0);
    // Counts a new connection from `address`; false when a limit is reached.
    bool Admit(const std::string& address);
    // Closes the socket and uncounts the connection; a worker may call it.
    void Release(Connection& connection);
    // Release's two halves, for a worker that gives the count back before its last write.
    void Close(Connection& connection);
    void Uncount(const Connection& connection);
    void Wake();

    HttpLimits limits_;
    Processor processor_;
    RefusalBody refusalBody_;
    int listener_ = -1;
    int wake_ = -1;
    std::string bindFailure_;
    std::shared_ptr<const TlsServerContext> tls_;
    std::atomic<bool> stopping_{false};
    Clock::time_point acceptPausedUntil_;

    // Touched by the gate's thread only.
    std::unordered_map<int, ConnectionPtr> waiting_;

    std::mutex countsMutex_;
    std::map<std::string, size_t> perAddress_;  // open connections by client address
    size_t open_ = 0;

    std::unique_ptr<WorkerPool> workers_;
    std::mutex returnedMutex_;
    std::vector<ConnectionPtr> returned_;  // answered and kept open for their next request
};

}  // namespace backend
