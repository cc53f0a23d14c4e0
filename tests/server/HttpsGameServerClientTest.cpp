/*
 * Runs the game's HTTP client against the real backend over TLS, with certificates made afresh for
 * each fixture test by the openssl command. SetUp makes the certificates, Serve starts the backend
 * with one of them, and Client then connects with a chosen scheme and authority file. Together the
 * tests show which combinations are accepted, and that failed or stalled handshakes do not keep
 * the server from answering others. Serve has to come before Client, which needs the port it
 * binds.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/BackendHttpServer.h"
#include "backend/BackendService.h"
#include "backend/TlsServerContext.h"
#include "engine/Runtime.h"
#include "server/HttpGameServerClient.h"
#include "support/TempDir.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;
const std::string kTable = "character";

// Makes, with the openssl command, a certificate authority, a second unrelated one, and two
// server certificates the first one signed: one for 127.0.0.1 and one for another host.
bool MakeCertificates(const std::filesystem::path& dir) {
    // With -nodes the keys are written without a passphrase, so openssl never stops to ask for
    // one.
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    // The steps are chained with &&, so the first failure ends the script with a non-zero status.
    // Both server certificates are made from server.key and signed by ca.pem; they differ in the
    // host they name, which the two extension files supply as subjectAltName.
    const std::string script =
        "cd '" + dir.string() + "' && " +
        "openssl req -x509" + key + " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Outpost Test Authority' && " +
        "openssl req -x509" + key + " -keyout other.key -out other.pem -days 2 -subj '/CN=Someone Else' && " +
        "openssl req" + key + " -keyout server.key -out server.csr -subj '/CN=127.0.0.1' && " +
        "printf 'subjectAltName=IP:127.0.0.1\\n' > here.ext && " +
        "printf 'subjectAltName=DNS:elsewhere.example\\n' > elsewhere.ext && " +
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
        "-extfile here.ext && " +
        "openssl req -new -key server.key -out elsewhere.csr -subj '/CN=elsewhere.example' && " +
        "openssl x509 -req -in elsewhere.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out elsewhere.pem -days 2 "
        "-extfile elsewhere.ext";
    // The parentheses group the steps so that the output of the whole chain lands in openssl.log,
    // not just that of the last command.
    return std::system(("(" + script + ") > '" + (dir / "openssl.log").string() + "' 2>&1").c_str()) == 0;
}

// The real service over HTTPS on a loopback port, with a certificate the test's authority signed.
class HttpsGameServerClientTest : public ::testing::Test {
protected:
    // The assertion sits in SetUp because a fatal failure here skips the test body, and ASSERT
    // macros cannot be used in a constructor.
    void SetUp() override { ASSERT_TRUE(MakeCertificates(dir_.path())) << "see openssl.log in the test folder"; }

    void TearDown() override {
        // TearDown runs even after SetUp has failed, when no server was created and there is
        // nothing to stop.
        if (server_) {
            server_->Stop();
            listener_.join();
        }
    }

    void Serve(const std::string& certificate) {
        backend::BackendOptions options;
        options.databaseFile = dir_.path() / "backend.sqlite";
        options.boardsFile = std::filesystem::path(OUTPOST_CONTENT_DIR) / "backend-boards.json";
        options.passwordLimits = backend::PasswordLimits::Minimum();
        server_ = std::make_unique<backend::BackendHttpServer>(
            [options] { return std::make_unique<backend::BackendService>(options); });
        // TLS is set up before the port is bound, so no connection can come in ahead of it. Either
        // server certificate fits the one key file.
        server_->UseTls(std::make_shared<const backend::TlsServerContext>(dir_.path() / certificate,
                                                                          dir_.path() / "server.key"));
        port_ = server_->BindToAnyPort("127.0.0.1");
        ASSERT_GT(port_, 0);
        listener_ = std::thread([this] { server_->ListenAfterBind(); });
    }

    // An empty authority becomes an empty path, which leaves the client with the system's
    // authorities. The scheme is a parameter so that a test can also speak plain HTTP to the TLS
    // port.
    std::unique_ptr<HttpGameServerClient> Client(const std::string& scheme, const std::string& authority) {
        return std::make_unique<HttpGameServerClient>(runtime_, scheme + "://127.0.0.1:" + std::to_string(port_),
                                                      authority.empty() ? std::filesystem::path()
                                                                        : dir_.path() / authority);
    }

    template <class Request>
    ServiceResult Answer(QueuedGameServerClient& client, Request request) {
        // The reply is waited for, then one frame delivers it to the callback, which writes to
        // this local before the function returns.
        std::optional<ServiceResult> answer;
        request([&answer](const ServiceResult& result) { answer = result; });
        client.WaitForAnswers();
        runtime_.Frame(kFrameSeconds);
        return answer.value_or(ServiceResult());
    }

    // Declared before the server so that it is destroyed after it: the database and certificates
    // live in this folder.
    testing_support::TempDir dir_;
    engine::Runtime runtime_;
    std::unique_ptr<backend::BackendHttpServer> server_;
    std::thread listener_;
    int port_ = -1;
};

TEST_F(HttpsGameServerClientTest, APlayerSignsUpAndSavesOverTlsWithThePrivateAuthority) {
    Serve("server.pem");
    const auto client = Client("https", "ca.pem");
    const ServiceResult start = Answer(*client, [&](auto done) { client->StartClient(done); });
    ASSERT_TRUE(start.succeeded()) << start.status() << " " << start.error();
    ASSERT_TRUE(Answer(*client, [&](auto done) { client->SignUpWithPassword("tls-player", "password1", done); })
                    .succeeded());
    // No row exists yet, so the row id is empty; the answer must carry the inDate of the row that
    // was saved.
    const ServiceResult saved =
        Answer(*client, [&](auto done) { client->SaveOwnRow(kTable, "", {{"Level", 7}}, {{"Exp", 70}}, done); });
    ASSERT_TRUE(saved.succeeded()) << saved.body();
    EXPECT_FALSE(saved.json().value("inDate", "").empty());
    EXPECT_TRUE(client->TokenAlive().succeeded());
}

TEST_F(HttpsGameServerClientTest, ACertificateThatCannotBeTrustedIsRefusedAndTheServerServesOn) {
    Serve("server.pem");
    struct Case {
        const char* what;
        const char* scheme;
        const char* authority;
    };
    const Case cases[] = {
        {"another authority", "https", "other.pem"},
        {"the system's authorities", "https", ""},
        {"plain HTTP to a TLS port", "http", ""},
    };
    for (const Case& c : cases) {
        const auto client = Client(c.scheme, c.authority);
        const ServiceResult start = Answer(*client, [&](auto done) { client->StartClient(done); });
        EXPECT_FALSE(start.succeeded()) << c.what;
        EXPECT_FALSE(client->ClientReady()) << c.what;
    }
    // The same server, after three failed connections, must still accept a client that has the
    // right authority.
    const auto trusted = Client("https", "ca.pem");
    EXPECT_TRUE(Answer(*trusted, [&](auto done) { trusted->StartClient(done); }).succeeded());
}

// More stalled handshakes than the server has workers: each holds a socket, none a worker.
TEST_F(HttpsGameServerClientTest, StalledHandshakesHoldNoWorker) {
    Serve("server.pem");
    constexpr int kStalled = 16;  // twice the default workers
    std::vector<int> sockets;
    for (int i = 0; i < kStalled; ++i) {
        // A TLS record header is five bytes long. Sending three leaves the server waiting for the
        // rest, so the handshake neither completes nor fails.
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        // The first bytes of a TLS record header, and nothing more.
        ASSERT_EQ(::send(socket, "\x16\x03\x01", 3, MSG_NOSIGNAL), 3);
        sockets.push_back(socket);
    }
    // This client connects after the stalled ones. If each of those held a worker, sixteen would
    // use up the default eight and this request would find none free.
    const auto client = Client("https", "ca.pem");
    EXPECT_TRUE(Answer(*client, [&](auto done) { client->StartClient(done); }).succeeded());
    EXPECT_TRUE(client->ReadServerTime().succeeded());
    // Closed only after both requests are answered: closing earlier would end the stalled
    // handshakes and the test would prove nothing.
    for (const int socket : sockets) ::close(socket);
}

TEST_F(HttpsGameServerClientTest, ACertificateForAnotherHostIsRefused) {
    // This certificate is signed by the very authority the client is given, so the host name is
    // the only thing wrong. The refusal has the same status as a server that cannot be reached.
    Serve("elsewhere.pem");
    const auto client = Client("https", "ca.pem");
    const ServiceResult start = Answer(*client, [&](auto done) { client->StartClient(done); });
    EXPECT_EQ(start.status(), ServiceResult::kStatusNoConnection);
}

TEST(HttpsGameServerClientOptionsTest, AnAuthorityIsOnlyForHttpsAndMustBeReadable) {
    engine::Runtime runtime;
    testing_support::TempDir dir;
    // Two separate refusals: an https client whose authority file does not exist, and a plain http
    // client given an authority path at all. Both come from the constructor, before a request is
    // made.
    EXPECT_THROW(HttpGameServerClient(runtime, "https://127.0.0.1:8650", dir.path() / "missing.pem"),
                 std::invalid_argument);
    EXPECT_THROW(HttpGameServerClient(runtime, "http://127.0.0.1:8650", dir.path()), std::invalid_argument);
}

}  // namespace
