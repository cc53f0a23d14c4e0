/*
 * Keeps a read position into the request and a buffer for the answer, so that of the calls the
 * HTTP library makes here, none touches the network except the address lookups. The socket is
 * written to in Flush alone, either through the TLS session or with send and poll. The first
 * failure sets failed_ for good: later writes are refused, and Flush answers false without trying
 * again.
 */
#include "backend/BufferedHttpStream.h"

#include "backend/TlsConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace backend {
namespace {

// The address of a socket's end as text and port; empty and 0 when the system cannot tell.
void AddressOf(const sockaddr_storage& address, std::string& ip, int& port) {
    // INET6_ADDRSTRLEN also covers the shorter IPv4 text, so one buffer serves both branches.
    char text[INET6_ADDRSTRLEN] = {};
    ip.clear();
    port = 0;
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        if (inet_ntop(AF_INET, &v4.sin_addr, text, sizeof(text)) != nullptr) ip = text;
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        if (inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof(text)) != nullptr) ip = text;
        port = ntohs(v6.sin6_port);
    }
}

}  // namespace

BufferedHttpStream::BufferedHttpStream(std::string request, int socket, Clock::time_point writeDeadline,
                                       TlsConnection* tls)
    : request_(std::move(request)), socket_(socket), writeDeadline_(writeDeadline), tls_(tls) {}

bool BufferedHttpStream::is_readable() const { return read_ < request_.size(); }

bool BufferedHttpStream::is_writable() const { return !failed_; }

ssize_t BufferedHttpStream::read(char* ptr, size_t size) {
    // Once the request is used up the count is 0, which the reader sees as the end of the stream
    // rather than as a wait.
    const size_t count = std::min(size, request_.size() - read_);
    std::memcpy(ptr, request_.data() + read_, count);
    read_ += count;
    return static_cast<ssize_t>(count);
}

ssize_t BufferedHttpStream::write(const char* ptr, size_t size) {
    if (failed_) return -1;
    answer_.append(ptr, size);
    return static_cast<ssize_t>(size);
}

bool BufferedHttpStream::Flush() {
    // Nothing written is a success, unless an earlier failure already stands.
    if (failed_ || answer_.empty()) return !failed_;
    if (tls_ != nullptr) {
        if (!tls_->Write(answer_, writeDeadline_)) failed_ = true;
        answer_.clear();
        return !failed_;
    }
    size_t sent = 0;
    while (!failed_ && sent < answer_.size()) {
        // MSG_NOSIGNAL turns a client that has gone away into an error here; without it the
        // SIGPIPE could end the whole process.
        const ssize_t n = ::send(socket_, answer_.data() + sent, answer_.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            failed_ = true;
            break;
        }
        // Worked out afresh on each round, so a client that drains its socket slowly cannot
        // stretch the total: with 5000 ms allowed and 3000 ms gone, this poll waits 2000 ms at
        // most.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(writeDeadline_ - Clock::now());
        pollfd waiting{socket_, POLLOUT, 0};
        if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) failed_ = true;
    }
    answer_.clear();
    return !failed_;
}

void BufferedHttpStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    // Marking the family unknown makes AddressOf leave the text empty and the port 0.
    if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) address.ss_family = AF_UNSPEC;
    AddressOf(address, ip, port);
}

void BufferedHttpStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) address.ss_family = AF_UNSPEC;
    AddressOf(address, ip, port);
}

socket_t BufferedHttpStream::socket() const { return socket_; }

}  // namespace backend
