// The service's storages under load. Each concurrent run first measures a bare commit loop of
// its storage (one UPDATE per transaction through the storage interface, as many threads as the
// service has workers, the same durability: SQLite WAL with full sync, PostgreSQL with fsync and
// synchronous commit on), then 200 named players saving their character row as fast as they can for
// a fixed time through HTTP: one instance on SQLite, and one to four instances on one PostgreSQL
// database (the first argument) with each player's requests going to the next instance in turn.
// One save (the last argument) is either what the game sends (1): one Batch under a fresh
// idempotency key holding the UpdateOwnRow of a 60-column row whose ranked columns are recorded
// in the same transaction, or that UpdateOwnRow alone (0), the save this bench first measured.
// Reported: saves per second and their ratio to the bare commits, p50 and p99 latency, answers
// of 5xx, lost writes (a player's last answered value not read back), on SQLite the saves one
// commit held on average, and on PostgreSQL the transactions rolled back per save (lost races
// run again) and how many of those were deadlocks, as the server counted them, and the bytes of
// write-ahead log per save and per bare commit, and the share of the rows' updates made in place
// (HOT: no index entry written). One player
// saving alone on PostgreSQL gives the time of one save without any wait on the others. With OUTPOST_BENCH_PORTS set (ports on 127.0.0.1, separated by commas) the
// external-service bench sends the same load to services started by hand, for instance one
// `outpost-backend` pinned to one core with taskset, to measure saves per second per core. The
// rank bench fills a PostgreSQL board with 1,000,000 entries and times own ranks and 10-row pages
// (top, middle and bottom of the board; first, middle and deepest page) through the service.
// PostgreSQL runs in a throwaway cluster of scripts/postgres-cluster, started with --durable.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BackendBench.h"
#include "backend/BackendHttpServer.h"
#include "backend/BackendService.h"
#include "backend/PostgresDatabase.h"
#include "backend/RankingStore.h"
#include "backend/SqliteDatabase.h"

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
using backend_bench::Scratch;

constexpr int kPlayers = 200;                            // players saving at once
constexpr auto kSaveRun = std::chrono::seconds(10);      // how long they keep saving
constexpr auto kBareRun = std::chrono::seconds(5);       // how long the bare commit loop runs
constexpr int kMostPostgresInstances = 4;                // service processes on one database, at most
constexpr size_t kConnectionsPerAddress = 256;           // every bench player shares the loopback address
constexpr time_t kClientTimeoutSeconds = 30;             // a request's read timeout
constexpr int kBoardEntries = 1000000;                   // entries on the big board
constexpr int kRankedPlayers = 50;                       // signed-in players among them
constexpr int kRankSamples = 200;                        // own ranks and pages timed each
constexpr int kWarmUpReads = 9;                          // untimed own ranks and pages before them
constexpr int64_t kMaxScore = 10000000;                  // scores drawn from 0 to this
constexpr int64_t kMaxRankingOffset = 10000;             // the deepest page the service serves
constexpr auto kStatisticsFlush = std::chrono::seconds(1);  // for closed connections' counts to arrive
const char* const kBoardsFile = OUTPOST_CONTENT_DIR "/backend-boards.json";
const char* const kLevelBoard = "5d0c7a3e-4b1f-4e8a-9f21-6a7c1e000001";  // ranks "Exp"


backend::BackendOptions ServiceOptions(const std::filesystem::path& sqliteFile, const std::string& postgresUrl) {
    backend::BackendOptions options;
    options.databaseFile = sqliteFile;
    // Without a URL the instance keeps SQLite and its own settings (waiting threads among them).
    if (!postgresUrl.empty()) backend::PostgresDatabase::Serve(options, postgresUrl);
    options.boardsFile = kBoardsFile;
    options.passwordLimits = backend::PasswordLimits::Minimum();  // sign-ups are set-up, not measured
    return options;
}

