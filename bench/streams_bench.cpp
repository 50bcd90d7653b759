// Byte-stream speed beside the C++ standard streams on the same data: lines
// read through a buffered stream against std::getline, single bytes read
// through a buffered stream against std::istream::get, and a ring buffer
// against a std::deque used as a byte queue. Each of our benchmarks times the
// standard version for the same number of iterations and reports the ratio
// ours / standard ("x_std").
#include "orrin_buffered_istream.h"
#include "orrin_pointer_istream.h"
#include "orrin_round_buffer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string& text()
{
    static const std::string data = [] {
        std::string s;
        for (int i = 0; s.size() < (4u << 20); ++i)
            s += "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 97), 'x') + (i % 5 ? "\n" : "\r\n");
        return s;
    }();
    return data;
}

orrin::cbytes view() { return orrin::cbytes(reinterpret_cast<const uint8_t*>(text().data()), uint32_t(text().size())); }

// The file-reading chain: a source handing out what is asked, a buffered
// stream with the usual block and threshold on top.
struct Chain {
    Chain() : in(orrin::IstreamPtr(new orrin::PointerIstream(view())), 4096, 1024) {}
    orrin::BufferedIstream in;
};

template <typename F>
double seconds(int64_t iterations, F f)
{
    auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < iterations; ++i)
        f();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

size_t stdLines()
{
    std::istringstream in(text());
    std::string line;
    size_t n = 0;
    while (std::getline(in, line))
        n += line.size();
    return n;
}

size_t orrinLines()
{
    Chain chain;
    size_t n = 0;
    while (!chain.in.isEnd()) {
        uint32_t eol = 0;
        n += chain.in.readLine(&eol, nullptr).length();
    }
    return n;
}

void ReadLines(benchmark::State& state)
{
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(orrinLines());
    std::chrono::duration<double> ours = std::chrono::steady_clock::now() - start;
    state.counters["x_std"] = ours.count() / seconds(state.iterations(), [] { benchmark::DoNotOptimize(stdLines()); });
    state.SetBytesProcessed(state.iterations() * int64_t(text().size()));
}
BENCHMARK(ReadLines)->Unit(benchmark::kMillisecond);

uint32_t stdBytes()
{
    std::istringstream in(text());
    uint32_t sum = 0;
    for (int c; (c = in.get()) != EOF;)
        sum += uint32_t(c);
    return sum;
}

uint32_t orrinBytes()
{
    Chain chain;
    uint32_t sum = 0;
    uint8_t b;
    while (chain.in.read(&b, 1) == 1)
        sum += b;
    return sum;
}

void ReadSingleBytes(benchmark::State& state)
{
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(orrinBytes());
    std::chrono::duration<double> ours = std::chrono::steady_clock::now() - start;
    state.counters["x_std"] = ours.count() / seconds(state.iterations(), [] { benchmark::DoNotOptimize(stdBytes()); });
    state.SetBytesProcessed(state.iterations() * int64_t(text().size()));
}
BENCHMARK(ReadSingleBytes)->Unit(benchmark::kMillisecond);

// Writes of 1500 bytes and reads of 1000 through a queue that stays small.
size_t stdQueue()
{
    std::deque<uint8_t> q;
    std::vector<uint8_t> piece(1500, 7), out(1000);
    size_t n = 0;
    for (int i = 0; i < 2000; ++i) {
        q.insert(q.end(), piece.begin(), piece.end());
        for (int r = 0; r < 1 + (i & 1) && q.size() >= out.size(); ++r) {
            std::copy(q.begin(), q.begin() + 1000, out.begin());
            q.erase(q.begin(), q.begin() + 1000);
            n += out[0];
        }
    }
    return n;
}

size_t orrinQueue()
{
    orrin::RoundBuffer q;
    std::vector<uint8_t> piece(1500, 7), out(1000);
    size_t n = 0;
    for (int i = 0; i < 2000; ++i) {
        q.write(piece.data(), 1500);
        for (int r = 0; r < 1 + (i & 1) && q.size() >= out.size(); ++r) {
            q.read(out.data(), 1000);
            n += out[0];
        }
    }
    return n;
}

void RoundBufferQueue(benchmark::State& state)
{
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(orrinQueue());
    std::chrono::duration<double> ours = std::chrono::steady_clock::now() - start;
    state.counters["x_std"] = ours.count() / seconds(state.iterations(), [] { benchmark::DoNotOptimize(stdQueue()); });
}
BENCHMARK(RoundBufferQueue)->Unit(benchmark::kMillisecond);

} // namespace
