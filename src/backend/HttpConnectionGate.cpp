/*
 * Runs one polling thread that accepts connections, collects their bytes and hands each whole
 * request to a worker pool. A connection is either in waiting_, where the polling thread reads it
 * and watches its deadlines, or with a worker, which answers and then closes it or gives it back
 * through returned_ and a wake-up. waiting_ therefore needs no lock, while returned_ and the
 * connection counts, which workers also touch, each have a mutex. Bind, and UseTls where wanted,
 * come before Serve; Stop ends its loop.
 */
#include "backend/HttpConnectionGate.h"

#include "backend/BufferedHttpStream.h"
#include "backend/HttpRequestHead.h"
#include "backend/TlsServerContext.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace backend {
namespace {

constexpr int kListenBacklog = 512;                        // connections the system queues for accept
constexpr size_t kReceiveChunkBytes = 16 * 1024;           // bytes read from a socket at a time
constexpr std::chrono::milliseconds kAcceptPause{100};     // out of descriptors: wait before accepting again
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

// Covers the statuses the gate refuses with by itself.
const char* ReasonOf(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 408: return "Request Timeout";
        case 411: return "Length Required";
        case 413: return "Payload Too Large";
        case 431: return "Request Header Fields Too Large";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}

// Sends what the socket takes now; a refusal is best effort and never waits on the client.
void SendNow(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        // A full socket buffer ends the sending as well, so the rest of the bytes is dropped
        // rather than waited for.
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

std::string PeerAddress(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof(text));
    } else if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof(text));
    }
    // Stays empty for any other address family, and such connections then share one count in
    // Admit.
    return text;
}

}  // namespace

HttpConnectionGate::HttpConnectionGate(HttpLimits limits, Processor processor, RefusalBody refusalBody)
    : limits_(limits),
      processor_(std::move(processor)),
      refusalBody_(std::move(refusalBody)),
      wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

HttpConnectionGate::~HttpConnectionGate() {
    if (listener_ >= 0) ::close(listener_);
    if (wake_ >= 0) ::close(wake_);
}

// Tries each address the host resolves to until one can be listened on, and answers the port
// really bound, which the system picks when port is 0. On failure it answers -1 and bindFailure_
// holds the reason, that of the last address whose bind or listen failed.
int HttpConnectionGate::Bind(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int lookup = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (lookup != 0) {
        bindFailure_ = std::string("cannot resolve the address: ") + ::gai_strerror(lookup);
        return -1;
    }
    // Stands only if no socket could be created for any of the addresses.
    bindFailure_ = "no usable address";
    for (const addrinfo* candidate = found; candidate != nullptr && listener_ < 0; candidate = candidate->ai_next) {
        const int socket =
            ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, candidate->ai_protocol);
        if (socket < 0) continue;
        // SO_REUSEADDR alone lets a restart bind past the old connections' TIME_WAIT, and still
        // refuses a port that another socket listens on. SO_REUSEPORT would let a second server
        // share the port and split the players between two databases.
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        if (::bind(socket, candidate->ai_addr, candidate->ai_addrlen) == 0 && ::listen(socket, kListenBacklog) == 0) {
            listener_ = socket;
        } else {
            // Read before close, which may overwrite errno.
            bindFailure_ = std::strerror(errno);
            ::close(socket);
        }
    }
    ::freeaddrinfo(found);
    if (listener_ < 0) return -1;
    sockaddr_storage bound{};
    socklen_t length = sizeof(bound);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length);
    bindFailure_.clear();
    return bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6&>(bound).sin6_port)
                                       : ntohs(reinterpret_cast<const sockaddr_in&>(bound).sin_port);
}

void HttpConnectionGate::UseTls(std::shared_ptr<const TlsServerContext> tls) { tls_ = std::move(tls); }