// Commits per second of `threads` connections each updating its own row in a loop.
double BareCommitsPerSecond(const std::function<std::unique_ptr<backend::Database>()>& open, size_t threads) {
    {
        const auto db = open();
        db->Write([&] {
            db->ExecuteScript("CREATE TABLE IF NOT EXISTS bare_commits (id BIGINT PRIMARY KEY, value BIGINT NOT NULL)");
            for (size_t i = 0; i < threads; ++i) {
                db->Execute("INSERT INTO bare_commits (id, value) VALUES (?1, 0) ON CONFLICT (id) DO NOTHING",
                            {static_cast<int64_t>(i)});
            }
        });
    }
    std::atomic<int64_t> commits{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> loops;
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < threads; ++i) {
        loops.emplace_back([&, i] {
            const auto db = open();
            while (!stop) {
                db->Write([&] {
                    db->Execute("UPDATE bare_commits SET value = value + 1 WHERE id = ?1", {static_cast<int64_t>(i)});
                });
                ++commits;
            }
        });
    }
    std::this_thread::sleep_for(kBareRun);
    stop = true;
    for (std::thread& loop : loops) loop.join();
    return static_cast<double>(commits) / std::chrono::duration<double>(Clock::now() - start).count();
}

enum class SaveKind { RowUpdate = 0, GameBatch = 1 };

struct SaveRun {
    double savesPerSecond = 0;
    double p50 = 0;
    double p99 = 0;
    int64_t serverErrors = 0;
    int64_t otherRefusals = 0;
    int64_t unanswered = 0;
    int64_t lostWrites = 0;
};

// A player that sends each request to the next of `ports` in turn.
class Player {
public:
    // `run` tells apart the players of several runs against one service.
    Player(const std::vector<int>& ports, int number, int run) {
        for (size_t i = 0; i < ports.size(); ++i) {
            clients_.push_back(std::make_unique<httplib::Client>("127.0.0.1", ports[(number + i) % ports.size()]));
            clients_.back()->set_read_timeout(kClientTimeoutSeconds, 0);
        }
        key_ = Numbered("bench-", number) + "-" + std::to_string(::getpid()) + "-" + std::to_string(run);
        const auto signUp = Post("SignUpWithPassword", {{"id", key_}, {"password", "password1"}});
        if (signUp.first != 200) throw std::runtime_error("a bench player could not sign up");
        token_ = signUp.second["token"];
        // Named, so the player is listed and each save moves the boards' counts as a game's does.
        const std::string nickname =
            Numbered("n", number) + "-" + std::to_string(::getpid()) + "-" + std::to_string(run);
        if (Post("RegisterNickname", {{"nickname", nickname}}).first != 200) {
            throw std::runtime_error("a bench player could not take a nickname");
        }
        const auto row = Post("InsertOwnRow", {{"table", "character"}, {"values", CharacterValues(0)}});
        if (row.first != 200) throw std::runtime_error("a bench player could not insert its row");
        inDate_ = row.second["inDate"];
    }

    // The status (0 when unanswered) and body.
    std::pair<int, json> Post(const std::string& operation, const json& body) {
        httplib::Headers headers;
        if (!token_.empty()) headers.emplace("Authorization", "Bearer " + token_);
        const auto result = clients_[next_++ % clients_.size()]->Post(("/v1/" + operation).c_str(), headers,
                                                                     body.dump(), "application/json");
        if (!result) return {0, json()};
        return {result->status, json::parse(result->body, nullptr, false)};
    }

    // One cloud save: as the game sends it, or the row's update alone.
    int Save(int64_t save, SaveKind kind) {
        json update = {{"table", "character"}, {"inDate", inDate_}, {"values", CharacterValues(save)}};
        if (kind == SaveKind::RowUpdate) return Post("UpdateOwnRow", update).first;
        const json operation = {{"operation", "UpdateOwnRow"}, {"request", std::move(update)}};
        return Post("Batch",
                    {{"idempotencyKey", key_ + "-" + std::to_string(save)}, {"operations", json::array({operation})}})
            .first;
    }

    // The value of the last save as stored.
    int64_t StoredSave() {
        const auto rows = Post("ReadOwnRows", {{"table", "character"}});
        if (rows.first != 200) return -1;
        return std::stoll(rows.second["rows"][0]["Exp"]["N"].get<std::string>());
    }

private:
    std::vector<std::unique_ptr<httplib::Client>> clients_;
    size_t next_ = 0;
    std::string token_;
    std::string inDate_;
    std::string key_;  // the player's login id, which also starts its idempotency keys
};

