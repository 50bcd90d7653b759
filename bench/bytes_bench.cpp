// Bytes append and prepend against std::string doing the same edits. The
// ratio benchmarks time both over the same work and report orrin / std.
#include "bench_support.h"
#include "orrin_bytes.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const uint8_t PAYLOAD[64] = {1, 2, 3, 4, 5, 6, 7, 8};
const uint8_t HEADER[20] = {0x45};

// A frame as a builder makes it: payload appended in small chunks, then
// protocol headers put in front.
size_t buildBytes(int chunks)
{
    orrin::Bytes b;
    for (int i = 0; i < chunks; ++i)
        b.append(PAYLOAD, static_cast<uint32_t>(i % 64 + 1));
    b.prepend(HEADER, 8);
    b.prepend(HEADER, 20);
    b.prepend(HEADER, 14);
    return b.length();
}

size_t buildString(int chunks)
{
    std::string s;
    for (int i = 0; i < chunks; ++i)
        s.append(reinterpret_cast<const char*>(PAYLOAD), static_cast<size_t>(i % 64 + 1));
    s.insert(0, reinterpret_cast<const char*>(HEADER), 8);
    s.insert(0, reinterpret_cast<const char*>(HEADER), 20);
    s.insert(0, reinterpret_cast<const char*>(HEADER), 14);
    return s.size();
}

size_t appendBytes(int count)
{
    orrin::Bytes b;
    for (int i = 0; i < count; ++i)
        b.append(static_cast<uint8_t>(i));
    return b.length();
}

size_t appendString(int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s.push_back(static_cast<char>(i));
    return s.size();
}

void BM_Frame_Bytes(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(buildBytes(static_cast<int>(state.range(0))));
}

void BM_Frame_std_string(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(buildString(static_cast<int>(state.range(0))));
}

void BM_AppendByte_Bytes(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(appendBytes(static_cast<int>(state.range(0))));
}

void BM_AppendByte_std_string(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(appendString(static_cast<int>(state.range(0))));
}

// The counter every ratio benchmark of this file reports.
constexpr const char* RATIO = "orrin_over_std";

void BM_Frame_ratio(benchmark::State& state)
{
    int n = static_cast<int>(state.range(0));
    bench_support::reportRatio(state, RATIO, [n] { return buildBytes(n); }, [n] { return buildString(n); });
}

void BM_AppendByte_ratio(benchmark::State& state)
{
    int n = static_cast<int>(state.range(0));
    bench_support::reportRatio(state, RATIO, [n] { return appendBytes(n); }, [n] { return appendString(n); });
}

} // namespace

BENCHMARK(BM_Frame_Bytes)->Arg(4)->Arg(40);
BENCHMARK(BM_Frame_std_string)->Arg(4)->Arg(40);
BENCHMARK(BM_Frame_ratio)->Arg(4)->Arg(40);
BENCHMARK(BM_AppendByte_Bytes)->Arg(15)->Arg(4096);
BENCHMARK(BM_AppendByte_std_string)->Arg(15)->Arg(4096);
BENCHMARK(BM_AppendByte_ratio)->Arg(15)->Arg(4096);
