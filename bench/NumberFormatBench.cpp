// Cost of the two amount formats the game writes most: every currency change rewrites its labels
// and every hit shows a damage number, so ToCurrencyString and Comma_Set run many times a frame
// on a full field. Each case formats numbers of one decimal magnitude (the argument is the
// exponent), from single digits to the top of a 64-bit float.

#include "core/NumberFormat.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// distinct numbers per magnitude, so the branch predictor and caches see varied digits
constexpr int kNumbersPerMagnitude = 64;

std::vector<double> NumbersOfMagnitude(int exponent) {
    std::vector<double> numbers;
    for (int i = 0; i < kNumbersPerMagnitude; ++i) {
        const double mantissa = 1.0 + 8.999 * i / kNumbersPerMagnitude + 0.000123 * i;
        numbers.push_back(mantissa * std::pow(10.0, exponent));
    }
    return numbers;
}

void ApplyMagnitudes(benchmark::internal::Benchmark* bench) {
    for (const int exponent : {0, 2, 3, 5, 6, 9, 15, 30, 100, 200, 307}) bench->Arg(exponent);
}

void BM_ToCurrencyString(benchmark::State& state) {
    const std::vector<double> numbers = NumbersOfMagnitude(static_cast<int>(state.range(0)));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NumberFormat::ToCurrencyString(numbers[next]));
        next = (next + 1) % numbers.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToCurrencyString)->Apply(ApplyMagnitudes);

void BM_Comma_Set(benchmark::State& state) {
    const std::vector<double> numbers = NumbersOfMagnitude(static_cast<int>(state.range(0)));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NumberFormat::Comma_Set(numbers[next]));
        next = (next + 1) % numbers.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Comma_Set)->Apply(ApplyMagnitudes);

}  // namespace