SaveRun ConcurrentSaves(const std::vector<int>& ports, SaveKind kind, int playerCount = kPlayers) {
    static int runs = 0;
    ++runs;
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < playerCount; ++i) players.push_back(std::make_unique<Player>(ports, i, runs));
    std::vector<std::vector<double>> latencies(players.size());
    std::vector<int64_t> lastAnswered(players.size(), 0);
    std::atomic<int64_t> serverErrors{0}, otherRefusals{0}, unanswered{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> savers;
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < players.size(); ++i) {
        savers.emplace_back([&, i] {
            for (int64_t save = 1; !stop; ++save) {
                const Clock::time_point begun = Clock::now();
                const int status = players[i]->Save(save, kind);
                latencies[i].push_back(Milliseconds(Clock::now() - begun));
                if (status == 200) lastAnswered[i] = save;
                else if (status == 0) ++unanswered;
                else if (status >= 500) ++serverErrors;
                else ++otherRefusals;
            }
        });
    }
    std::this_thread::sleep_for(kSaveRun);
    stop = true;
    for (std::thread& saver : savers) saver.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    SaveRun run;
    std::vector<double> all;
    for (const auto& own : latencies) all.insert(all.end(), own.begin(), own.end());
    run.savesPerSecond = static_cast<double>(all.size()) / seconds;
    run.p50 = Percentile(all, 0.5);
    run.p99 = Percentile(all, 0.99);
    run.serverErrors = serverErrors;
    run.otherRefusals = otherRefusals;
    run.unanswered = unanswered;
    for (size_t i = 0; i < players.size(); ++i) {
        if (players[i]->StoredSave() != lastAnswered[i]) ++run.lostWrites;
    }
    return run;
}

// The server's own counts of the database's transactions: every transaction that lost a race
// and was run again rolled back once (the bench's saves refuse nothing else), and deadlocks are
// the share of those lost to a lock cycle rather than to a row changed since the snapshot.
// The bytes of write-ahead log are the whole cluster's, the bare loop's database included.
struct ServerTransactions {
    int64_t rollbacks = 0;
    int64_t deadlocks = 0;
    int64_t walBytes = 0;
    int64_t rowUpdates = 0;         // of the accounts' character rows
    int64_t rowUpdatesInPlace = 0;  // of those, the ones that wrote no index entry (HOT)
};

ServerTransactions CountServerTransactions(const std::string& url) {
    backend::PostgresDatabase db(url);
    const backend::SqlRows rows = db.Query(
        "SELECT xact_rollback, deadlocks, (SELECT CAST(wal_bytes AS BIGINT) FROM pg_stat_wal), "
        "COALESCE((SELECT n_tup_upd FROM pg_stat_user_tables WHERE relid = to_regclass('character_rows')), 0), "
        "COALESCE((SELECT n_tup_hot_upd FROM pg_stat_user_tables WHERE relid = to_regclass('character_rows')), 0) "
        "FROM pg_stat_database WHERE datname = current_database()");
    return {rows.Int64(0, 0), rows.Int64(0, 1), rows.Int64(0, 2), rows.Int64(0, 3), rows.Int64(0, 4)};
}

void Report(benchmark::State& state, double bare, const SaveRun& run) {
    state.counters["bare_commits_per_s"] = bare;
    state.counters["saves_per_s"] = run.savesPerSecond;
    state.counters["ratio_to_bare"] = run.savesPerSecond / bare;
    state.counters["p50_ms"] = run.p50;
    state.counters["p99_ms"] = run.p99;
    state.counters["answers_5xx"] = static_cast<double>(run.serverErrors);
    state.counters["other_refusals"] = static_cast<double>(run.otherRefusals);
    state.counters["unanswered"] = static_cast<double>(run.unanswered);
    state.counters["lost_writes"] = static_cast<double>(run.lostWrites);
}

