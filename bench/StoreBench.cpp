// Cost of the progress store's Save() on a real file: the moments the game saves (level-up, a
// timed shop offer, a cloud load) write a handful to a few hundred changed keys in one commit.

#include "core/KeyValueStore.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// entries already in the file before the measured saves, as in a game some hours in
constexpr int kExistingEntries = 600;

std::filesystem::path MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "outpost-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

void BM_SaveChangedKeys(benchmark::State& state) {
    const int changed = static_cast<int>(state.range(0));
    const std::filesystem::path dir = MakeTempDir();
    std::vector<std::string> keys;
    for (int i = 0; i < kExistingEntries; ++i) keys.push_back("key" + std::to_string(i));
    {
        KeyValueStore store(dir / "progress.db");
        for (int i = 0; i < kExistingEntries; ++i) store.SetDouble(keys[i], i);
        if (!store.Save()) state.SkipWithError("first Save failed");
        std::int64_t round = 0;
        for (auto _ : state) {
            state.PauseTiming();
            ++round;
            // Mixed types, as the game writes them: amounts, levels, cloud columns, time stamps.
            for (int i = 0; i < changed; ++i) {
                const std::string& key = keys[i];
                switch (i % 4) {
                    case 0: store.SetDouble(key, static_cast<double>(round) * 1.5 + i); break;
                    case 1: store.SetInt(key, static_cast<std::int32_t>(round + i)); break;
                    case 2: store.SetLong(key, round * 1'000'000'007 + i); break;
                    case 3: store.SetString(key, "2024-05-01 10:00:" + std::to_string(round % 60)); break;
                }
            }
            state.ResumeTiming();
            if (!store.Save()) state.SkipWithError("Save failed");
        }
        state.SetItemsProcessed(state.iterations() * changed);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_SaveChangedKeys)->Arg(1)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