bool HttpConnectionGate::Serve() {
    // Without the wake descriptor neither Stop nor a returning worker could interrupt the poll.
    if (listener_ < 0 || wake_ < 0) return false;
    workers_ = std::make_unique<WorkerPool>(limits_.workerThreads, limits_.waitingWorkers);
    std::vector<pollfd> polled;
    std::vector<ConnectionPtr> polledConnections;
    while (!stopping_) {
        const Clock::time_point before = Clock::now();
        // Done before the poll list is built, so that connections handed back since the last round
        // are watched in this one.
        TakeBackReturned(before);
        polled.assign({{wake_, POLLIN, 0}});
        // Runs parallel to polled: entry i is the connection behind descriptor i, and null for the
        // wake and listening descriptors.
        polledConnections.assign(1, nullptr);
        // During a pause the listener is left out, because connections still queued on it would
        // make every poll return at once.
        if (before >= acceptPausedUntil_) {
            polled.push_back({listener_, POLLIN, 0});
            polledConnections.push_back(nullptr);
        }
        for (const auto& [socket, connection] : waiting_) {
            polled.push_back({socket, POLLIN, 0});
            // This copy keeps the object alive for the whole round, so a new connection cannot
            // take its address in memory and pass for it in the comparison below.
            polledConnections.push_back(connection);
        }
        const int ready = ::poll(polled.data(), polled.size(), PollTimeoutMs(before));
        if (ready < 0 && errno != EINTR) break;
        const Clock::time_point now = Clock::now();
        for (size_t i = 0; ready > 0 && i < polled.size(); ++i) {
            // Errors and hang-ups are not singled out: they lead to Receive as well, where the
            // read reports them.
            if (polled[i].revents == 0) continue;
            if (polled[i].fd == wake_) {
                uint64_t count = 0;
                // One read resets the counter, however many wake-ups came together; the work they
                // announce is picked up at the top of the next round.
                [[maybe_unused]] const ssize_t drained = ::read(wake_, &count, sizeof(count));
            } else if (polled[i].fd == listener_ && polledConnections[i] == nullptr) {
                AcceptAll(now);
            } else {
                // A connection closed earlier in this round is gone, and its number may be reused.
                const auto found = waiting_.find(polled[i].fd);
                if (found != waiting_.end() && found->second == polledConnections[i]) Receive(polledConnections[i], now);
            }
        }
        ExpireDeadlines(now);
    }
    // Answers already running finish and hand their kept connections back, which close with the
    // rest.
    workers_->Shutdown();
    workers_.reset();
    TakeBackReturned(Clock::now());
    // Copied first, because Close erases from waiting_ and would break a loop over it.
    std::vector<ConnectionPtr> remaining;
    for (const auto& [socket, connection] : waiting_) remaining.push_back(connection);
    for (const ConnectionPtr& connection : remaining) Close(connection);
    return true;
}

void HttpConnectionGate::Stop() {
    // Set before the wake-up, so the loop finds it when the poll returns.
    stopping_ = true;
    Wake();
}

void HttpConnectionGate::Wake() {
    // The count stays in the descriptor until it is read, so a wake-up sent just before the poll
    // begins is not lost.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof(one));
}

void HttpConnectionGate::AcceptAll(Clock::time_point now) {
    while (true) {
        sockaddr_storage peer{};
        socklen_t length = sizeof(peer);
        const int socket = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length,
                                     SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) {
            // The client gave up while queued, or a signal came in; others may still be waiting
            // behind it.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                acceptPausedUntil_ = now + kAcceptPause;
            }
            // The usual way out is an empty queue. When descriptors or memory run short, the
            // queued connections stay with the system until the pause is over.
            return;
        }
        const std::string address = PeerAddress(peer);
        // FD_SET cannot hold a descriptor of FD_SETSIZE or more. The test comes before Admit, so a
        // socket refused for this was never counted and needs no Uncount.
        if (socket >= FD_SETSIZE || !Admit(address)) {
            RefuseSocket(socket, 503);
            continue;
        }
        // An answer goes out in one write, but a refusal or an answer larger than a segment
        // must not wait for the client's delayed acknowledgement (about 40 ms a request).
        const int yes = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        connection->address = address;
        if (tls_) {
            connection->tls = tls_->Accept(socket);
            if (!connection->tls) {
                // Admit has already counted this connection, so closing the socket alone would use
                // up one of the address's places for good.
                Release(*connection);
                continue;
            }
        }
        connection->idleDeadline = now + limits_.idleTimeout;
        waiting_.emplace(socket, std::move(connection));
    }
}

bool HttpConnectionGate::Admit(const std::string& address) {
    const std::lock_guard<std::mutex> lock(countsMutex_);
    // The lookup creates a zero entry for a new address. A refusal removes it again, or the map
    // would grow with every address turned away.
    size_t& fromAddress = perAddress_[address];
    if (open_ >= limits_.maxConnections || fromAddress >= limits_.maxConnectionsPerAddress) {
        if (fromAddress == 0) perAddress_.erase(address);
        return false;
    }
    ++fromAddress;
    ++open_;
    return true;
}