void BM_SqliteOneInstance(benchmark::State& state) {
    const auto kind = static_cast<SaveKind>(state.range(0));
    for (auto _ : state) {
        Scratch scratch;
        const std::filesystem::path bareFile = scratch.path() / "bare.sqlite";
        const double bare = BareCommitsPerSecond(
            [&] { return std::make_unique<backend::SqliteDatabase>(bareFile); }, kWorkersPerInstance);
        const std::filesystem::path file = scratch.path() / "backend.sqlite";
        LoopbackInstance instance(ServiceOptions(file, {}), kConnectionsPerAddress);
        // Shares the instance's write group, so these counts are the instance's.
        backend::SqliteDatabase probe(file);
        const size_t commitsBefore = probe.writeGroup().commits();
        const size_t writesBefore = probe.writeGroup().writes();
        Report(state, bare, ConcurrentSaves({instance.port()}, kind));
        const size_t commits = probe.writeGroup().commits() - commitsBefore;
        state.counters["saves_per_commit"] =
            commits == 0 ? 0.0
                         : static_cast<double>(probe.writeGroup().writes() - writesBefore) / static_cast<double>(commits);
    }
}
BENCHMARK(BM_SqliteOneInstance)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Saves of `count` instances of `workers` workers each on one database, against the bare loop of
// kWorkersPerInstance threads per instance (the service's default workers) and, when the
// instances have more workers, also against a bare loop of as many threads as they have.
void RunPostgresInstances(benchmark::State& state, size_t count, SaveKind kind, size_t workers,
                          size_t waitingWorkers = backend::PostgresDatabase::kWaitingWorkers) {
    Cluster cluster;
    const std::string bareUrl = cluster.OtherDatabase("bare_commits");
    const auto openBare = [&] { return std::make_unique<backend::PostgresDatabase>(bareUrl); };
    const ServerTransactions beforeBare = CountServerTransactions(cluster.url());
    const double bare = BareCommitsPerSecond(openBare, kWorkersPerInstance * count);
    std::this_thread::sleep_for(kStatisticsFlush);
    const double bareCommits = bare * std::chrono::duration<double>(kBareRun).count();
    state.counters["bare_wal_bytes_per_commit"] =
        static_cast<double>(CountServerTransactions(cluster.url()).walBytes - beforeBare.walBytes) / bareCommits;
    if (workers != kWorkersPerInstance) {
        const double wide = BareCommitsPerSecond(openBare, workers * count);
        state.counters["bare_as_many_threads_per_s"] = wide;
    }
    backend::BackendOptions options = ServiceOptions({}, cluster.url());
    options.http.waitingWorkers = waitingWorkers;
    backend::BackendService(options).Start();  // the schema and boards, before the instances race for them
    const ServerTransactions before = CountServerTransactions(cluster.url());
    std::vector<std::unique_ptr<LoopbackInstance>> instances;
    std::vector<int> ports;
    for (size_t i = 0; i < count; ++i) {
        instances.push_back(std::make_unique<LoopbackInstance>(options, kConnectionsPerAddress, workers));
        ports.push_back(instances.back()->port());
    }
    const SaveRun run = ConcurrentSaves(ports, kind);
    Report(state, bare, run);
    if (workers != kWorkersPerInstance) {
        state.counters["ratio_to_as_many_threads"] = run.savesPerSecond / state.counters["bare_as_many_threads_per_s"];
    }
    // Closed, so their connections' counts reach the server's statistics.
    instances.clear();
    std::this_thread::sleep_for(kStatisticsFlush);
    const ServerTransactions after = CountServerTransactions(cluster.url());
    const double saves = run.savesPerSecond * std::chrono::duration<double>(kSaveRun).count();
    state.counters["rollbacks_per_save"] = static_cast<double>(after.rollbacks - before.rollbacks) / saves;
    state.counters["deadlocks"] = static_cast<double>(after.deadlocks - before.deadlocks);
    // The players' sign-ups, nicknames and first rows are in it too: about 1 % of the saves' log.
    state.counters["wal_bytes_per_save"] = static_cast<double>(after.walBytes - before.walBytes) / saves;
    const int64_t rowUpdates = after.rowUpdates - before.rowUpdates;
    state.counters["row_updates_in_place"] =
        rowUpdates == 0 ? 0.0
                        : static_cast<double>(after.rowUpdatesInPlace - before.rowUpdatesInPlace) /
                              static_cast<double>(rowUpdates);
}

