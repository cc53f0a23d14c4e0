/*
 * Turns OpenSSL's results on a non-blocking socket into the three answers of Read and a Write
 * bounded by a deadline. Either call may carry the handshake on. They share failed_: once it is
 * set, by an OpenSSL error or a missed deadline, Read returns 0, Write returns false and the
 * destructor sends no close notice.
 */
#include "backend/TlsConnection.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>

#include <climits>

namespace backend {

TlsConnection::TlsConnection(ssl_st* session, int socket) : session_(session), socket_(socket) {}

TlsConnection::~TlsConnection() {
    // A close notice, best effort: the socket is non-blocking and about to close.
    if (!failed_) SSL_shutdown(session_);
    SSL_free(session_);
    ERR_clear_error();
}

ssize_t TlsConnection::Read(char* buffer, size_t size) {
    if (failed_) return 0;
    const int wanted = size > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
    const int n = SSL_read(session_, buffer, wanted);
    if (n > 0) return n;
    const int error = SSL_get_error(session_, n);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return -1;
    // A closed connection, a failed handshake (a client speaking plain HTTP) or a broken record.
    failed_ = error != SSL_ERROR_ZERO_RETURN;
    // OpenSSL's error queue belongs to the thread, so an entry left here could make SSL_get_error
    // misjudge another session served by it.
    ERR_clear_error();
    return 0;
}

bool TlsConnection::HasBuffered() const { return !failed_ && SSL_pending(session_) > 0; }

bool TlsConnection::Write(std::string_view bytes, Clock::time_point deadline) {
    while (!failed_ && !bytes.empty()) {
        const int chunk = bytes.size() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(bytes.size());
        const int n = SSL_write(session_, bytes.data(), chunk);
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        const int error = SSL_get_error(session_, n);
        if (error != SSL_ERROR_WANT_WRITE && error != SSL_ERROR_WANT_READ) {
            failed_ = true;
            ERR_clear_error();
            break;
        }
        // Counted in whole milliseconds: 0.9 ms left becomes 0 and fails the session.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd waiting{socket_, static_cast<short>(error == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
        if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) failed_ = true;
    }
    return !failed_;
}

// SSL_write is tried before the deadline is looked at, so what the socket accepts goes out; the
// first need to wait fails the session.
void TlsConnection::WriteNow(std::string_view bytes) { Write(bytes, Clock::now()); }

}  // namespace backend
