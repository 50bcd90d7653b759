// Printing doubles: DoubleUtil's shortest digits and text form against
// std::to_chars (shortest form), and fixed-count digits against snprintf
// "%.*e". Each pair ends with a ratio benchmark reporting orrin time /
// reference time over the same inputs.
#include "bench_support.h"
#include "orrin_double_util.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

using orrin::DoubleUtil;

// Random bit patterns (any magnitude) and values of everyday magnitudes.
const std::vector<double>& values(bool everyday)
{
    // 4096 finite doubles made from raw 64-bit patterns with seed 5. NaN and infinity patterns are
    // dropped and redrawn, so the exponents span the whole range.
    static const std::vector<double> wide = [] {
        std::mt19937_64 rng(5);
        std::vector<double> v;
        while (v.size() < 4096) {
            uint64_t bits = rng();
            double d;
            memcpy(&d, &bits, sizeof d);
            if (std::isfinite(d))
                v.push_back(d);
        }
        return v;
    }();
    // 4096 values drawn uniformly from [-1e6, 1e6) with seed 6. Every fourth value (i = 0, 4, 8,
    // ...) is rounded to an integer, which gives short digit strings.
    static const std::vector<double> usual = [] {
        std::mt19937_64 rng(6);
        std::uniform_real_distribution<double> dist(-1e6, 1e6);
        std::vector<double> v;
        for (int i = 0; i < 4096; ++i)
            v.push_back(i % 4 == 0 ? std::round(dist(rng)) : dist(rng));
        return v;
    }();
    // Each set is built once, on the first call, and then shared by every benchmark in the file.
    return everyday ? usual : wide;
}

size_t shortestOrrin(bool everyday)
{
    // Summing the lengths gives each loop a result that DoNotOptimize can hold, so the conversions
    // cannot be dropped.
    size_t total = 0;
    for (double d : values(everyday))
        total += DoubleUtil::dtoa(DoubleUtil::Ieee754Double(d), DoubleUtil::MODE_SHORTEST, 0).digits.length();
    return total;
}

size_t textOrrin(bool everyday)
{
    size_t total = 0;
    for (double d : values(everyday))
        total += DoubleUtil::toString(d).length();
    return total;
}

size_t shortestStd(bool everyday)
{
    size_t total = 0;
    char buf[64];
    for (double d : values(everyday)) {
        // to_chars with a format and no precision gives the shortest text that round-trips, here
        // in scientific form. Its length counts the sign, point and exponent, unlike
        // shortestOrrin's digit count, so only the times are comparable.
        auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
        total += static_cast<size_t>(r.ptr - buf);
    }
    return total;
}

size_t digitsOrrin()
{
    size_t total = 0;
    // Ten significant digits per value, the same as "%.9e" below, which prints one digit before
    // the point and nine after.
    for (double d : values(false))
        total += DoubleUtil::dtoa(DoubleUtil::Ieee754Double(d), DoubleUtil::MODE_DIGITS, 10).digits.length();
    return total;
}

size_t digitsLibc()
{
    size_t total = 0;
    char buf[64];
    for (double d : values(false))
        total += static_cast<size_t>(snprintf(buf, sizeof buf, "%.9e", d));
    return total;
}

// The counter every ratio benchmark of this file reports.
constexpr const char* RATIO = "orrin_over_ref";

void BM_Shortest_orrin(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(shortestOrrin(state.range(0) != 0));
    // Each iteration converts all 4096 values, so items/s counts doubles.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 4096));
}

void BM_ToString_orrin(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(textOrrin(state.range(0) != 0));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 4096));
}

void BM_Shortest_to_chars(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(shortestStd(state.range(0) != 0));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 4096));
}

void BM_Shortest_ratio(benchmark::State& state)
{
    bool everyday = state.range(0) != 0;
    bench_support::reportRatio(state, RATIO, [everyday] { return shortestOrrin(everyday); }, [everyday] { return shortestStd(everyday); });
}

void BM_ToString_ratio(benchmark::State& state)
{
    bool everyday = state.range(0) != 0;
    // toString is timed against to_chars' shortest scientific form, the same reference the
    // shortest-digits ratio uses.
    bench_support::reportRatio(state, RATIO, [everyday] { return textOrrin(everyday); }, [everyday] { return shortestStd(everyday); });
}

void BM_Digits10_ratio(benchmark::State& state) { bench_support::reportRatio(state, RATIO, digitsOrrin, digitsLibc); }

} // namespace

// Argument 0: random bit patterns of any magnitude; 1: values within +-1e6.
BENCHMARK(BM_Shortest_orrin)->Arg(0)->Arg(1);
BENCHMARK(BM_ToString_orrin)->Arg(0)->Arg(1);
BENCHMARK(BM_Shortest_to_chars)->Arg(0)->Arg(1);
BENCHMARK(BM_Shortest_ratio)->Arg(0)->Arg(1);
BENCHMARK(BM_ToString_ratio)->Arg(0)->Arg(1);
// The fixed-count digits ratio takes no argument and always uses the wide set.
BENCHMARK(BM_Digits10_ratio);
