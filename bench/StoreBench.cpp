// Cost of the progress store's Save() on a real file: the moments the game saves (every kill's
// experience, a level-up, a timed shop offer, a cloud load) write a handful to a few hundred
// changed keys. BM_SaveHandOver is what the game thread pays: the writes and the hand-over to the
// store's writer thread, with the heap calls it makes (malloc counted on the game thread).
// BM_SaveCommitted waits for the writer too (Save, then Flush): the time until a Save is in the
// file, a commit with its sync. The stores live on a disk-backed folder.

#include "core/KeyValueStore.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// entries already in the file before the measured saves, as in a game some hours in
constexpr int kExistingEntries = 600;
// A folder on the machine's disk: /tmp may be a memory file system.
constexpr const char* kDiskFolder = "/var/tmp";

std::filesystem::path MakeTempDir() {
    std::string pattern = (std::filesystem::path(kDiskFolder) / "outpost-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

// The keys and the rotating time stamps of the measured saves, made before any measuring.
struct SaveWork {
    std::vector<std::string> keys;
    std::array<std::string, 60> stamps;

    SaveWork() {
        for (int i = 0; i < kExistingEntries; ++i) keys.push_back("key" + std::to_string(i));
        for (int s = 0; s < 60; ++s) stamps[s] = "2024-05-01 10:00:" + std::to_string(100 + s).substr(1);
    }

    // Mixed types, as the game writes them: amounts, levels, cloud columns, time stamps.
    void Write(KeyValueStore& store, int changed, std::int64_t round) const {
        for (int i = 0; i < changed; ++i) {
            const std::string& key = keys[static_cast<std::size_t>(i)];
            switch (i % 4) {
                case 0: store.SetDouble(key, static_cast<double>(round) * 1.5 + i); break;
                case 1: store.SetInt(key, static_cast<std::int32_t>(round + i)); break;
                case 2: store.SetLong(key, round * 1'000'000'007 + i); break;
                case 3: store.SetString(key, stamps[static_cast<std::size_t>((round + i) % 60)]); break;
            }
        }
    }
};

void RunSaves(benchmark::State& state, bool waitForTheFile) {
    const int changed = static_cast<int>(state.range(0));
    const std::filesystem::path dir = MakeTempDir();
    const SaveWork work;
    {
        KeyValueStore store(dir / "progress.db");
        for (int i = 0; i < kExistingEntries; ++i) store.SetDouble(work.keys[static_cast<std::size_t>(i)], i);
        store.Save();
        if (!store.Flush()) state.SkipWithError("first Save failed");
        // A few rounds first, so the hand-over's buffers have grown to the size of the saves.
        std::int64_t round = 0;
        for (; round < 3; ++round) {
            work.Write(store, changed, round);
            store.Save();
        }
        store.Flush();
        long allocations = 0;
        for (auto _ : state) {
            ++round;
            const long before = AllocationCount();
            work.Write(store, changed, round);
            store.Save();
            if (waitForTheFile && !store.Flush()) state.SkipWithError("a commit failed");
            allocations += AllocationCount() - before;
        }
        state.counters["allocs_per_save"] =
            static_cast<double>(allocations) / static_cast<double>(state.iterations());
        state.SetItemsProcessed(state.iterations() * changed);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void BM_SaveHandOver(benchmark::State& state) { RunSaves(state, false); }
void BM_SaveCommitted(benchmark::State& state) { RunSaves(state, true); }
BENCHMARK(BM_SaveHandOver)->Arg(1)->Arg(8)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveCommitted)->Arg(1)->Arg(8)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
