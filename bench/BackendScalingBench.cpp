// What one core of the service buys, and what more instances on one PostgreSQL database buy.
// Every service instance runs in this process with all its threads pinned to one core of its
// own (the threads an instance starts inherit the pinned thread's CPU set); the PostgreSQL
// cluster (scripts/postgres-cluster, --durable, started under taskset) and the bench's clients
// run on other cores, so a figure is the service's cores alone. The rate limits are raised so
// that nothing is refused for them.
//
// - Argon2id: one password hash of the service's limits on one core, the floor of a sign-in.
// - Password sign-ins and sign-ups per second on one core, with the service's Argon2id limits
//   and with the minimum limits (what everything but the hash costs; there the instance gets
//   more workers and hash turns, as its requests mostly wait on commits), the clients either all on
//   one address or each behind the balancer with an address of its own (X-Forwarded-For from a
//   trusted loopback proxy): every attempt from one address counts into one rate-limit row.
// - Saves per second (one UpdateOwnRow of a 60-column row with its ranked columns) of the same
//   200 players with 1, 2 and 4 instances, each player's requests going to the next instance in
//   turn; `gain` is the rate over the rate with one instance.
// - Saves per second of 200 players on one instance on SQLite (a scratch file, WAL with full
//   sync) on one core: the UpdateOwnRow alone (0) or the game's save (1), one Batch under a fresh
//   idempotency key holding that update.
// `service_cores_busy` is the share of the instances' cores the service used (near 1: the figure
// is what those cores can do) and `client_cores_busy` the share of the clients' cores their
// threads used (near 1: the clients, not the service, set the figure).

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BackendBench.h"
#include "backend/BackendHttpServer.h"
#include "backend/BackendService.h"
#include "backend/PasswordHasher.h"
#include "backend/PostgresDatabase.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
using backend_bench::CharacterValues;
using backend_bench::Cluster;
using backend_bench::kWorkersPerInstance;
using backend_bench::LoopbackInstance;
using backend_bench::Milliseconds;
using backend_bench::Numbered;
using backend_bench::Percentile;
using backend_bench::PinThisThread;
using backend_bench::ProcessCpuSeconds;
using backend_bench::ThreadCpuSeconds;

constexpr auto kRun = std::chrono::seconds(10);      // how long each load runs
constexpr int kMaxInstances = 4;                     // instances of the largest save run, a core each
constexpr int kClientCores = 3;                      // cores the bench's clients share
constexpr int kMinimumCores = kMaxInstances + kClientCores + 2;  // and at least two for PostgreSQL
// Sign-ins at once with the service's hash: as many as the hashing queue takes (running and
// waiting) without turning one away; the core is busy hashing throughout.
constexpr int kHashingClients =
    static_cast<int>(backend::HashingQueue::kRunningHashes + backend::HashingQueue::kWaitingHashes);
// With the minimum hash a sign-in mostly waits for its two durable commits: this many at once,
// on as many workers and hash turns, keep the core busy.
constexpr int kCheapHashClients = 32;
constexpr int kSignInAccounts = 32;                  // accounts the sign-ins cycle through
constexpr int kSavingPlayers = 200;                  // players saving at once, whatever the instances
constexpr size_t kConnectionsPerAddress = 512;       // every bench client shares the loopback address
constexpr time_t kClientTimeoutSeconds = 30;         // a request's read timeout
constexpr int64_t kUnlimitedAttempts = 1LL << 40;    // rate limits no bench reaches
const char* const kBoardsFile = OUTPOST_CONTENT_DIR "/backend-boards.json";
const char* const kPassword = "password1";

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// The cores this process may use, split into the instances' cores (one each), the clients' and
// PostgreSQL's (the rest).
struct Cores {
    std::vector<int> instances;
    std::vector<int> clients;
    std::vector<int> database;

    static Cores Split() {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) throw std::runtime_error("sched_getaffinity failed");
        std::vector<int> all;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) all.push_back(cpu);
        }
        if (static_cast<int>(all.size()) < kMinimumCores) {
            throw std::runtime_error("the scaling bench needs " + std::to_string(kMinimumCores) + " cores, this has " +
                                     std::to_string(all.size()));
        }
        Cores cores;
        cores.instances.assign(all.begin(), all.begin() + kMaxInstances);
        cores.clients.assign(all.end() - kClientCores, all.end());
        cores.database.assign(all.begin() + kMaxInstances, all.end() - kClientCores);
        return cores;
    }
};