// Takes what the client has sent and lets Examine judge it. A plain socket is read one chunk at a
// time, and since poll reports it again while bytes remain, a busy client cannot keep the loop
// from the others. With TLS, a negative count means nothing more for now and 0 means the end.
void HttpConnectionGate::Receive(const ConnectionPtr& connection, Clock::time_point now) {
    char chunk[kReceiveChunkBytes];
    if (connection->tls) {
        // Everything decrypted is taken now: bytes the session holds no longer wake the poll.
        do {
            const ssize_t n = connection->tls->Read(chunk, sizeof(chunk));
            if (n < 0) break;
            if (n == 0) {
                Close(connection);
                return;
            }
            connection->received.append(chunk, static_cast<size_t>(n));
        } while (connection->tls->HasBuffered());
        Examine(connection, now);
        return;
    }
    const ssize_t n = ::recv(connection->socket, chunk, sizeof(chunk), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
        Close(connection);
        return;
    }
    connection->received.append(chunk, static_cast<size_t>(n));
    Examine(connection, now);
}

void HttpConnectionGate::Examine(const ConnectionPtr& connection, Clock::time_point now) {
    if (connection->received.empty()) return;
    // The deadline is set by the request's first bytes and not moved by later ones, so a client
    // sending a byte at a time still runs out of time.
    if (!connection->requestBegun) {
        connection->requestBegun = true;
        connection->requestDeadline = now + limits_.requestTimeout;
    }
    const HttpRequestHead head = HttpRequestHead::Scan(connection->received, limits_.maxHeadBytes);
    switch (head.state()) {
        // More bytes or the deadline decide; until then the connection stays in waiting_.
        case HttpRequestHead::State::Incomplete: return;
        case HttpRequestHead::State::TooLarge: Refuse(connection, 431); return;
        case HttpRequestHead::State::Malformed: Refuse(connection, 400); return;
        case HttpRequestHead::State::Complete: break;
    }
    // The gate finds the end of a body by Content-Length alone, so a body framed in any other way
    // is refused.
    if (head.hasTransferEncoding()) {
        Refuse(connection, 411);
        return;
    }
    // Refused from the declared length, before a byte of the body is read.
    if (head.contentLength() > limits_.maxBodyBytes) {
        Refuse(connection, 413);
        return;
    }
    // With a head of 200 bytes and a length of 50, the request is whole at 250. If 300 have
    // arrived, the last 50 stay in received as the start of the next request.
    const size_t whole = head.headBytes() + static_cast<size_t>(head.contentLength());
    if (connection->received.size() >= whole) {
        Dispatch(connection, head, now);
    } else if (head.expectsContinue() && !connection->continueSent) {
        if (connection->tls) {
            connection->tls->WriteNow(kContinue);
        } else {
            SendNow(connection->socket, kContinue);
        }
        connection->continueSent = true;
    }
}

void HttpConnectionGate::Dispatch(const ConnectionPtr& connection, const HttpRequestHead& head,
                                  Clock::time_point now) {
    const size_t bodyBytes = static_cast<size_t>(head.contentLength());
    // The gate has dealt with the Expect header itself, so the processor gets the head without it.
    std::string request = head.HeadWithoutExpect(connection->received);
    request.append(connection->received, head.headBytes(), bodyBytes);
    connection->received.erase(0, head.headBytes() + bodyBytes);
    connection->requestBegun = false;
    connection->continueSent = false;
    ++connection->served;
    // The request being dispatched is already counted: with a limit of 100, the hundredth answer
    // is the one that closes.
    const bool closeAfter = connection->served >= limits_.keepAliveMaxRequests;
    // From here on the polling thread neither reads the connection nor applies its deadlines.
    // Callers must pass a pointer of their own and not the element in waiting_, which this erase
    // destroys while the task below still has to copy it.
    waiting_.erase(connection->socket);
    // Counted from the dispatch, so time spent waiting for a worker and making the answer comes
    // out of it too.
    const Clock::time_point writeDeadline = now + limits_.writeTimeout;
    workers_->Enqueue([this, connection, request = std::move(request), closeAfter, writeDeadline]() mutable {
        BufferedHttpStream stream(std::move(request), connection->socket, writeDeadline, connection->tls.get());
        bool connectionClosed = false;
        // The answer only gathers in the stream here and goes out with Flush below.
        const bool processed = processor_(stream, closeAfter, connectionClosed);
        if (!processed || connectionClosed || closeAfter) {
            // Given back before the answer's last bytes go out, and closed at once: the client
            // reconnects as soon as it has read the answer, and its old connection must no
            // longer count against its address by then.
            Uncount(*connection);
            stream.Flush();
            // Not Release, which would count the connection off a second time. A worker may use
            // only the forms taking a Connection, as the one taking the pointer changes waiting_.
            Close(*connection);
            return;
        }
        if (!stream.Flush()) {
            Release(*connection);
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(returnedMutex_);
            returned_.push_back(connection);
        }
        // Sent after the connection is in the list, so the loop is sure to find it on waking.
        Wake();
    });
}

