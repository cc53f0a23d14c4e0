/*
 * Loads a certificate chain and key into one OpenSSL context and makes server sessions from it.
 * Each session talks to its socket through a custom BIO whose callbacks wrap send and recv. The
 * callbacks report a socket that is not ready as a retry, which TlsConnection then sees as
 * WANT_READ or WANT_WRITE instead of a failure.
 */
#include "backend/TlsServerContext.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace backend {
namespace {

// Takes the oldest queued error, the first one raised, and drops the rest so they cannot be
// reported for a later call.
std::string LastError() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "unknown TLS error";
    char text[256];
    ERR_error_string_n(code, text, sizeof(text));
    return text;
}

// The descriptor itself is stored in the BIO's data pointer, put there by Accept; it is a number
// and must not be dereferenced.
int SocketOf(BIO* bio) { return static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(bio))); }

// The session's bytes go through send and recv with MSG_NOSIGNAL, like every other write of the
// server: OpenSSL's own socket BIO writes with write(), and a client gone before its answer
// would then end the whole server with SIGPIPE.
int SocketWrite(BIO* bio, const char* data, int size) {
    // A retry flag left from an earlier call would make a hard error look like a socket that is
    // merely not ready.
    BIO_clear_retry_flags(bio);
    const ssize_t n = ::send(SocketOf(bio), data, static_cast<size_t>(size), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) BIO_set_retry_write(bio);
    return static_cast<int>(n);
}

int SocketRead(BIO* bio, char* data, int size) {
    BIO_clear_retry_flags(bio);
    const ssize_t n = ::recv(SocketOf(bio), data, static_cast<size_t>(size), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) BIO_set_retry_read(bio);
    return static_cast<int>(n);
}

// OpenSSL flushes the BIO during the handshake and takes 0 for a failure, so flush reports success
// although nothing is buffered here.
long SocketControl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

// OpenSSL refuses to read or write through a BIO that is not marked as initialised.
int SocketCreate(BIO* bio) {
    BIO_set_init(bio, 1);
    return 1;
}

// Built on the first call and kept for the life of the process, since every session's BIO points
// to it.
BIO_METHOD* SocketMethod() {
    static BIO_METHOD* const method = [] {
        BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "outpost socket");
        BIO_meth_set_write(made, SocketWrite);
        BIO_meth_set_read(made, SocketRead);
        BIO_meth_set_ctrl(made, SocketControl);
        BIO_meth_set_create(made, SocketCreate);
        return made;
    }();
    return method;
}

}  // namespace

TlsServerContext::TlsServerContext(const std::filesystem::path& certificateChain,
                                   const std::filesystem::path& privateKey)
    : context_(SSL_CTX_new(TLS_server_method())) {
    if (context_ == nullptr) throw std::runtime_error("TLS cannot start: " + LastError());
    // A constructor that throws never reaches the destructor, so the context is freed here.
    // Callers build the message, LastError included, before this runs.
    const auto refuse = [this](const std::string& why) {
        SSL_CTX_free(context_);
        context_ = nullptr;
        throw std::runtime_error(why);
    };
    SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
    // A write may be retried with the same bytes from another place in the buffer.
    SSL_CTX_set_mode(context_, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_ENABLE_PARTIAL_WRITE);
    if (SSL_CTX_use_certificate_chain_file(context_, certificateChain.c_str()) != 1) {
        refuse(certificateChain.string() + ": not a usable certificate chain: " + LastError());
    }
    if (SSL_CTX_use_PrivateKey_file(context_, privateKey.c_str(), SSL_FILETYPE_PEM) != 1) {
        refuse(privateKey.string() + ": not a usable private key: " + LastError());
    }
    if (SSL_CTX_check_private_key(context_) != 1) {
        refuse(privateKey.string() + " does not belong to the certificate " + certificateChain.string());
    }
}

TlsServerContext::~TlsServerContext() { SSL_CTX_free(context_); }

// Returns null when OpenSSL cannot create the session or its BIO. On success the TlsConnection
// frees the session and the BIO with it, while the socket stays open because the BIO method has no
// destroy callback.
std::unique_ptr<TlsConnection> TlsServerContext::Accept(int socket) const {
    SSL* session = SSL_new(context_);
    if (session == nullptr) return nullptr;
    BIO* bio = BIO_new(SocketMethod());
    if (bio == nullptr) {
        SSL_free(session);
        return nullptr;
    }
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<std::intptr_t>(socket)));
    // The one BIO reads and writes; the session takes its reference.
    SSL_set_bio(session, bio, bio);
    SSL_set_accept_state(session);
    return std::make_unique<TlsConnection>(session, socket);
}

}  // namespace backend