// The cores, or nothing with the bench skipped on a machine with too few.
std::optional<Cores> CoresOrSkip(benchmark::State& state) {
    try {
        return Cores::Split();
    } catch (const std::runtime_error& error) {
        state.SkipWithError(error.what());
        return std::nullopt;
    }
}

backend::BackendOptions ServiceOptions(const std::string& postgresUrl, backend::PasswordLimits passwords) {
    backend::BackendOptions options;
    // Without a URL the instance keeps SQLite and its own settings (waiting threads among them).
    if (!postgresUrl.empty()) backend::PostgresDatabase::Serve(options, postgresUrl);
    options.boardsFile = kBoardsFile;
    options.passwordLimits = passwords;
    options.rateLimits.perAddress = kUnlimitedAttempts;
    options.rateLimits.perAccount = kUnlimitedAttempts;
    options.trustedProxies = {"127.0.0.1"};
    return options;
}

// A client that sends each request to the next of `ports` in turn, with the token it was given
// and, when it has one, its own address as a balancer would forward it.
class RotatingClient {
public:
    explicit RotatingClient(const std::vector<int>& ports, size_t first = 0, std::string forwardedFor = {})
        : forwardedFor_(std::move(forwardedFor)) {
        for (size_t i = 0; i < ports.size(); ++i) {
            clients_.push_back(std::make_unique<httplib::Client>("127.0.0.1", ports[(first + i) % ports.size()]));
            clients_.back()->set_read_timeout(kClientTimeoutSeconds, 0);
        }
    }

    // The status (0 when unanswered) and body.
    std::pair<int, json> Post(const std::string& operation, const json& body) {
        httplib::Headers headers;
        if (!token_.empty()) headers.emplace("Authorization", "Bearer " + token_);
        if (!forwardedFor_.empty()) headers.emplace("X-Forwarded-For", forwardedFor_);
        const auto result = clients_[next_++ % clients_.size()]->Post(("/v1/" + operation).c_str(), headers,
                                                                     body.dump(), "application/json");
        if (!result) return {0, json()};
        return {result->status, json::parse(result->body, nullptr, false)};
    }
    void UseToken(std::string token) { token_ = std::move(token); }

private:
    std::vector<std::unique_ptr<httplib::Client>> clients_;
    size_t next_ = 0;
    std::string token_;
    std::string forwardedFor_;
};

// Answers of one load, counted by kind.
struct Tally {
    std::atomic<int64_t> answered{0};  // 200
    std::atomic<int64_t> busy{0};      // 503: every hash turn taken
    std::atomic<int64_t> serverErrors{0};  // any other 5xx
    std::atomic<int64_t> refused{0};       // 4xx
    std::atomic<int64_t> unanswered{0};

    void Count(int status) {
        if (status == 200) ++answered;
        else if (status == 503) ++busy;
        else if (status >= 500) ++serverErrors;
        else if (status >= 400) ++refused;
        else ++unanswered;
    }
};

struct LoadRun {
    double seconds = 0;           // the run's length
    double serviceCoresBusy = 0;  // the share of the instances' cores the service used
    double clientCoresBusy = 0;   // the share of the clients' cores their threads used
};

void ReportTally(benchmark::State& state, const char* rateName, const Tally& tally, const LoadRun& run) {
    state.counters[rateName] = static_cast<double>(tally.answered) / run.seconds;
    state.counters["service_cores_busy"] = run.serviceCoresBusy;
    state.counters["client_cores_busy"] = run.clientCoresBusy;
    state.counters["busy_503"] = static_cast<double>(tally.busy);
    state.counters["answers_5xx"] = static_cast<double>(tally.serverErrors);
    state.counters["answers_4xx"] = static_cast<double>(tally.refused);
    state.counters["unanswered"] = static_cast<double>(tally.unanswered);
}

