// The printf engine against the C library: formatting into a caller's buffer
// (Cprintf::fpprintf vs snprintf), appending to a String (String::appendFormat,
// built on Sxprintf, vs snprintf appended to a std::string) and scanning
// (Cscanf::sscanf vs sscanf). Each pair ends with a ratio benchmark that
// times both over the same inputs and reports orrin time / libc time.
#include "bench_support.h"
#include "orrin_cprintf.h"
#include "orrin_cscanf.h"
#include "orrin_string.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Holds one line's worth of input; name points into the static names table.
struct Row {
    int number;
    uint32_t hex;
    const char* name;
};

const std::vector<Row>& rows()
{
    // The names are 5, 15, 1 and 33 chars long, so %-12s both pads names shorter than 12 and lets
    // longer ones run past the width.
    static const char* names[] = {"alpha", "session-timeout", "x", "a somewhat longer name of a field"};
    static const std::vector<Row> v = [] {
        std::mt19937 engine(3);
        auto rng = [&engine] { return static_cast<uint32_t>(engine()); };
        std::vector<Row> out;
        for (int i = 0; i < 1024; ++i)
            out.push_back({static_cast<int>(rng()) >> (rng() % 31), rng(), names[rng() % 4]});
        return out;
    }();
    return v;
}

size_t bufferOrrin()
{
    // The longest line is about 96 chars: the 33-char name twice, an 11-char int, and "0x" plus 8
    // hex digits. 256 therefore never truncates, and both sides format every row in full.
    char buf[256];
    size_t total = 0;
    for (const Row& r : rows())
        total += orrin::Cprintf::fpprintf(buf, sizeof buf, "%s: %d (%#x) [%-12s]\n", r.name, r.number, r.hex, r.name);
    return total;
}

size_t bufferLibc()
{
    char buf[256];
    size_t total = 0;
    for (const Row& r : rows())
        total += static_cast<size_t>(
            snprintf(buf, sizeof buf, "%s: %d (%#x) [%-12s]\n", r.name, r.number, r.hex, r.name));
    return total;
}

size_t stringOrrin()
{
    // One String grows across all 1024 rows, so the time includes repeated appends and the growth
    // of the String.
    orrin::String s;
    for (const Row& r : rows())
        s.appendFormat("%s=%d;", r.name, r.number);
    return s.length();
}

size_t stringLibc()
{
    std::string s;
    char buf[128];
    for (const Row& r : rows()) {
        // The longest piece is a 33-char name, "=", "-2147483648" and ";", which is 46 chars. This
        // is below 128, so n never exceeds the buffer.
        int n = snprintf(buf, sizeof buf, "%s=%d;", r.name, r.number);
        s.append(buf, static_cast<size_t>(n));
    }
    return s.size();
}

const std::vector<std::string>& macTexts()
{
    // Each text is 17 chars: six two-digit lowercase hex bytes joined by colons. That fits
    // buf[32], and both scanners parse the same texts.
    static const std::vector<std::string> v = [] {
        std::mt19937 engine(4);
        auto rng = [&engine] { return static_cast<uint32_t>(engine()); };
        std::vector<std::string> out;
        for (int i = 0; i < 1024; ++i) {
            char buf[32];
            snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x", rng() & 255, rng() & 255, rng() & 255,
                     rng() & 255, rng() & 255, rng() & 255);
            out.push_back(buf);
        }
        return out;
    }();
    return v;
}

uint32_t scanOrrin()
{
    uint32_t sum = 0;
    uint32_t m[6];
    for (const std::string& t : macTexts()) {
        orrin::Cscanf::sscanf(t.c_str(), "%02x:%02x:%02x:%02x:%02x:%02x", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]);
        // Summing the first and last fields makes the result depend on each scan.
        sum += m[0] + m[5];
    }
    return sum;
}

uint32_t scanLibc()
{
    uint32_t sum = 0;
    unsigned m[6];
    for (const std::string& t : macTexts()) {
        sscanf(t.c_str(), "%02x:%02x:%02x:%02x:%02x:%02x", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]);
        sum += m[0] + m[5];
    }
    return sum;
}

// Calls f once per iteration and reports items as the per-call count times the iterations.
template <typename F>
void run(benchmark::State& state, F f, size_t items)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(f());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * items));
}

// The counter every ratio benchmark of this file reports.
constexpr const char* RATIO = "orrin_over_libc";

void BM_Buffer_orrin(benchmark::State& state) { run(state, bufferOrrin, rows().size()); }
void BM_Buffer_snprintf(benchmark::State& state) { run(state, bufferLibc, rows().size()); }
// Both functions format the same rows, so the counter compares like with like.
void BM_Buffer_ratio(benchmark::State& state) { bench_support::reportRatio(state, RATIO, bufferOrrin, bufferLibc); }
void BM_String_orrin(benchmark::State& state) { run(state, stringOrrin, rows().size()); }
void BM_String_snprintf(benchmark::State& state) { run(state, stringLibc, rows().size()); }
void BM_String_ratio(benchmark::State& state) { bench_support::reportRatio(state, RATIO, stringOrrin, stringLibc); }
void BM_Scan_orrin(benchmark::State& state) { run(state, scanOrrin, macTexts().size()); }
void BM_Scan_sscanf(benchmark::State& state) { run(state, scanLibc, macTexts().size()); }
void BM_Scan_ratio(benchmark::State& state) { bench_support::reportRatio(state, RATIO, scanOrrin, scanLibc); }

} // namespace

BENCHMARK(BM_Buffer_orrin);
BENCHMARK(BM_Buffer_snprintf);
BENCHMARK(BM_Buffer_ratio);
BENCHMARK(BM_String_orrin);
BENCHMARK(BM_String_snprintf);
BENCHMARK(BM_String_ratio);
BENCHMARK(BM_Scan_orrin);
BENCHMARK(BM_Scan_sscanf);
BENCHMARK(BM_Scan_ratio);
