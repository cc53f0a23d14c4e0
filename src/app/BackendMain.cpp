// outpost-backend: serves the game-backend service over HTTP (or HTTPS), or runs one
// administration operation on its data folder and exits.
//
//   outpost-backend [--listen ADDR:PORT] [DATABASE] [--boards FILE] [--tls-cert FILE --tls-key FILE] [LIMITS]
//   outpost-backend set-version VERSION TYPE [DATABASE]
//   outpost-backend block ACCOUNT REASON [DATABASE]
//   outpost-backend unblock ACCOUNT [DATABASE]
//   outpost-backend boards [DATABASE]
//   outpost-backend accounts [DATABASE]
//
// DATABASE is --database postgresql://… (a PostgreSQL server that any number of instances share),
// --database sqlite:DIR or --data-dir DIR (the file DIR/backend.sqlite; the default).

#include "app/ContentLocation.h"
#include "backend/BackendHttpServer.h"
#include "backend/BackendService.h"
#include "backend/PostgresDatabase.h"
#include "backend/TlsServerContext.h"

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

namespace {

constexpr const char* kDefaultHost = "127.0.0.1";  // loopback: a public address must be asked for
constexpr int kDefaultPort = 8650;
constexpr const char* kDefaultDataDir = "backend-data";
constexpr const char* kDatabaseFileName = "backend.sqlite";
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr const char* kSqlitePrefix = "sqlite:";
constexpr const char* kPostgresPrefixes[] = {"postgresql://", "postgres://"};

constexpr const char* kUsage =
    "usage: outpost-backend [--listen ADDR:PORT] [DATABASE] [--boards FILE]\n"
    "                       [--tls-cert FILE --tls-key FILE] [LIMITS]\n"
    "       outpost-backend set-version VERSION TYPE [DATABASE]\n"
    "       outpost-backend block ACCOUNT REASON [DATABASE]\n"
    "       outpost-backend unblock ACCOUNT [DATABASE]\n"
    "       outpost-backend boards [DATABASE]\n"
    "       outpost-backend accounts [DATABASE]\n"
    "DATABASE: --database postgresql://... | --database sqlite:DIR | --data-dir DIR\n"
    "LIMITS: --request-timeout MS --idle-timeout MS --max-connections N --connections-per-address N\n"
    "        --max-body BYTES --workers N --waiting-workers N\n"
    "        --address-attempts N --account-attempts N --attempt-window SECONDS\n"
    "        --trusted-proxy ADDR (a load balancer whose X-Forwarded-For names the client; repeatable)\n"
    "--tls-cert FILE (the certificate chain, PEM) and --tls-key FILE (its private key, PEM) serve HTTPS.\n"
    "outpost-backend --help prints this.\n";

struct CommandLine {
    std::string host = kDefaultHost;
    int port = kDefaultPort;
    std::filesystem::path dataDir = kDefaultDataDir;
    std::string postgresUrl;  // empty: the SQLite file in dataDir
    bool databaseGiven = false;
    std::optional<std::filesystem::path> boardsFile;
    std::optional<std::filesystem::path> tlsCertificate;
    std::optional<std::filesystem::path> tlsKey;
    bool help = false;
    bool listenGiven = false;
    backend::HttpLimits limits;
    backend::RateLimits rateLimits;
    std::vector<std::string> trustedProxies;
    bool limitsGiven = false;
    bool waitingWorkersGiven = false;  // otherwise the storage's own default
    std::vector<std::string> words;  // the subcommand and its arguments
};

struct UsageError {
    std::string message;
};

std::optional<int64_t> ParseInteger(const std::string& text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void ParseListen(const std::string& text, CommandLine& line) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) throw UsageError{"--listen wants ADDR:PORT, got '" + text + "'"};
    const auto port = ParseInteger(text.substr(colon + 1));
    if (!port || *port < 1 || *port > 65535) throw UsageError{"--listen: the port must be 1 to 65535"};
    line.host = text.substr(0, colon);
    line.port = static_cast<int>(*port);
    line.listenGiven = true;
}

// A limit's value: a whole number from 1 on.
int64_t LimitValue(const std::string& option, const std::string& text) {
    const auto value = ParseInteger(text);
    if (!value || *value < 1) throw UsageError{option + " wants a whole number from 1 on, got '" + text + "'"};
    return *value;
}

