// Integer parsing and printing against the standard library's
// std::from_chars / std::to_chars. Each pair ends with a ratio benchmark that
// times both over the same inputs and reports orrin time / std time.
#include "bench_support.h"
#include "orrin_atoi_parser.h"
#include "orrin_string.h"
#include "orrin_string_util.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <random>
#include <string>
#include <vector>

namespace {

using Parser = orrin::AtoiParser<char>;

// Builds 4096 decimal strings once, on the first call, and keeps them for the life of the process.
// The fixed seed 1 makes every run parse the same texts. Each value is shifted right
// arithmetically by 0 to 62 bits, so widths range from 19 digits down to "0" or "-1".
const std::vector<std::string>& decimalTexts()
{
    static const std::vector<std::string> texts = [] {
        std::mt19937_64 rng(1);
        std::vector<std::string> v;
        for (int i = 0; i < 4096; ++i)
            v.push_back(std::to_string(static_cast<int64_t>(rng()) >> (rng() % 63)));
        return v;
    }();
    return texts;
}

// Uses the same scheme with seed 2, kept as integers so the printing benchmarks share one set of
// values.
const std::vector<int64_t>& values()
{
    static const std::vector<int64_t> v = [] {
        std::mt19937_64 rng(2);
        std::vector<int64_t> out;
        for (int i = 0; i < 4096; ++i)
            out.push_back(static_cast<int64_t>(rng()) >> (rng() % 63));
        return out;
    }();
    return v;
}

// Summing the parsed values makes the result depend on every parse, so the loop cannot be
// optimised away. The length is narrowed to uint32_t for the parser, and the end pointer is
// written but not read.
int64_t parseAllOrrin()
{
    int64_t sum = 0;
    const char* end;
    for (const std::string& t : decimalTexts())
        sum += Parser::parseInt64(t.data(), static_cast<uint32_t>(t.size()), &end, 10, 0);
    return sum;
}

int64_t parseAllStd()
{
    int64_t sum = 0;
    for (const std::string& t : decimalTexts()) {
        // from_chars leaves v unchanged when parsing fails, so it starts at 0 for every text.
        int64_t v = 0;
        std::from_chars(t.data(), t.data() + t.size(), v, 10);
        sum += v;
    }
    return sum;
}

size_t printAllOrrin(uint32_t radix)
{
    size_t total = 0;
    orrin::String out;
    for (int64_t v : values()) {
        // Clearing out before each value means itoa always writes into an empty String.
        out.clear();
        total += orrin::StringUtil::itoa(out, v, radix, false);
    }
    return total;
}

size_t printAllStd(int radix)
{
    size_t total = 0;
    // 80 chars holds any int64 in bases 2 to 36; base 2 needs at most 65 with the sign.
    char buf[80];
    for (int64_t v : values()) {
        auto r = std::to_chars(buf, buf + sizeof(buf), v, radix);
        // r.ptr minus buf is the number of chars written.
        total += static_cast<size_t>(r.ptr - buf);
    }
    return total;
}

void BM_ParseInt64_orrin(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(parseAllOrrin());
    // Each iteration handles all 4096 texts.
    state.SetItemsProcessed(state.iterations() * decimalTexts().size());
}

void BM_ParseInt64_from_chars(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(parseAllStd());
    state.SetItemsProcessed(state.iterations() * decimalTexts().size());
}

void BM_Itoa_orrin(benchmark::State& state)
{
    // range(0) is the radix, which the registrations set to 10 and 16.
    for (auto _ : state)
        benchmark::DoNotOptimize(printAllOrrin(static_cast<uint32_t>(state.range(0))));
    state.SetItemsProcessed(state.iterations() * values().size());
}

void BM_Itoa_to_chars(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(printAllStd(static_cast<int>(state.range(0))));
    state.SetItemsProcessed(state.iterations() * values().size());
}

// The counter every ratio benchmark of this file reports.
constexpr const char* RATIO = "orrin_over_std";

void BM_ParseInt64_ratio(benchmark::State& state) { bench_support::reportRatio(state, RATIO, parseAllOrrin, parseAllStd); }

void BM_Itoa_ratio(benchmark::State& state)
{
    int radix = static_cast<int>(state.range(0));
    // Both lambdas capture the radix by value, so both sides print in the same base.
    bench_support::reportRatio(state, RATIO, [radix] { return printAllOrrin(static_cast<uint32_t>(radix)); },
                [radix] { return printAllStd(radix); });
}

} // namespace

BENCHMARK(BM_ParseInt64_orrin);
BENCHMARK(BM_ParseInt64_from_chars);
BENCHMARK(BM_ParseInt64_ratio);
BENCHMARK(BM_Itoa_orrin)->Arg(10)->Arg(16);
BENCHMARK(BM_Itoa_to_chars)->Arg(10)->Arg(16);
BENCHMARK(BM_Itoa_ratio)->Arg(10)->Arg(16);