// `clients` threads on the clients' cores, each calling `request(thread, n)` with n counting up
// until the run ends, against `instances` instances. The process's CPU time less the clients'
// is the service's: the bench's main thread sleeps meanwhile.
template <typename Request>
LoadRun RunLoad(const Cores& cores, int instances, int clients, Request request) {
    std::atomic<bool> stop{false};
    std::atomic<int64_t> cpuMicroseconds{0};
    std::vector<std::thread> threads;
    const double processBefore = ProcessCpuSeconds();
    const Clock::time_point start = Clock::now();
    for (int thread = 0; thread < clients; ++thread) {
        threads.emplace_back([&, thread] {
            PinThisThread(cores.clients);
            const double begun = ThreadCpuSeconds();
            for (int64_t n = 0; !stop; ++n) request(thread, n);
            cpuMicroseconds += static_cast<int64_t>((ThreadCpuSeconds() - begun) * 1e6);
        });
    }
    std::this_thread::sleep_for(kRun);
    stop = true;
    for (std::thread& thread : threads) thread.join();
    LoadRun run;
    run.seconds = Seconds(Clock::now() - start);
    const double clientSeconds = static_cast<double>(cpuMicroseconds) * 1e-6;
    run.clientCoresBusy = clientSeconds / (run.seconds * static_cast<double>(cores.clients.size()));
    run.serviceCoresBusy = (ProcessCpuSeconds() - processBefore - clientSeconds) / (run.seconds * instances);
    return run;
}

// The first argument: 0 for the service's Argon2id limits, 1 for the minimum ones.
bool CheapHash(const benchmark::State& state) { return state.range(0) != 0; }

int HashingClientCount(const benchmark::State& state) { return CheapHash(state) ? kCheapHashClients : kHashingClients; }

// One instance on the first instance core for a hashing run: the service's own set-up with its
// hash, or with the minimum hash as many workers and hash turns as clients.
class HashingInstance {
public:
    HashingInstance(const benchmark::State& state, const Cores& cores, const std::string& postgresUrl)
        : queue_(static_cast<size_t>(kCheapHashClients), 0) {
        const bool cheap = CheapHash(state);
        backend::BackendOptions options = ServiceOptions(
            postgresUrl, cheap ? backend::PasswordLimits::Minimum() : backend::PasswordLimits::Interactive());
        if (cheap) options.hashingQueue = &queue_;
        const size_t workers = cheap ? static_cast<size_t>(kCheapHashClients) : kWorkersPerInstance;
        instance_ = std::make_unique<LoopbackInstance>(options, kConnectionsPerAddress, workers, cores.instances.front());
    }
    int port() const { return instance_->port(); }

private:
    backend::HashingQueue queue_;
    std::unique_ptr<LoopbackInstance> instance_;
};

// The second argument: 0 for clients all on the loopback address, 1 for an address each.
std::vector<std::unique_ptr<RotatingClient>> HashingClients(const benchmark::State& state, int port) {
    std::vector<std::unique_ptr<RotatingClient>> clients;
    for (int i = 0; i < HashingClientCount(state); ++i) {
        clients.push_back(std::make_unique<RotatingClient>(std::vector{port}, 0,
                                                           state.range(1) == 0 ? "" : Numbered("10.0.0.", i + 1)));
    }
    return clients;
}

void HashingArguments(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"minimum_hash", "own_addresses"})->Args({0, 1})->Args({1, 0})->Args({1, 1});
}