// Sets the limit `option` names; false when it names none.
bool ParseLimit(const std::string& option, const std::string& text, backend::HttpLimits& limits,
                backend::RateLimits& rateLimits) {
    const auto count = [&] { return static_cast<size_t>(LimitValue(option, text)); };
    const auto milliseconds = [&] { return std::chrono::milliseconds(LimitValue(option, text)); };
    if (option == "--address-attempts") rateLimits.perAddress = LimitValue(option, text);
    else if (option == "--account-attempts") rateLimits.perAccount = LimitValue(option, text);
    else if (option == "--attempt-window") rateLimits.window = std::chrono::seconds(LimitValue(option, text));
    else if (option == "--request-timeout") limits.requestTimeout = milliseconds();
    else if (option == "--idle-timeout") limits.idleTimeout = milliseconds();
    else if (option == "--max-connections") limits.maxConnections = count();
    else if (option == "--connections-per-address") limits.maxConnectionsPerAddress = count();
    else if (option == "--max-body") limits.maxBodyBytes = count();
    else if (option == "--workers") limits.workerThreads = count();
    else if (option == "--waiting-workers") limits.waitingWorkers = count();
    else return false;
    return true;
}

bool IsLimitOption(const std::string& word) {
    backend::HttpLimits scratch;
    backend::RateLimits rateScratch;
    return ParseLimit(word, "1", scratch, rateScratch);
}

// --database names a PostgreSQL server by its URL, or a SQLite folder as sqlite:DIR.
void ParseDatabase(const std::string& text, CommandLine& line) {
    if (line.databaseGiven) throw UsageError{"give the database once, with --database or --data-dir"};
    line.databaseGiven = true;
    for (const char* prefix : kPostgresPrefixes) {
        if (text.starts_with(prefix)) {
            line.postgresUrl = text;
            return;
        }
    }
    if (text.starts_with(kSqlitePrefix) && text.size() > std::string_view(kSqlitePrefix).size()) {
        line.dataDir = text.substr(std::string_view(kSqlitePrefix).size());
        return;
    }
    throw UsageError{"--database wants postgresql://... or sqlite:DIR"};
}

CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool isLimit = IsLimitOption(word);
        if (word == "--help" || word == "-h") {
            line.help = true;
            continue;
        }
        const bool takesValue = word == "--listen" || word == "--data-dir" || word == "--database" ||
                                word == "--boards" || word == "--trusted-proxy" || word == "--tls-cert" ||
                                word == "--tls-key" || isLimit;
        if (!takesValue) {
            if (word.starts_with("--")) throw UsageError{"unknown option " + word};
            line.words.push_back(word);
            continue;
        }
        if (i + 1 >= argc) throw UsageError{word + " needs a value"};
        const std::string value = argv[++i];
        if (word == "--listen") ParseListen(value, line);
        if (word == "--data-dir") ParseDatabase(std::string(kSqlitePrefix) + value, line);
        if (word == "--database") ParseDatabase(value, line);
        if (word == "--trusted-proxy") line.trustedProxies.push_back(value);
        if (word == "--boards") line.boardsFile = value;
        if (word == "--tls-cert") line.tlsCertificate = value;
        if (word == "--tls-key") line.tlsKey = value;
        if (isLimit) line.limitsGiven = ParseLimit(word, value, line.limits, line.rateLimits);
        if (word == "--waiting-workers") line.waitingWorkersGiven = true;
    }
    const bool tlsGiven = line.tlsCertificate || line.tlsKey;
    if (!line.words.empty() &&
        (line.listenGiven || line.boardsFile || line.limitsGiven || tlsGiven || !line.trustedProxies.empty())) {
        throw UsageError{"--listen, --boards, TLS and the limits are for serving, not for " + line.words.front()};
    }
    if (line.tlsCertificate.has_value() != line.tlsKey.has_value()) {
        throw UsageError{"--tls-cert and --tls-key go together"};
    }
    return line;
}

backend::BackendOptions OptionsFor(const CommandLine& line) {
    backend::BackendOptions options;
    if (!line.postgresUrl.empty()) {
        backend::PostgresDatabase::Serve(options, line.postgresUrl);
        return options;
    }
    std::filesystem::create_directories(line.dataDir);
    options.databaseFile = line.dataDir / kDatabaseFileName;
    return options;
}

// Where the data lives, for the log: never the URL, which may carry a password.
std::string DataPlace(const CommandLine& line) {
    if (!line.postgresUrl.empty()) return "a PostgreSQL database";
    return line.dataDir.string();
}

