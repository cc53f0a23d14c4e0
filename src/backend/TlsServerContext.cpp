#include "backend/TlsServerContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <stdexcept>
#include <string>

namespace backend {
namespace {

std::string LastError() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "unknown TLS error";
    char text[256];
    ERR_error_string_n(code, text, sizeof(text));
    return text;
}

}  // namespace

TlsServerContext::TlsServerContext(const std::filesystem::path& certificateChain,
                                   const std::filesystem::path& privateKey)
    : context_(SSL_CTX_new(TLS_server_method())) {
    if (context_ == nullptr) throw std::runtime_error("TLS cannot start: " + LastError());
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

std::unique_ptr<TlsConnection> TlsServerContext::Accept(int socket) const {
    SSL* session = SSL_new(context_);
    if (session == nullptr) return nullptr;
    if (SSL_set_fd(session, socket) != 1) {
        SSL_free(session);
        return nullptr;
    }
    SSL_set_accept_state(session);
    return std::make_unique<TlsConnection>(session);
}

}  // namespace backend
