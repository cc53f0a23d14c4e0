#pragma once
// The service's TLS identity: the certificate chain and private key the operator named, loaded
// once and checked against each other, with TLS 1.2 as the oldest protocol offered. It starts
// one server-side TLS session per accepted socket. It does not read or write sockets itself.

#include "backend/TlsConnection.h"

#include <filesystem>
#include <memory>

struct ssl_ctx_st;

namespace backend {

class TlsServerContext {
public:
    // Throws std::runtime_error naming the file and OpenSSL's reason when either file cannot be
    // used or the key does not match the certificate.
    TlsServerContext(const std::filesystem::path& certificateChain, const std::filesystem::path& privateKey);
    ~TlsServerContext();
    TlsServerContext(const TlsServerContext&) = delete;
    TlsServerContext& operator=(const TlsServerContext&) = delete;

    // A session on the non-blocking `socket`, which the caller keeps owning.
    std::unique_ptr<TlsConnection> Accept(int socket) const;

private:
    ssl_ctx_st* context_ = nullptr;
};

}  // namespace backend
