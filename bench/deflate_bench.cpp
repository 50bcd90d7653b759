// Compresses one capture-like buffer into a gzip member with our encoder and
// with zlib at levels 1, 6 and 9, then prints speed and size side by side
// with their ratios to zlib. The buffer size in MB comes from the
// DEFLATE_BENCH_MB environment variable (default 32; 200 is the real-world
// size of a long capture).

#include "orrin_deflate_encoder.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// One xorshift step with shifts 13, 7 and 17. It updates the caller's state in place, so the
// single seed in makeCapture fixes the whole capture.
uint64_t nextRandom(uint64_t& state)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

// pcap records of TCP frames between a few hosts: headers whose counters
// advance, payloads of HTTP requests, markup-like text and random bytes.
std::vector<uint8_t> makeCapture(size_t size)
{
    static const char* const words[] = {"<div class=\"item\">", "</div>", "<a href=\"/page/", "\">", "</a>",
                                        "network",            "session", "frame",            "value", "header",
                                        "Content-Length: ",   "\r\n",    "the",              "of",    "and"};
    static const char request[] = "GET /index.html HTTP/1.1\r\nHost: www.example.test\r\nUser-Agent: vexal/1.0\r\n"
                                  "Accept: text/html,*/*\r\nConnection: keep-alive\r\n\r\n";
    std::vector<uint8_t> data;
    // The reserve covers size plus the overshoot of the last record, which is written in full past
    // size and then trimmed by the final resize. One record stays well under 4096 bytes.
    data.reserve(size + 4096);
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    uint32_t seq = 1000, ident = 1, seconds = 1700000000, micros = 0;
    // Big-endian writers: put32 writes the high half first, so 0x0A000064 becomes the bytes 0A 00
    // 00 64.
    auto put16 = [&data](uint32_t v) {
        data.push_back(uint8_t(v >> 8));
        data.push_back(uint8_t(v));
    };
    auto put32 = [&](uint32_t v) {
        put16(v >> 16);
        put16(v & 0xFFFF);
    };
    // kind picks the payload. Kind 1 (one record in eight) is the HTTP request. Kinds 2 to 5 (half
    // the records) are word text of 200 to 1399 bytes or slightly more. Kind 6 is 100 to 1399
    // random bytes. Kinds 0 and 7 carry no payload, leaving a bare header frame.
    while (data.size() < size) {
        uint32_t kind = uint32_t(nextRandom(seed) % 8);
        uint32_t host = uint32_t(nextRandom(seed) % 8);
        std::vector<uint8_t> payload;
        if (kind == 1) {
            payload.assign(request, request + sizeof request - 1);
        } else if (kind >= 2 && kind <= 5) {
            size_t len = 200 + nextRandom(seed) % 1200;
            // Words are appended whole, so the text can run past len by one word and one digit.
            while (payload.size() < len) {
                const char* w = words[nextRandom(seed) % (sizeof words / sizeof words[0])];
                while (*w != 0) {
                    payload.push_back(uint8_t(*w++));
                }
                if (nextRandom(seed) % 3 == 0) {
                    payload.push_back(uint8_t('0' + nextRandom(seed) % 10));
                }
            }
        } else if (kind == 6) {
            payload.resize(100 + nextRandom(seed) % 1300);
            for (auto& b : payload) {
                b = uint8_t(nextRandom(seed) >> 32);
            }
        }
        // The 54 header bytes are 14 of Ethernet (12 MAC bytes and the type), 20 of IPv4 and 20 of
        // TCP, as written below. The same value fills both length fields of the record header.
        uint32_t frame = 54 + uint32_t(payload.size());
        // Timestamps advance 1 to 3000 microseconds per frame, and whole millions carry into
        // seconds. For example, micros 999500 plus 800 gives seconds + 1 and micros 300.
        micros += 1 + uint32_t(nextRandom(seed) % 3000);
        seconds += micros / 1000000;
        micros %= 1000000;
        put32(seconds);
        put32(micros);
        put32(frame);
        put32(frame);
        const uint8_t macs[12] = {0x00, 0x1B, 0x21, 0x3A, 0x4C, uint8_t(host), 0x02, 0x42, 0xAC, 0x11, 0x00, 0x02};
        data.insert(data.end(), macs, macs + 12);
        put16(0x0800);
        put16(0x4500);
        // The IP length counts the 20-byte IP header, the 20-byte TCP header and the payload.
        put16(40 + uint32_t(payload.size()));
        put16(ident++ & 0xFFFF);
        put16(0x4000);
        put16(0x4006);
        // The checksum slots get random bits, so each header has a few bytes that do not repeat.
        put16(uint32_t(nextRandom(seed) & 0xFFFF));
        put32(0x0A000001 + host);
        put32(0x0A000064);
        put16(49152 + host);
        put16(80);
        // seq advances by each payload's length further down, so the sequence numbers follow the
        // bytes sent, and the second word is derived from seq.
        put32(seq);
        put32(seq * 3 + 17);
        put16(0x5018);
        put16(64240);
        put16(uint32_t(nextRandom(seed) & 0xFFFF));
        put16(0);
        seq += uint32_t(payload.size());
        data.insert(data.end(), payload.begin(), payload.end());
    }
    // Trims the data to exactly size, which can cut the last record partway through.
    data.resize(size);
    return data;
}