void BM_Argon2idHashOnOneCore(benchmark::State& state) {
    const std::optional<Cores> found = CoresOrSkip(state);
    if (!found) return;
    const Cores& cores = *found;
    backend::HashingQueue queue(1, 0);
    const backend::PasswordHasher hasher(backend::PasswordLimits::Interactive(), queue);
    cpu_set_t before;
    CPU_ZERO(&before);
    if (::sched_getaffinity(0, sizeof before, &before) != 0) throw std::runtime_error("sched_getaffinity failed");
    PinThisThread({cores.instances.front()});
    std::vector<double> hashes;
    for (auto _ : state) {
        const Clock::time_point begun = Clock::now();
        benchmark::DoNotOptimize(hasher.Hash(kPassword));
        hashes.push_back(Milliseconds(Clock::now() - begun));
    }
    ::sched_setaffinity(0, sizeof before, &before);
    state.counters["hash_ms_p50"] = Percentile(hashes, 0.5);
    state.counters["hashes_per_s"] = 1000.0 / Percentile(hashes, 0.5);
}
BENCHMARK(BM_Argon2idHashOnOneCore)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PasswordSignInsOnOneCore(benchmark::State& state) {
    const std::optional<Cores> found = CoresOrSkip(state);
    if (!found) return;
    const Cores& cores = *found;
    for (auto _ : state) {
        Cluster cluster(cores.database);
        const HashingInstance instance(state, cores, cluster.url());
        RotatingClient setup({instance.port()});
        for (int account = 0; account < kSignInAccounts; ++account) {
            if (setup.Post("SignUpWithPassword", {{"id", Numbered("player-", account)}, {"password", kPassword}})
                    .first != 200) {
                state.SkipWithError("a bench account could not sign up");
                return;
            }
        }
        Tally tally;
        const std::vector<std::unique_ptr<RotatingClient>> clients = HashingClients(state, instance.port());
        const LoadRun run = RunLoad(cores, 1, HashingClientCount(state), [&](int thread, int64_t n) {
            const int account = static_cast<int>((n * HashingClientCount(state) + thread) % kSignInAccounts);
            const json credentials = {{"id", Numbered("player-", account)}, {"password", kPassword}};
            tally.Count(clients[static_cast<size_t>(thread)]->Post("SignInWithPassword", credentials).first);
        });
        ReportTally(state, "sign_ins_per_s", tally, run);
    }
}
BENCHMARK(BM_PasswordSignInsOnOneCore)->Apply(HashingArguments)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_PasswordSignUpsOnOneCore(benchmark::State& state) {
    const std::optional<Cores> found = CoresOrSkip(state);
    if (!found) return;
    const Cores& cores = *found;
    for (auto _ : state) {
        Cluster cluster(cores.database);
        const HashingInstance instance(state, cores, cluster.url());
        Tally tally;
        const std::vector<std::unique_ptr<RotatingClient>> clients = HashingClients(state, instance.port());
        const LoadRun run = RunLoad(cores, 1, HashingClientCount(state), [&](int thread, int64_t n) {
            std::string id = Numbered("client-", thread);
            id += '-';
            id += std::to_string(n);
            tally.Count(clients[static_cast<size_t>(thread)]
                            ->Post("SignUpWithPassword", {{"id", id}, {"password", kPassword}})
                            .first);
        });
        ReportTally(state, "sign_ups_per_s", tally, run);
    }
}
BENCHMARK(BM_PasswordSignUpsOnOneCore)->Apply(HashingArguments)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Saves per second with one instance, for the gain of the runs with more.
double g_savesWithOneInstance = 0;

// Argument: the instances, each on a core of its own.
// The saving players of a bench: each signed up with its row inserted, and the time of each of
// its saves.
struct Savers {
    std::vector<std::unique_ptr<RotatingClient>> players;
    std::vector<std::string> inDates;
    std::vector<std::vector<double>> latencies;

    // Signs up kSavingPlayers players, each starting at its own one of `ports` when `rotate`;
    // false (the bench skipped with the reason) when one could not.
    bool SignUp(benchmark::State& state, const std::vector<int>& ports, bool rotate = true) {
        for (int i = 0; i < kSavingPlayers; ++i) {
            players.push_back(std::make_unique<RotatingClient>(ports, rotate ? static_cast<size_t>(i) : 0));
            const auto signUp =
                players.back()->Post("SignUpWithPassword", {{"id", Numbered("saver-", i)}, {"password", kPassword}});
            if (signUp.first != 200) {
                state.SkipWithError("a bench player could not sign up");
                return false;
            }
            players.back()->UseToken(signUp.second["token"]);
            const auto row =
                players.back()->Post("InsertOwnRow", {{"table", "character"}, {"values", CharacterValues(0)}});
            if (row.first != 200) {
                state.SkipWithError("a bench player could not insert its row");
                return false;
            }
            inDates.push_back(row.second["inDate"]);
        }
        latencies.resize(players.size());
        return true;
    }

