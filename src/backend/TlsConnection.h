#pragma once
// One server-side TLS session on a non-blocking client socket: the handshake runs as the
// client's bytes arrive, reads hand out decrypted bytes without ever waiting, and writes send an
// answer within a deadline. It neither owns nor closes the socket; the connection gate does. One
// thread uses it at a time (the gate's, then the worker answering the request).

#include <chrono>
#include <cstddef>
#include <string_view>
#include <sys/types.h>

struct ssl_st;

namespace backend {

class TlsConnection {
public:
    using Clock = std::chrono::steady_clock;

    // Takes ownership of `session`, already bound to `socket` and set to accept.
    TlsConnection(ssl_st* session, int socket);
    ~TlsConnection();
    TlsConnection(const TlsConnection&) = delete;
    TlsConnection& operator=(const TlsConnection&) = delete;

    // Decrypted bytes into `buffer`: their count; 0 when the client closed or the session failed;
    // -1 when nothing is ready yet (the handshake, or a record not yet whole).
    ssize_t Read(char* buffer, size_t size);
    // Decrypted bytes already held, which the socket's readiness no longer signals.
    bool HasBuffered() const;
    // Sends all of `bytes` before `deadline`; false when it could not.
    bool Write(std::string_view bytes, Clock::time_point deadline);
    // Sends what goes out now, without waiting: for refusals, which never wait on the client.
    void WriteNow(std::string_view bytes);

private:
    ssl_st* session_;
    int socket_;
    bool failed_ = false;
};

}  // namespace backend