const std::vector<uint8_t>& capture()
{
    // Built once, on the first call. main calls capture() for its banner before any benchmark
    // runs, so generation stays out of every measurement.
    static const std::vector<uint8_t> data = [] {
        const char* mb = std::getenv("DEFLATE_BENCH_MB");
        // DEFLATE_BENCH_MB must parse to a positive integer, or 32 is used. For example, "200"
        // gives 200 << 20 = 209715200 bytes.
        size_t size = size_t(mb != nullptr && std::atoi(mb) > 0 ? std::atoi(mb) : 32) << 20;
        return makeCapture(size);
    }();
    return data;
}

size_t compressOrrin(int level, const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
{
    // A new encoder per call, so each iteration pays its setup, as the zlib side pays
    // deflateInit2.
    orrin::DeflateEncoder encoder(orrin::DeflateEncoder::FORMAT_GZIP, level);
    encoder.init();
    size_t inPos = 0, outPos = 0;
    // Feeds input until all of it is consumed. runCompression sizes out so that it is not expected
    // to fill.
    while (inPos < in.size()) {
        uint32_t written = 0, consumed = 0;
        encoder.update(out.data() + outPos, uint32_t(out.size() - outPos), &written, in.data() + inPos,
                       uint32_t(in.size() - inPos), &consumed);
        inPos += consumed;
        outPos += written;
    }
    // finish is repeated until it returns true, and each call appends more of the remaining
    // output.
    for (;;) {
        uint32_t written = 0;
        bool done = encoder.finish(out.data() + outPos, uint32_t(out.size() - outPos), &written);
        outPos += written;
        if (done) {
            break;
        }
    }
    return outPos;
}

size_t compressZlib(int level, const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
{
    z_stream zs{};
    // windowBits 31 is 15 plus 16, which makes zlib write a gzip wrapper to match FORMAT_GZIP.
    // memLevel 8 and the default strategy are zlib's usual settings.
    if (deflateInit2(&zs, level, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        std::abort();
    }
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    // A single Z_FINISH call must end the stream, which depends on out having room for all of it.
    // Any other result aborts the program.
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) {
        std::abort();
    }
    size_t size = zs.total_out;
    deflateEnd(&zs);
    return size;
}

// The compressor is a template argument, so both benchmarks share this loop and its counters.
template <size_t (*COMPRESS)(int, const std::vector<uint8_t>&, std::vector<uint8_t>&)>
void runCompression(benchmark::State& state)
{
    const auto& in = capture();
    // The output is sized as input plus 1% plus 4096 and allocated once, outside the timed loop.
    // For example, 32 MiB of input gives 33554432 + 335544 + 4096 = 33894072 bytes.
    std::vector<uint8_t> out(in.size() + in.size() / 100 + 4096);
    size_t size = 0;
    for (auto _ : state) {
        size = COMPRESS(int(state.range(0)), in, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
    // out_bytes keeps the size from the last iteration. Every iteration compresses the same input
    // at the same level.
    state.counters["out_bytes"] = double(size);
}

void BM_Orrin(benchmark::State& state) { runCompression<compressOrrin>(state); }
void BM_Zlib(benchmark::State& state) { runCompression<compressZlib>(state); }

// UseRealTime reports wall time and appends "/real_time" to run names, which main's lookup keys
// depend on.
BENCHMARK(BM_Orrin)->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Zlib)->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Measure {
    double mbPerSecond = 0;
    double size = 0;
};

// Keeps what the console shows and remembers speed and size per run.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, Measure> measures;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Adjusted real time is in the benchmark's unit, milliseconds here, so dividing by 1e3
            // gives seconds. For example, 32 MiB in 400 ms reads as 80 MB/s.
            double seconds = run.GetAdjustedRealTime() / 1e3;
            double megabytes = double(capture().size()) / (1 << 20);
            Measure m;
            m.mbPerSecond = seconds > 0 ? megabytes / seconds : 0;
            auto it = run.counters.find("out_bytes");
            m.size = it != run.counters.end() ? double(it->second) : 0;
            // Keyed by the full run name, such as BM_Zlib/6/real_time. A later run with the same
            // name replaces the earlier one.
            measures[run.benchmark_name()] = m;
        }
        // Passing the runs on to the console reporter keeps the usual table.
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    std::printf("input: %.1f MB capture-like data, gzip framing\n", double(capture().size()) / (1 << 20));
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%5s %12s %12s %7s %14s %14s %8s\n", "level", "orrin MB/s", "zlib MB/s", "speed", "orrin bytes",
                "zlib bytes", "size");
    // A level gets a row only if both of its runs are present, so a level that a filter partly
    // excluded is skipped.
    for (int level : {1, 6, 9}) {
        const std::string suffix = "/" + std::to_string(level) + "/real_time";
        auto ours = reporter.measures.find("BM_Orrin" + suffix);
        auto theirs = reporter.measures.find("BM_Zlib" + suffix);
        if (ours == reporter.measures.end() || theirs == reporter.measures.end()) {
            continue;
        }
        const Measure& o = ours->second;
        const Measure& z = theirs->second;
        // speed is our MB/s over zlib's, so above 1 means faster. size is our bytes over zlib's,
        // so below 1 means smaller. A zero denominator prints 0.
        std::printf("%5d %12.1f %12.1f %7.3f %14.0f %14.0f %8.4f\n", level, o.mbPerSecond, z.mbPerSecond,
                    z.mbPerSecond > 0 ? o.mbPerSecond / z.mbPerSecond : 0.0, o.size, z.size,
                    z.size > 0 ? o.size / z.size : 0.0);
    }
    return 0;
}