// Prints the answer of an administration operation; its exit status.
int Report(const backend::BackendResponse& answer) {
    if (answer.succeeded()) {
        std::printf("%s\n", answer.body.dump(2).c_str());
        return 0;
    }
    std::fprintf(stderr, "outpost-backend: %d %s\n", answer.status, answer.body.dump().c_str());
    return kExitFailure;
}

int64_t AccountArgument(const std::string& text) {
    const auto account = ParseInteger(text);
    if (!account || *account < 1) throw UsageError{"ACCOUNT is the account number that 'accounts' lists"};
    return *account;
}

int Administer(const CommandLine& line) {
    const std::vector<std::string>& words = line.words;
    const std::string& command = words.front();
    const auto wantArguments = [&](size_t count) {
        if (words.size() != count + 1) throw UsageError{command + " takes " + std::to_string(count) + " argument(s)"};
    };
    if (command == "set-version") wantArguments(2);
    else if (command == "block") wantArguments(2);
    else if (command == "unblock") wantArguments(1);
    else if (command == "boards" || command == "accounts") wantArguments(0);
    else throw UsageError{"unknown command " + command};

    backend::BackendService service(OptionsFor(line));
    if (command == "set-version") return Report(service.SetLatestVersion({{"version", words[1]}, {"type", words[2]}}));
    if (command == "block") {
        return Report(service.BlockAccount({{"account", AccountArgument(words[1])}, {"reason", words[2]}}));
    }
    if (command == "unblock") return Report(service.UnblockAccount({{"account", AccountArgument(words[1])}}));
    if (command == "boards") return Report(service.ListBoards());
    return Report(service.ListAccounts());
}

int Serve(const CommandLine& line) {
    // The signals are taken by sigwait below, never by a handler, so stopping runs on an
    // ordinary thread; the mask is set before any thread starts so that every thread inherits it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    backend::BackendOptions options = OptionsFor(line);
    if (!line.boardsFile) {
        const std::filesystem::path content = ContentLocation::Find(ContentLocation::ProgramFolder());
        if (content.empty()) {
            std::fprintf(stderr,
                         "outpost-backend: the boards' file is neither beside the program nor in %s from it; give "
                         "it with --boards\n",
                         ContentLocation::kInstalled);
            return kExitFailure;
        }
        options.boardsFile = content / "backend-boards.json";
    } else {
        options.boardsFile = *line.boardsFile;
    }
    // Loads the boards once, strictly, before anything is served; the workers' services keep them.
    backend::BackendService(options).ListBoards();
    options.boardsFile.clear();

    options.http = line.limits;
    // Each waiting thread holds a PostgreSQL connection, so the server's budget sets their
    // number there unless the operator does.
    if (!line.waitingWorkersGiven && !line.postgresUrl.empty()) {
        options.http.waitingWorkers = backend::PostgresDatabase::kWaitingWorkers;
    }
    options.rateLimits = line.rateLimits;
    options.trustedProxies = line.trustedProxies;

    backend::BackendHttpServer server(
        [options] { return std::make_unique<backend::BackendService>(options); },
        [](const std::string& request) { std::fprintf(stderr, "%s\n", request.c_str()); }, options.http);
    if (line.tlsCertificate) {
        // A file that cannot be used stops the start, before anything is served.
        server.UseTls(std::make_shared<const backend::TlsServerContext>(*line.tlsCertificate, *line.tlsKey));
    }
    if (!server.Bind(line.host, line.port)) {
        // A port another server already listens on is refused too, so two services never split
        // the players between two databases.
        std::fprintf(stderr, "outpost-backend: cannot listen on %s:%d: %s (is another server already serving it?)\n",
                     line.host.c_str(), line.port, server.BindFailure().c_str());
        return kExitFailure;
    }
    std::fprintf(stderr, "outpost-backend: serving %s on %s:%d, data in %s\n", line.tlsCertificate ? "HTTPS" : "HTTP",
                 line.host.c_str(), line.port, DataPlace(line).c_str());

    bool served = true;
    std::thread listener([&] {
        served = server.ListenAfterBind();
        // Wakes the main thread when serving ends on its own.
        kill(getpid(), SIGTERM);
    });
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    listener.join();
    std::fprintf(stderr, "outpost-backend: stopped\n");
    return served ? 0 : kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const CommandLine line = ParseCommandLine(argc, argv);
        if (line.help) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        return line.words.empty() ? Serve(line) : Administer(line);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "outpost-backend: %s\n%s", error.message.c_str(), kUsage);
        return kExitUsage;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "outpost-backend: %s\n", error.what());
        return kExitFailure;
    }
}
