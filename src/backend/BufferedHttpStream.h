#pragma once
// One whole request, already received, as the HTTP library's stream: reads come from the bytes
// in hand, so the library never waits on a client while it holds a worker, and the answer the
// library writes in pieces (its head, then its body) is gathered and sent to the client's socket
// (through its TLS session when it has one) in one go by `Flush`, within one deadline for the
// whole answer: one system call and one packet instead of two. It neither owns nor closes the
// socket or the session; the connection gate does.

#include <httplib.h>

#include <chrono>
#include <string>

namespace backend {

class TlsConnection;

class BufferedHttpStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    // `socket` is non-blocking; `writeDeadline` bounds every write of this answer together.
    BufferedHttpStream(std::string request, int socket, Clock::time_point writeDeadline, TlsConnection* tls = nullptr);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override;

    // Sends what was written; false (and `failed()`) when it could not all go out in time.
    bool Flush();
    // True once a write failed or missed its deadline: the connection cannot be reused.
    bool failed() const { return failed_; }

private:
    std::string request_;
    size_t read_ = 0;
    std::string answer_;  // written, not yet sent
    int socket_;
    Clock::time_point writeDeadline_;
    TlsConnection* tls_;
    bool failed_ = false;
};

}  // namespace backend