    void ReportLatencies(benchmark::State& state) const {
        std::vector<double> all;
        for (const auto& own : latencies) all.insert(all.end(), own.begin(), own.end());
        state.counters["p50_ms"] = Percentile(all, 0.5);
        state.counters["p99_ms"] = Percentile(all, 0.99);
    }
};

void BM_SavesWithInstances(benchmark::State& state) {
    const std::optional<Cores> found = CoresOrSkip(state);
    if (!found) return;
    const Cores& cores = *found;
    const int instanceCount = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Cluster cluster(cores.database);
        const backend::BackendOptions options = ServiceOptions(cluster.url(), backend::PasswordLimits::Minimum());
        backend::BackendService(options).Start();  // the schema and boards, before the instances race for them
        std::vector<std::unique_ptr<LoopbackInstance>> instances;
        std::vector<int> ports;
        for (int i = 0; i < instanceCount; ++i) {
            instances.push_back(std::make_unique<LoopbackInstance>(options, kConnectionsPerAddress, kWorkersPerInstance,
                                                                  cores.instances[static_cast<size_t>(i)]));
            ports.push_back(instances.back()->port());
        }
        Savers savers;
        if (!savers.SignUp(state, ports)) return;
        auto& [players, inDates, latencies] = savers;
        Tally tally;
        const LoadRun run = RunLoad(cores, instanceCount, kSavingPlayers, [&](int player, int64_t n) {
            const auto index = static_cast<size_t>(player);
            const Clock::time_point begun = Clock::now();
            tally.Count(players[index]
                            ->Post("UpdateOwnRow", {{"table", "character"},
                                                    {"inDate", inDates[index]},
                                                    {"values", CharacterValues(n + 1)}})
                            .first);
            latencies[index].push_back(Milliseconds(Clock::now() - begun));
        });
        ReportTally(state, "saves_per_s", tally, run);
        savers.ReportLatencies(state);
        const double rate = static_cast<double>(tally.answered) / run.seconds;
        if (instanceCount == 1) g_savesWithOneInstance = rate;
        if (g_savesWithOneInstance > 0) state.counters["gain"] = rate / g_savesWithOneInstance;
    }
}
BENCHMARK(BM_SavesWithInstances)->Arg(1)->Arg(2)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Argument: 0 for the row's update alone, 1 for the game's save (a Batch holding it).
void BM_SqliteSavesOnOneCore(benchmark::State& state) {
    const std::optional<Cores> found = CoresOrSkip(state);
    if (!found) return;
    const Cores& cores = *found;
    const bool batch = state.range(0) != 0;
    for (auto _ : state) {
        backend_bench::Scratch scratch;
        backend::BackendOptions options = ServiceOptions({}, backend::PasswordLimits::Minimum());
        options.databaseFile = scratch.path() / "backend.sqlite";
        LoopbackInstance instance(options, kConnectionsPerAddress, kWorkersPerInstance, cores.instances.front());
        Savers savers;
        if (!savers.SignUp(state, {instance.port()}, false)) return;
        auto& [players, inDates, latencies] = savers;
        Tally tally;
        const LoadRun run = RunLoad(cores, 1, kSavingPlayers, [&](int player, int64_t n) {
            const auto index = static_cast<size_t>(player);
            json update = {{"table", "character"}, {"inDate", inDates[index]}, {"values", CharacterValues(n + 1)}};
            const Clock::time_point begun = Clock::now();
            if (batch) {
                const json operation = {{"operation", "UpdateOwnRow"}, {"request", std::move(update)}};
                std::string key = Numbered("save-", player);
                key += '-';
                key += std::to_string(n);
                tally.Count(players[index]
                                ->Post("Batch", {{"idempotencyKey", key}, {"operations", json::array({operation})}})
                                .first);
            } else {
                tally.Count(players[index]->Post("UpdateOwnRow", update).first);
            }
            latencies[index].push_back(Milliseconds(Clock::now() - begun));
        });
        ReportTally(state, "saves_per_s", tally, run);
        savers.ReportLatencies(state);
    }
}
BENCHMARK(BM_SqliteSavesOnOneCore)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