void BM_PostgresInstances(benchmark::State& state) {
    for (auto _ : state) {
        RunPostgresInstances(state, static_cast<size_t>(state.range(0)), static_cast<SaveKind>(state.range(1)),
                             kWorkersPerInstance);
    }
}
BENCHMARK(BM_PostgresInstances)
    ->ArgsProduct({benchmark::CreateDenseRange(1, kMostPostgresInstances, 1), {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The same with instances of more workers (the third argument, `--workers`), each with the
// default waiting threads beside them: more saves compute at once, as well as more wait.
void BM_PostgresInstancesMoreWorkers(benchmark::State& state) {
    for (auto _ : state) {
        RunPostgresInstances(state, static_cast<size_t>(state.range(0)), static_cast<SaveKind>(state.range(1)),
                             static_cast<size_t>(state.range(2)));
    }
}
BENCHMARK(BM_PostgresInstancesMoreWorkers)
    ->Args({3, 1, 16})
    ->Args({3, 1, 24})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Three instances of the default 8 workers whose threads waiting for the server give their
// turns to others, with as many waiting threads as the third argument allows (0: none, each
// worker holding its save to the commit): the saves in flight, and the connections each
// instance opens, are the workers and those.
void BM_PostgresInstancesWaiting(benchmark::State& state) {
    for (auto _ : state) {
        RunPostgresInstances(state, static_cast<size_t>(state.range(0)), static_cast<SaveKind>(state.range(1)),
                             kWorkersPerInstance, static_cast<size_t>(state.range(2)));
    }
}
BENCHMARK(BM_PostgresInstancesWaiting)
    ->Args({3, 1, 0})
    ->Args({3, 1, 16})
    ->Args({3, 1, 32})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// One player saving alone on one instance: nothing queues and nothing waits for a lock, so a
// save's time is its round trips to PostgreSQL, its commit and the service's own work, and
// fewer round trips show here first.
void BM_PostgresOnePlayer(benchmark::State& state) {
    const auto kind = static_cast<SaveKind>(state.range(0));
    for (auto _ : state) {
        Cluster cluster;
        const backend::BackendOptions options = ServiceOptions({}, cluster.url());
        LoopbackInstance instance(options, kConnectionsPerAddress);
        const SaveRun run = ConcurrentSaves({instance.port()}, kind, 1);
        state.counters["saves_per_s"] = run.savesPerSecond;
        state.counters["p50_ms"] = run.p50;
        state.counters["p99_ms"] = run.p99;
        state.counters["answers_5xx"] = static_cast<double>(run.serverErrors);
        state.counters["lost_writes"] = static_cast<double>(run.lostWrites);
    }
}
BENCHMARK(BM_PostgresOnePlayer)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The same load on services started by hand (OUTPOST_BENCH_PORTS): no bare loop, as the bench
// does not know their storage.
void BM_ExternalInstances(benchmark::State& state) {
    std::vector<int> ports;
    const std::string listed = std::getenv("OUTPOST_BENCH_PORTS");
    for (size_t start = 0; start < listed.size();) {
        const size_t comma = std::min(listed.find(',', start), listed.size());
        ports.push_back(std::stoi(listed.substr(start, comma - start)));
        start = comma + 1;
    }
    const auto kind = static_cast<SaveKind>(state.range(0));
    for (auto _ : state) Report(state, 1.0, ConcurrentSaves(ports, kind));
}

// Registered only when there are services to reach.
const bool kExternalRegistered = [] {
    if (std::getenv("OUTPOST_BENCH_PORTS") == nullptr) return false;
    benchmark::RegisterBenchmark("BM_ExternalInstances", BM_ExternalInstances)
        ->DenseRange(0, 1)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    return true;
}();

// Timings of one kind of read, in milliseconds, reported as p50 and p99 under `name`.
void ReportTimes(benchmark::State& state, const std::string& name, std::vector<double>& times) {
    state.counters[name + "_p50_ms"] = Percentile(times, 0.5);
    state.counters[name + "_p99_ms"] = Percentile(times, 0.99);
}

// A board of a million entries: the bench's signed-in players among accounts written in bulk,
// a third of them at the top of the board, a third in the middle and a third at the bottom.
// The bulk entries go in with one INSERT … SELECT and their counts are built as the migration
// builds them; own ranks are timed per place on the board, pages at the first, a middle and the
// deepest offset the service serves.
void BM_PostgresRanksAtAMillion(benchmark::State& state) {
    for (auto _ : state) {
        Cluster cluster;
        backend::BackendOptions options = ServiceOptions({}, cluster.url());
        backend::BackendService service(options);
        std::mt19937_64 draws(20240501);
        const std::array<const char*, 3> places = {"top", "middle", "bottom"};
        // Where each third's scores are drawn from: the highest, the middle and the lowest
        // thousandth of the bulk scores' range.
        const std::array<int64_t, 3> lowestOf = {kMaxScore - kMaxScore / 1000, kMaxScore / 2, 0};
        std::array<std::vector<std::string>, 3> tokens;
        for (int i = 0; i < kRankedPlayers; ++i) {
            const std::string name = Numbered("ranked-", i);
            const size_t place = static_cast<size_t>(i) % places.size();
            tokens[place].push_back(
                service.SignUpWithPassword({{"id", name}, {"password", "password1"}}).body["token"]);
            service.RegisterNickname(tokens[place].back(), {{"nickname", name}});
            const int64_t score =
                lowestOf[place] + static_cast<int64_t>(draws() % static_cast<uint64_t>(kMaxScore / 1000));
            service.InsertOwnRow(tokens[place].back(), {{"table", "character"}, {"values", {{"Exp", score}}}});
        }
        {
            backend::PostgresDatabase db(cluster.url());
            const int64_t first = 1000;  // past the ids the signed-up players took
            db.Write([&] {
                db.Execute(
                    "INSERT INTO accounts (id, login_id, password_hash, nickname, in_date, created_at) "
                    "SELECT g, 'bulk-' || g, 'none', 'bulk-' || g, 'bulk-' || g, 0 "
                    "FROM generate_series(CAST(?1 AS BIGINT), CAST(?2 AS BIGINT)) g",
                    {first, first + kBoardEntries - kRankedPlayers - 1});
                db.Execute(
                    "INSERT INTO ranking_entries (column_name, account_id, score, reached_at) "
                    "SELECT 'Exp', g, (hashint8(g) & 1099511627775) % (CAST(?3 AS BIGINT) + 1), g "
                    "FROM generate_series(CAST(?1 AS BIGINT), CAST(?2 AS BIGINT)) g",
                    {first, first + kBoardEntries - kRankedPlayers - 1, kMaxScore});
                backend::RankingStore(db).RebuildCounts();
            });
            db.ExecuteScript("ANALYZE");
        }
        const std::array<int64_t, 3> offsets = {0, kMaxRankingOffset / 2, kMaxRankingOffset};
        // The service's connection prepares its statements and fills its caches at its first
        // reads, and PostgreSQL plans a prepared statement afresh at its first five runs: that
        // happens once a connection, not once a request, so those reads go untimed.
        for (int read = 0; read < kWarmUpReads; ++read) {
            service.ReadOwnRank(tokens[static_cast<size_t>(read) % places.size()].front(), {{"board", kLevelBoard}});
            service.ReadRankingPage(tokens[0].front(), {{"board", kLevelBoard},
                                                        {"limit", 10},
                                                        {"offset", offsets[static_cast<size_t>(read) % offsets.size()]}});
        }
        int64_t failures = 0;
        for (size_t place = 0; place < places.size(); ++place) {
            std::vector<double> own;
            for (int sample = 0; sample < kRankSamples; ++sample) {
                const std::string& token = tokens[place][draws() % tokens[place].size()];
                const Clock::time_point begun = Clock::now();
                failures += service.ReadOwnRank(token, {{"board", kLevelBoard}}).status == 200 ? 0 : 1;
                own.push_back(Milliseconds(Clock::now() - begun));
            }
            ReportTimes(state, std::string("own_rank_") + places[place], own);
        }
        for (size_t place = 0; place < places.size(); ++place) {
            std::vector<double> pages;
            for (int sample = 0; sample < kRankSamples; ++sample) {
                const std::string& token = tokens[0][draws() % tokens[0].size()];
                const Clock::time_point begun = Clock::now();
                const auto page = service.ReadRankingPage(
                    token, {{"board", kLevelBoard}, {"limit", 10}, {"offset", offsets[place]}});
                failures += page.status == 200 && page.body["rows"].size() == 10 ? 0 : 1;
                pages.push_back(Milliseconds(Clock::now() - begun));
            }
            ReportTimes(state, std::string("page_") + (place == 0 ? "first" : place == 1 ? "middle" : "last"), pages);
        }
        state.counters["failures"] = static_cast<double>(failures);
    }
}
BENCHMARK(BM_PostgresRanksAtAMillion)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
