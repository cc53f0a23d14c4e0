#pragma once
// A backend HTTP server on a free loopback port for tests, on a fresh file with the cheapest
// password hash and a clock the test moves by hand, answering on its own thread; helpers post
// operations and sign players up. `RawConnection` writes and reads a socket by hand.

#include "BackendFixture.h"

#include "backend/BackendHttpServer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace backend_testing {

using nlohmann::json;

constexpr int kReadyAttempts = 200;                             // polls of the start route
constexpr std::chrono::milliseconds kReadyPollInterval{10};     // between two polls
constexpr time_t kClientTimeoutMicroseconds = 200000;           // connect and read, each

struct Answer {
    int status = 0;
    json body;
};

// A server on a free loopback port, on a fresh file with the cheapest password hash and the
// clock `now_` (standing still unless the test moves it), answering on its own thread with the
// given limits.
class HttpServerFixture : public ::testing::Test {
protected:
    explicit HttpServerFixture(backend::HttpLimits limits = {}) {
        backend::BackendOptions options = backend_testing::TestOptions(dir_.path());
        options.clock = [this] { return now_.load(); };
        options_ = options;
        server_ = std::make_unique<backend::BackendHttpServer>(
            [options] { return std::make_unique<backend::BackendService>(options); }, nullptr, limits);
        port_ = server_->BindToAnyPort("127.0.0.1");
        EXPECT_GT(port_, 0);
        listener_ = std::thread([this] { server_->ListenAfterBind(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
        client_->set_connection_timeout(0, kClientTimeoutMicroseconds);
        for (int attempt = 0; attempt < kReadyAttempts && Post("Start", "").status != 200; ++attempt) {
            std::this_thread::sleep_for(kReadyPollInterval);
        }
    }

    ~HttpServerFixture() override {
        server_->Stop();
        listener_.join();
    }

    Answer Post(const std::string& operation, const std::string& body, const std::string& token = {}) {
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        const auto result = client_->Post(("/v1/" + operation).c_str(), headers, body, "application/json");
        if (!result) return {};
        return {result->status, json::parse(result->body)};
    }

    Answer PostJson(const std::string& operation, const json& body, const std::string& token = {}) {
        return Post(operation, body.dump(), token);
    }

    // Signs a new account up, gives it `nickname` and answers its token.
    std::string Player(const std::string& nickname) {
        const Answer signUp =
            PostJson("SignUpWithPassword", json{{"id", nickname + "-login"}, {"password", "password1"}});
        EXPECT_EQ(signUp.status, 200) << signUp.body.dump();
        const std::string token = signUp.body.value("token", "");
        EXPECT_EQ(PostJson("RegisterNickname", json{{"nickname", nickname}}, token).status, 200);
        return token;
    }

    std::string Insert(const std::string& token, const json& values) {
        const Answer answer = PostJson("InsertOwnRow", json{{"table", "character"}, {"values", values}}, token);
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return answer.body.value("inDate", "");
    }

    json OwnRows(const std::string& token) {
        const Answer answer = PostJson("ReadOwnRows", json{{"table", "character"}}, token);
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return answer.body["rows"];
    }

    int port_ = -1;
    std::atomic<int64_t> now_ = kStartTime;
    backend::BackendOptions options_;  // of the server's services, for a look at the file

protected:
    testing_support::TempDir dir_;
    std::unique_ptr<backend::BackendHttpServer> server_;
    std::thread listener_;
    std::unique_ptr<httplib::Client> client_;
};

// A TCP connection to the server from a loopback address of its own (127.0.0.1 unless told),
// written and read by hand: an idle phone, a client trickling bytes, an attacker's request
// head. Closed when it goes out of scope.
class RawConnection {
public:
    explicit RawConnection(int port, const char* from = "127.0.0.1") : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, from, &source.sin_addr);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::bind(socket_, reinterpret_cast<const sockaddr*>(&source), sizeof(source)) == 0 &&
                     ::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RawConnection() { ::close(socket_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    bool Send(const std::string& bytes) {
        return ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Everything the server sends until it closes the connection or `wait` passes; `closed`
    // tells which.
    std::string ReceiveUntilClosed(std::chrono::milliseconds wait, bool& closed) {
        std::string received;
        closed = false;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!closed) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd readable{socket_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) break;
            char chunk[4096];
            const ssize_t n = ::recv(socket_, chunk, sizeof(chunk), 0);
            if (n <= 0) closed = true;
            else received.append(chunk, static_cast<size_t>(n));
        }
        return received;
    }

private:
    int socket_;
    bool connected_ = false;
};

}  // namespace backend_testing
