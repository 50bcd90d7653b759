#ifndef VEXAL_BENCH_SUPPORT_H
#define VEXAL_BENCH_SUPPORT_H

// Shared by the benchmarks that compare our code with a reference.

#include <benchmark/benchmark.h>

#include <chrono>

namespace bench_support {

// Times ours and reference over the same work in each iteration, one right
// after the other, and reports the ratio of their total times (ours divided
// by the reference's) as the counter of the given name.
template <typename A, typename B>
void reportRatio(benchmark::State& state, const char* counter, A ours, B reference)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, referenceTime{};
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(ours());
        Clock::time_point t1 = Clock::now();
        benchmark::DoNotOptimize(reference());
        oursTime += t1 - t0;
        referenceTime += Clock::now() - t1;
    }
    state.counters[counter] = static_cast<double>(oursTime.count()) / static_cast<double>(referenceTime.count());
}

} // namespace bench_support

#endif
