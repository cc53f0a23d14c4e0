#pragma once
// What the backend benches share: the character row they save, percentiles of their samples, a
// scratch folder, a durable throwaway PostgreSQL cluster (scripts/postgres-cluster) and one
// service instance on a loopback port, optionally with every thread of it on one core. It holds
// no load or report of its own: each bench drives its players and counts its answers.

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/BackendHttpServer.h"
#include "backend/BackendOptions.h"

namespace backend_bench {

constexpr int kCharacterColumns = 60;      // columns of the character row
constexpr size_t kWorkersPerInstance = 8;  // the service's default worker threads
// The columns the boards rank; the game writes them with every save.
inline constexpr const char* kRankedColumns[] = {"Exp", "BestStage", "BestUnknownStage", "TextbookCount",
                                                 "BestBaseDefense"};

// A span of time in milliseconds, as the benches report their samples.
inline double Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}
// The sample at `share` (0.5 the median) of `samples`, which it sorts; 0 for none.
double Percentile(std::vector<double>& samples, double share);
// `prefix` followed by `number`. Built with += throughout: GCC 12 warns falsely about
// overlapping copies in `text + number`.
std::string Numbered(const std::string& prefix, int64_t number);
// The character row of save number `save`: the ranked columns hold `save`, the other columns
// alternate numbers and long texts as the game's currencies do.
nlohmann::json CharacterValues(int64_t save);
// CPU seconds spent so far by the calling thread, and by the whole process (user and system).
double ThreadCpuSeconds();
double ProcessCpuSeconds();
// Keeps the calling thread, and every thread it starts from now on, on `cpus`.
void PinThisThread(const std::vector<int>& cpus);

// A scratch folder under the system's temporary folder, removed at the end.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A durable throwaway PostgreSQL cluster, its server processes on `cpus` when any are given.
class Cluster {
public:
    explicit Cluster(const std::vector<int>& cpus = {});
    ~Cluster();
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;
    const std::string& url() const { return url_; }
    // A second database on the cluster, for what must not share the service's tables.
    std::string OtherDatabase(const std::string& name);

private:
    Scratch folder_;
    std::string url_;
};

// One service instance on a loopback port, serving on its own thread; with `cpu`, every thread
// of it runs on that core.
class LoopbackInstance {
public:
    LoopbackInstance(const backend::BackendOptions& options, size_t connectionsPerAddress,
                     size_t workers = kWorkersPerInstance, std::optional<int> cpu = std::nullopt);
    ~LoopbackInstance();
    LoopbackInstance(const LoopbackInstance&) = delete;
    LoopbackInstance& operator=(const LoopbackInstance&) = delete;
    int port() const { return port_; }

private:
    std::unique_ptr<backend::BackendHttpServer> server_;
    int port_ = -1;
    std::thread listener_;
};

}  // namespace backend_bench