void HttpConnectionGate::TakeBackReturned(Clock::time_point now) {
    std::vector<ConnectionPtr> returned;
    {
        const std::lock_guard<std::mutex> lock(returnedMutex_);
        // Swapped out so that Examine runs without the lock and workers can go on handing back
        // connections.
        returned.swap(returned_);
    }
    for (const ConnectionPtr& connection : returned) {
        connection->idleDeadline = now + limits_.idleTimeout;
        waiting_.emplace(connection->socket, connection);
        // A client may have sent its next request behind the last one.
        Examine(connection, now);
    }
}

// Gathers the expired connections before closing them, since Close erases from the map being
// walked. One that has begun a request is judged by its request deadline and told 408; one that
// has not is closed without a word.
void HttpConnectionGate::ExpireDeadlines(Clock::time_point now) {
    std::vector<ConnectionPtr> idle;
    std::vector<ConnectionPtr> late;
    for (const auto& [socket, connection] : waiting_) {
        if (connection->requestBegun && now >= connection->requestDeadline) late.push_back(connection);
        if (!connection->requestBegun && now >= connection->idleDeadline) idle.push_back(connection);
    }
    for (const ConnectionPtr& connection : idle) Close(connection);
    for (const ConnectionPtr& connection : late) Refuse(connection, 408);
}

// Finds the nearest moment at which the loop must act even if no descriptor wakes it: the end of
// an accept pause or the earliest deadline. A deadline 0.4 ms away gives a wait of 1 ms, and one
// that passed 5 ms ago gives 0.
int HttpConnectionGate::PollTimeoutMs(Clock::time_point now) const {
    Clock::time_point next = now + limits_.idleTimeout;
    if (acceptPausedUntil_ > now) next = std::min(next, acceptPausedUntil_);
    for (const auto& [socket, connection] : waiting_) {
        next = std::min(next, connection->requestBegun ? connection->requestDeadline : connection->idleDeadline);
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
    // Rounded up, so a deadline that is due in a fraction of a millisecond is not polled for
    // again and again with a zero wait.
    return static_cast<int>(std::max<int64_t>(wait + 1, 0));
}

void HttpConnectionGate::Refuse(const ConnectionPtr& connection, int status) { Close(connection, status); }

std::string HttpConnectionGate::RefusalAnswer(int status) const {
    const std::string body = refusalBody_(status);
    // The length is counted in bytes from the body itself, and the answer announces the close
    // because a refused connection is never used again.
    return "HTTP/1.1 " + std::to_string(status) + " " + ReasonOf(status) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

void HttpConnectionGate::RefuseSocket(int socket, int status) {
    SendNow(socket, RefusalAnswer(status));
    // No more bytes are read: the refused request's remaining body is left unread.
    ::shutdown(socket, SHUT_WR);
    ::close(socket);
}

// For the polling thread only, since it changes waiting_. A refusal of 0 closes without an answer;
// any other status is sent first, as far as the socket takes it at once.
void HttpConnectionGate::Close(const ConnectionPtr& connection, int refusal) {
    const auto found = waiting_.find(connection->socket);
    // Compared by identity too, because the descriptor number may by now belong to a newer
    // connection.
    if (found != waiting_.end() && found->second == connection) waiting_.erase(found);
    if (refusal != 0 && connection->tls) {
        connection->tls->WriteNow(RefusalAnswer(refusal));
        ::shutdown(connection->socket, SHUT_WR);
    } else if (refusal != 0) {
        RefuseSocket(connection->socket, refusal);
        // RefuseSocket has closed the descriptor. Left in place, the number would be closed again
        // by Release, perhaps after the system had given it to another connection.
        connection->socket = -1;
    }
    Release(*connection);
}

// Ends an admitted connection completely: descriptor, TLS session and its place in the counts. It
// leaves waiting_ alone, so workers may call it.
void HttpConnectionGate::Release(Connection& connection) {
    Close(connection);
    Uncount(connection);
}

void HttpConnectionGate::Close(Connection& connection) {
    // The session goes first, while the socket it was made on is still open.
    connection.tls.reset();
    if (connection.socket >= 0) ::close(connection.socket);
    connection.socket = -1;
}

// Must run exactly once for each connection that Admit let in; a second call would free a place
// that another connection still holds. Dropping the entry at 0 keeps the map to addresses with
// open connections.
void HttpConnectionGate::Uncount(const Connection& connection) {
    const std::lock_guard<std::mutex> lock(countsMutex_);
    const auto count = perAddress_.find(connection.address);
    if (count != perAddress_.end() && --count->second == 0) perAddress_.erase(count);
    --open_;
}

}  // namespace backend
