/*
 * Holds the measuring and set-up helpers the backend benches build on. A bench starts a Cluster,
 * passes its URL through the service options to a LoopbackInstance, and turns CPU readings and
 * samples into figures with the clock and percentile functions. Scratch, Cluster and
 * LoopbackInstance acquire in the constructor, throw std::runtime_error when set-up fails, and
 * release in the destructor, so a cluster must outlive the instances that use it.
 */
#include "BackendBench.h"

#include <sched.h>
#include <sys/resource.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "backend/BackendService.h"
#include "backend/PostgresDatabase.h"

namespace backend_bench {

double Percentile(std::vector<double>& samples, double share) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    // The rank is cut down to a whole index, without interpolation: for 200 samples, share 0.99
    // gives 0.99 * 199 = 197.01, so the sample at index 197. `share` must lie within 0 to 1.
    return samples[static_cast<size_t>(share * static_cast<double>(samples.size() - 1))];
}

double ThreadCpuSeconds() {
    timespec spent{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) * 1e-9;
}

double ProcessCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string Numbered(const std::string& prefix, int64_t number) {
    std::string name = prefix;
    name += std::to_string(number);
    return name;
}

nlohmann::json CharacterValues(int64_t save) {
    nlohmann::json values = nlohmann::json::object();
    for (const char* column : kRankedColumns) values[column] = save;
    // Starts at the number of ranked columns already set, 5, so the fillers are Column5 to
    // Column59 and the row has 60 columns.
    for (int i = static_cast<int>(values.size()); i < kCharacterColumns; ++i) {
        values[Numbered("Column", i)] =
            i % 2 == 0 ? nlohmann::json(save + i) : nlohmann::json(std::to_string(1.5e20 + save * 0.25));
    }
    return values;
}

void PinThisThread(const std::vector<int>& cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : cpus) CPU_SET(cpu, &set);
    // Pid 0 means the calling thread alone; threads already running keep their CPUs. An empty
    // `cpus` makes the call fail, and so throws.
    if (::sched_setaffinity(0, sizeof set, &set) != 0) throw std::runtime_error("sched_setaffinity failed");
}

Scratch::Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "outpost-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` names the real folder only after this call.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

Scratch::~Scratch() { std::filesystem::remove_all(path_); }

Cluster::Cluster(const std::vector<int>& cpus) {
    std::string command;
    if (!cpus.empty()) {
        // For cpus {4, 5} the command begins "taskset -c 4,5 ", and the server processes inherit
        // that set.
        command = "taskset -c ";
        for (size_t i = 0; i < cpus.size(); ++i) {
            if (i > 0) command += ',';
            command += std::to_string(cpus[i]);
        }
        command += ' ';
    }
    command += OUTPOST_POSTGRES_CLUSTER_SCRIPT " start ";
    command += folder_.path().string();
    command += " --durable";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    std::array<char, 512> line{};
    while (std::fgets(line.data(), line.size(), pipe) != nullptr) url_ += line.data();
    // pclose waits for the script and returns its exit status, so a failed start throws here.
    if (::pclose(pipe) != 0) throw std::runtime_error("the PostgreSQL cluster did not start");
    while (!url_.empty() && url_.back() == '\n') url_.pop_back();
}

// `folder_` is destroyed after this body, so the cluster stops before its files are removed.
Cluster::~Cluster() {
    const std::string command = std::string(OUTPOST_POSTGRES_CLUSTER_SCRIPT) + " stop " + folder_.path().string();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "the PostgreSQL cluster did not stop\n");
}

std::string Cluster::OtherDatabase(const std::string& name) {
    // `name` enters the SQL unquoted, so it must be a plain identifier.
    backend::PostgresDatabase(url_).ExecuteScript("CREATE DATABASE " + name);
    std::string other = url_;
    // Swaps only the database name, keeping the parameters after "?". A URL without "/postgres?"
    // makes replace throw std::out_of_range.
    other.replace(other.find("/postgres?"), std::string("/postgres?").size(), "/" + name + "?");
    return other;
}

LoopbackInstance::LoopbackInstance(const backend::BackendOptions& options, size_t connectionsPerAddress,
                                   size_t workers, std::optional<int> cpu) {
    backend::HttpLimits limits;
    limits.maxConnectionsPerAddress = connectionsPerAddress;
    limits.workerThreads = workers;
    limits.waitingWorkers = options.http.waitingWorkers;
    // Made on a thread of its own, so that pinning it to `cpu` pins the threads the server
    // starts and leaves the caller where it was.
    std::string failure;
    // Joined at once, so the captured references stay valid and `port_` and `failure` can be read
    // afterwards. An exception leaving the thread would end the program, hence the message carried
    // out in `failure`.
    std::thread([&] {
        try {
            if (cpu) PinThisThread({*cpu});
            server_ = std::make_unique<backend::BackendHttpServer>(
                [options] { return std::make_unique<backend::BackendService>(options); }, nullptr, limits);
            port_ = server_->BindToAnyPort("127.0.0.1");
            if (port_ > 0) listener_ = std::thread([this] { server_->ListenAfterBind(); });
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }).join();
    if (!failure.empty()) throw std::runtime_error(failure);
    if (port_ <= 0) throw std::runtime_error("no loopback port for the bench service");
}

LoopbackInstance::~LoopbackInstance() {
    // Stop comes first: it makes ListenAfterBind return, without which the join would wait
    // forever.
    server_->Stop();
    listener_.join();
}

}  // namespace backend_bench
