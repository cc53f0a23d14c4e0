// The cloud save over the wire: the real service (BackendHttpServer) on the loopback over a
// scratch folder, reached through the game's HttpGameServerClient. One save is what the game
// sends: SaveOwnRow, one Batch request with the update of the character row and its five ranking
// columns. It is timed against one bare request (ReadServerTime) to the same server in the same
// run, and against the six requests a save used to be (UpdateOwnRow, then a synchronous
// SetRankingColumn per column). Reported as median and p99 latency of one save, the ratio of the
// medians, the median of one durable sync of the same disk and what the save costs beyond it,
// and the service's throughput with many players saving at once. The service's own CPU time per
// save is measured apart, with a bare HTTP client on the bench's thread whose time and heap
// allocations are taken out (and, run under callgrind with that filter, the service's
// instructions per save).

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <ctime>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "AllocationCounter.h"
#include "BackendBench.h"
#include "backend/BackendHttpServer.h"
#include "backend/BackendService.h"
#include "engine/Runtime.h"
#include "server/HttpGameServerClient.h"

namespace {

using backend_bench::Percentile;
using backend_bench::ProcessCpuSeconds;
using backend_bench::ThreadCpuSeconds;

using Clock = std::chrono::steady_clock;

constexpr int kCharacterColumns = 60;  // columns of the character row the game writes
constexpr int kRoundTripSaves = 400;  // saves timed one after another
constexpr int kCpuSaves = 2000;  // saves whose service CPU time is summed
constexpr int kConcurrentPlayers = 50;  // players saving at once
constexpr auto kConcurrentRun = std::chrono::seconds(10);  // how long they keep saving
constexpr auto kFramePause = std::chrono::milliseconds(1);  // between two main-thread frames
constexpr float kFrameSeconds = 1.0f / 60.0f;
const char* const kTable = "character";
// The columns the boards rank; the game writes each after a save.
const char* const kRankedColumns[] = {"Exp", "BestStage", "BestUnknownStage", "TextbookCount", "BestBaseDefense"};

// A fresh folder under the system's temporary folder, removed with its files at the end.
class ScratchFolder {
public:
    ScratchFolder()
        : path_(std::filesystem::temp_directory_path() / ("outpost-cloud-bench-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The service on a loopback port the system picks, serving on its own thread.
class LoopbackService {
public:
    LoopbackService() {
        backend::BackendOptions options;
        options.databaseFile = folder_.path() / "backend.sqlite";
        options.boardsFile = std::filesystem::path(OUTPOST_CONTENT_DIR) / "backend-boards.json";
        // Sign-ups are set-up here, not what is measured.
        options.passwordLimits = backend::PasswordLimits::Minimum();
        server_ = std::make_unique<backend::BackendHttpServer>(
            [options] { return std::make_unique<backend::BackendService>(options); });
        port_ = server_->BindToAnyPort("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("no loopback port for the bench service");
        listener_ = std::thread([this] { server_->ListenAfterBind(); });
    }
    ~LoopbackService() {
        server_->Stop();
        listener_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    const std::filesystem::path& folder() const { return folder_.path(); }

private:
    ScratchFolder folder_;
    std::unique_ptr<backend::BackendHttpServer> server_;
    int port_ = -1;
    std::thread listener_;
};

// A character row as the game saves it: levels and counts, long totals, and doubles as text.
RowValues CharacterRow(int save) {
    RowValues row;
    for (const char* column : kRankedColumns) row[column] = std::int32_t{save};
    for (int i = static_cast<int>(row.size()); i < kCharacterColumns; ++i) {
        const std::string name = "Column" + std::to_string(i);
        switch (i % 3) {
            case 0: row[name] = std::int32_t{save + i}; break;
            case 1: row[name] = std::int64_t{9000000000LL + save}; break;
            default: row[name] = std::to_string(1.5e20 + save * 0.25); break;
        }
    }
    return row;
}

// One player with its own client, signed up and holding a row.
class Player {
public:
    Player(engine::Runtime& runtime, const std::string& url, const std::string& id)
        : runtime_(runtime), client_(runtime, url) {
        bool signedUp = false;
        client_.SignUpWithPassword(id, "password1", [&signedUp](const ServiceResult& r) { signedUp = r.succeeded(); });
        client_.InsertOwnRow(kTable, CharacterRow(0), [this](const ServiceResult& r) {
            if (r.succeeded()) inDate_ = r.json().value("inDate", "");
        });
        client_.WaitForAnswers();
        runtime_.Frame(kFrameSeconds);
        if (!signedUp || inDate_.empty()) throw std::runtime_error("bench player " + id + " could not sign up");
    }

    // One cloud save as the game sends it, in one request; the answer is delivered by the
    // caller's next frame after WaitForAnswers.
    void Save(int save, std::atomic<int>& failed) {
        std::vector<RankingValue> ranking;
        for (const char* column : kRankedColumns) ranking.push_back({column, save});
        client_.SaveOwnRow(kTable, inDate_, CharacterRow(save), ranking, [&failed](const ServiceResult& r) {
            if (!r.succeeded()) ++failed;
        });
    }

    // One cloud save as six requests, as the game sent it before the batch; answers whether the
    // ranking writes went through. The update's answer is delivered by the caller's next frame;
    // by then the synchronous writes behind it are done.
    bool SaveAsSixRequests(int save, std::atomic<int>& failedUpdates) {
        client_.UpdateOwnRow(kTable, inDate_, CharacterRow(save), [&failedUpdates](const ServiceResult& r) {
            if (!r.succeeded()) ++failedUpdates;
        });
        bool ranked = true;
        for (const char* column : kRankedColumns) {
            ranked = client_.SetRankingColumn(kTable, column, save, inDate_).succeeded() && ranked;
        }
        return ranked;
    }

    // The row write alone, in one request: what one durable commit of the row costs.
    void WriteRow(int save, std::atomic<int>& failed) {
        client_.UpdateOwnRow(kTable, inDate_, CharacterRow(save), [&failed](const ServiceResult& r) {
            if (!r.succeeded()) ++failed;
        });
    }

    HttpGameServerClient& client() { return client_; }

private:
    engine::Runtime& runtime_;
    HttpGameServerClient client_;
    std::string inDate_;
};

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

constexpr size_t kSyncedBytes = 4096;  // bytes appended before each timed sync: about a save's log pages

// A file in the service's folder that grows by a page before each durable sync, as the
// write-ahead log does at a commit: what the disk alone costs a save.
class SyncedFile {
public:
    explicit SyncedFile(const std::filesystem::path& folder)
        : fd_(::open((folder / "sync-probe").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600)) {
        if (fd_ < 0) throw std::runtime_error("no file for the sync probe");
    }
    ~SyncedFile() { ::close(fd_); }
    SyncedFile(const SyncedFile&) = delete;
    SyncedFile& operator=(const SyncedFile&) = delete;

    // Milliseconds of one append and its sync.
    double TimeOneSync() {
        const std::string page(kSyncedBytes, 's');
        const Clock::time_point start = Clock::now();
        if (::write(fd_, page.data(), page.size()) != static_cast<ssize_t>(page.size()) || ::fdatasync(fd_) != 0) {
            throw std::runtime_error("the sync probe could not write");
        }
        return Milliseconds(Clock::now() - start);
    }

private:
    int fd_;
};

// The save as the game sends it (one request), the row write alone (one request with one
// durable commit, the floor of any save) and one bare request, in turn on the same client and
// server, so the medians come from the same run.
void BM_CloudSaveAgainstABareRequest(benchmark::State& state) {
    engine::Runtime runtime;
    LoopbackService service;
    Player player(runtime, service.url(), "one-request");
    std::atomic<int> failed{0};
    std::vector<double> saves;
    std::vector<double> rowWrites;
    std::vector<double> bare;
    std::vector<double> syncs;
    SyncedFile synced(service.folder());
    int save = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        player.Save(++save, failed);
        player.client().WaitForAnswers();
        runtime.Frame(kFrameSeconds);
        saves.push_back(Milliseconds(Clock::now() - start));

        start = Clock::now();
        player.WriteRow(save, failed);
        player.client().WaitForAnswers();
        runtime.Frame(kFrameSeconds);
        rowWrites.push_back(Milliseconds(Clock::now() - start));

        start = Clock::now();
        if (!player.client().ReadServerTime().succeeded()) ++failed;
        bare.push_back(Milliseconds(Clock::now() - start));

        syncs.push_back(synced.TimeOneSync());
    }
    const double saveMedian = Percentile(saves, 0.5);
    const double bareMedian = Percentile(bare, 0.5);
    const double syncMedian = Percentile(syncs, 0.5);
    state.counters["sync_median_ms"] = syncMedian;
    // What the save costs beyond the disk's one sync, against the bare request.
    state.counters["save_less_sync_over_bare"] = bareMedian > 0.0 ? (saveMedian - syncMedian) / bareMedian : 0.0;
    state.counters["save_median_ms"] = saveMedian;
    state.counters["save_p99_ms"] = Percentile(saves, 0.99);
    state.counters["row_write_median_ms"] = Percentile(rowWrites, 0.5);
    state.counters["bare_median_ms"] = bareMedian;
    state.counters["bare_p99_ms"] = Percentile(bare, 0.99);
    state.counters["save_over_bare"] = bareMedian > 0.0 ? saveMedian / bareMedian : 0.0;
    state.counters["failed"] = failed.load();
}
BENCHMARK(BM_CloudSaveAgainstABareRequest)->Iterations(kRoundTripSaves)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save as six requests, for comparison with the one-request save.
void BM_CloudSaveAsSixRequests(benchmark::State& state) {
    engine::Runtime runtime;
    LoopbackService service;
    Player player(runtime, service.url(), "round-trip");
    std::atomic<int> failedUpdates{0};
    int failedRankings = 0;
    std::vector<double> latencies;
    int save = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        failedRankings += player.SaveAsSixRequests(++save, failedUpdates) ? 0 : 1;
        player.client().WaitForAnswers();
        runtime.Frame(kFrameSeconds);
        latencies.push_back(Milliseconds(Clock::now() - start));
    }
    state.counters["median_ms"] = Percentile(latencies, 0.5);
    state.counters["p99_ms"] = Percentile(latencies, 0.99);
    state.counters["failed"] = failedUpdates + failedRankings;
}
BENCHMARK(BM_CloudSaveAsSixRequests)->Iterations(kRoundTripSaves)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every player saves in a loop on its own thread; the main thread runs frames meanwhile, as
// the game's would, to take the answers.
void BM_ConcurrentCloudSaves(benchmark::State& state) {
    engine::Runtime runtime;
    LoopbackService service;
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < kConcurrentPlayers; ++i) {
        players.push_back(std::make_unique<Player>(runtime, service.url(), "player-" + std::to_string(i)));
    }
    std::atomic<int> failed{0};
    std::vector<std::vector<double>> latencies(players.size());
    std::atomic<bool> stop{false};
    Clock::duration elapsed{};
    for (auto _ : state) {
        std::vector<std::thread> savers;
        const Clock::time_point start = Clock::now();
        for (size_t i = 0; i < players.size(); ++i) {
            savers.emplace_back([&, i] {
                for (int save = 1; !stop; ++save) {
                    const Clock::time_point begun = Clock::now();
                    players[i]->Save(save, failed);
                    // The answer is handed over on the worker; the main thread's frames deliver it.
                    players[i]->client().WaitForAnswers();
                    latencies[i].push_back(Milliseconds(Clock::now() - begun));
                }
            });
        }
        while (Clock::now() - start < kConcurrentRun) {
            runtime.Frame(kFrameSeconds);
            std::this_thread::sleep_for(kFramePause);
        }
        stop = true;
        for (std::thread& saver : savers) saver.join();
        elapsed = Clock::now() - start;
        for (const auto& player : players) player->client().WaitForAnswers();
        runtime.Frame(kFrameSeconds);
    }
    std::vector<double> all;
    std::vector<double> savesPerPlayer;
    for (const auto& own : latencies) {
        all.insert(all.end(), own.begin(), own.end());
        savesPerPlayer.push_back(static_cast<double>(own.size()));
    }
    const double seconds = std::chrono::duration<double>(elapsed).count();
    state.counters["saves_per_s"] = static_cast<double>(all.size()) / seconds;
    state.counters["median_ms"] = Percentile(all, 0.5);
    state.counters["p99_ms"] = Percentile(all, 0.99);
    state.counters["max_ms"] = all.empty() ? 0.0 : all.back();
    state.counters["fewest_saves_of_a_player"] = Percentile(savesPerPlayer, 0.0);
    state.counters["failed"] = failed.load();
}
BENCHMARK(BM_ConcurrentCloudSaves)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The service's CPU time of one save as the game sends it (one Batch under a fresh key holding
// the update of the 60-column row with its ranked columns), saves one after another: the
// process's CPU time less the bench thread's, which builds the requests and reads the answers.
void BM_ServiceCpuPerSave(benchmark::State& state) {
    LoopbackService service;
    httplib::Client client(service.url());
    const auto post = [&client](const std::string& operation, const nlohmann::json& body, const std::string& token) {
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        const auto result = client.Post(("/v1/" + operation).c_str(), headers, body.dump(), "application/json");
        return result && result->status == 200 ? nlohmann::json::parse(result->body) : nlohmann::json();
    };
    const nlohmann::json signedUp = post("SignUpWithPassword", {{"id", "cpu-per-save"}, {"password", "password1"}}, "");
    const std::string token = signedUp.value("token", "");
    const auto values = [](int save) {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [column, value] : CharacterRow(save)) {
            std::visit([&object, &column](const auto& held) { object[column] = held; }, value);
        }
        return object;
    };
    const nlohmann::json inserted =
        post("InsertOwnRow", {{"table", kTable}, {"values", values(0)}}, token);
    const std::string inDate = inserted.value("inDate", "");
    if (token.empty() || inDate.empty()) {
        state.SkipWithError("the bench player could not sign up");
        return;
    }
    int failed = 0;
    int save = 0;
    double serviceSeconds = 0;
    long serviceAllocations = 0;
    for (auto _ : state) {
        ++save;
        const nlohmann::json batch = {
            {"idempotencyKey", "cpu-save-" + std::to_string(save)},
            {"operations",
             nlohmann::json::array({{{"operation", "UpdateOwnRow"},
                                     {"request", {{"table", kTable}, {"inDate", inDate}, {"values", values(save)}}}}})}};
        const double process = ProcessCpuSeconds();
        const double own = ThreadCpuSeconds();
        const long allocations = AllocationCountAllThreads();
        const long ownAllocations = AllocationCount();
        if (post("Batch", batch, token).empty()) ++failed;
        serviceSeconds += (ProcessCpuSeconds() - process) - (ThreadCpuSeconds() - own);
        serviceAllocations += (AllocationCountAllThreads() - allocations) - (AllocationCount() - ownAllocations);
    }
    state.counters["service_cpu_us_per_save"] = serviceSeconds * 1e6 / std::max(save, 1);
    state.counters["service_allocations_per_save"] = static_cast<double>(serviceAllocations) / std::max(save, 1);
    state.counters["failed"] = failed;
}
BENCHMARK(BM_ServiceCpuPerSave)->Iterations(kCpuSaves)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
