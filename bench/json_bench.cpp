// Parses a generated scenario-like JSON file through the whole reading
// chain of the application (file stream, buffered stream, UTF-8 transcoding
// reader, line counter, JSON reader), and for contrast the same text from
// memory, the JSON reader alone over code points decoded beforehand, and
// the writer's output of it; then times /usr/bin/python3's json.load of the
// same file and prints the ratio of the chain's time to python's. The
// target is a ratio of at most 0.5. The file size in MB comes from
// JSON_BENCH_MB (default 20; 50 is the target workload).
//
// The ratio the target is judged on is that of reads in fresh processes,
// ours and python's in turns, five of each (medians): a script is read
// once per run of the program, and the first touch of each page of its
// value model costs more on this kind of virtual machine than reading the
// text that fills it, so that the chain's heap room is reserved first, in
// huge pages, as the engine does. Also printed: the best of three runs in
// one process beside python's best of three (python hands its memory back
// after each run and pays for fresh pages every time, while our later runs
// reuse the heap of the first), the first runs, and the heap the value
// model of the file takes.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "orrin_buffered_istream.h"
#include "orrin_char_bmp.h"
#include "orrin_file_istream.h"
#include "orrin_heap_reservation.h"
#include "orrin_json_value.h"
#include "orrin_line_count_transcode_reader.h"
#include "orrin_ostream.h"
#include "orrin_pointer_istream.h"
#include "orrin_transcode_util.h"

namespace {

// One top-level array of units, each an object with endpoints, variables
// and a sequence of operations carrying request and response payloads,
// so both the engine and python read it as one value.
std::string makeScenario(size_t size)
{
    static const char* OPS[] = {"tcp.connect", "tcp.send", "tcp.recv", "udp.send", "dns.query", "sleep", "print"};
    static const char* PAYLOADS[] = {
        "GET /index.html HTTP/1.1\\r\\nHost: www.example.test\\r\\nUser-Agent: probe/1.0\\r\\nAccept: */*\\r\\n\\r\\n",
        "HTTP/1.1 200 OK\\r\\nContent-Type: text/html; charset=utf-8\\r\\nContent-Length: 1024\\r\\n\\r\\n<html>",
        "Ol\\u00e1 mundo \\u2014 \\ud83d\\ude00 \xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF \xC3\xA9t\xC3\xA9",
        "${random:hex:32}/${counter}/session=${session.id}",
        "U29tZSBiYXNlNjQgcGF5bG9hZCB0aGF0IGxvb2tzIHJlYWw="};
    std::mt19937 rng(42);
    std::string out = "[\n";
    for (uint32_t unit = 0; out.size() < size; ++unit) {
        if (unit > 0)
            out += ",\n";
        out += "  {\n    \"name\": \"unit-" + std::to_string(unit) + "\",\n";
        out += "    \"client\": {\"ip\": \"10.0." + std::to_string(unit % 250) + "." + std::to_string(rng() % 250) +
               "\", \"port\": " + std::to_string(1024 + rng() % 60000) + ", \"mac\": \"02:00:5e:00:53:" +
               std::to_string(10 + rng() % 89) + "\"},\n";
        out += "    \"server\": {\"ip\": \"192.0.2." + std::to_string(rng() % 250) + "\", \"port\": 443},\n";
        out += "    \"variables\": {\"session.id\": " + std::to_string(rng()) + ", \"ratio\": 0." +
               std::to_string(rng() % 1000000) + ", \"big\": 1234567890123456789012345},\n";
        out += "    \"loop\": " + std::to_string(1 + rng() % 10) + ",\n    \"sequence\": [\n";
        uint32_t ops = 4 + rng() % 12;
        for (uint32_t i = 0; i < ops; ++i) {
            out += i > 0 ? ",\n" : "";
            out += "      {\"op\": \"" + std::string(OPS[rng() % 7]) + "\", \"data\": \"" + PAYLOADS[rng() % 5] +
                   "\", \"interval\": " + std::to_string(rng() % 100) + "." + std::to_string(rng() % 1000) +
                   "e-3, \"flags\": [true, false, null, " + std::to_string(rng() % 65536) + "]}";
        }
        out += "\n    ]\n  }";
    }
    out += "\n]\n";
    return out;
}

struct Scenario {
    std::string path;
    std::string text;
};

const Scenario& scenario()
{
    static const Scenario data = [] {
        const char* mb = std::getenv("JSON_BENCH_MB");
        size_t size = size_t(mb != nullptr && std::atoi(mb) > 0 ? std::atoi(mb) : 20) << 20;
        Scenario s;
        s.text = makeScenario(size);
        char name[] = "/tmp/json_bench_XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0)
            std::abort();
        close(fd);
        s.path = name;
        std::ofstream(s.path, std::ios::binary).write(s.text.data(), std::streamsize(s.text.size()));
        return s;
    }();
    return data;
}

// The engine's loop: skip white space, read a value, until the end.
size_t readAll(orrin::TranscodeReaderPtr decoder)
{
    orrin::LineCountTranscodeReader reader(decoder);
    size_t values = 0;
    for (;;) {
        while (orrin::CharBmp::FWSP.check(reader.peek(static_cast<uint32_t*>(nullptr))))
            reader.read(static_cast<uint32_t*>(nullptr));
        if (reader.isEnd())
            return values;
        orrin::JsonValue value;
        value.parse(reader);
        benchmark::DoNotOptimize(value.getType());
        ++values;
    }
}

// The whole chain over the file, with the heap room reserved first as the
// engine does before it reads a script file.
size_t readFile(const std::string& path, size_t size)
{
    orrin::HeapReservation room(orrin::HeapReservation::forJsonText(size));
    orrin::IstreamPtr file = orrin::smart_ptr<orrin::FileIstream>::create(orrin::String(path.c_str()));
    orrin::IstreamPtr buffered = orrin::smart_ptr<orrin::BufferedIstream>::create(file, 4096, 1024);
    return readAll(orrin::TranscodeUtil::createReader(buffered, orrin::CharCoding::CES::UTF_8));
}

void BM_ReadFileChain(benchmark::State& state)
{
    const Scenario& s = scenario();
    for (auto _ : state)
        benchmark::DoNotOptimize(readFile(s.path, s.text.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.text.size()));
}

void BM_ReadMemory(benchmark::State& state)
{
    const Scenario& s = scenario();
    for (auto _ : state) {
        orrin::IstreamPtr memory = orrin::smart_ptr<orrin::PointerIstream>::create(
            orrin::cbytes(reinterpret_cast<const uint8_t*>(s.text.data()), uint32_t(s.text.size())));
        benchmark::DoNotOptimize(readAll(orrin::TranscodeUtil::createReader(memory, orrin::CharCoding::CES::UTF_8)));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.text.size()));
}

// Code points decoded beforehand, handed out by a reader that does nothing
// else: the JSON reader's own share of the chain's time.
class DecodedReader : public orrin::CharReader {
public:
    explicit DecodedReader(const std::u32string& codes) : text(codes) {}
    orrin::CharCoding::CCS ccs() const override { return orrin::CharCoding::CCS::UCS4; }
    bool isEnd() override { return position >= text.size(); }
    orrin::xchar_t read(char*) override { return read(static_cast<uint32_t*>(nullptr)); }
    orrin::xchar_t peek(char*) override { return peek(static_cast<uint32_t*>(nullptr)); }
    uint32_t read(uint32_t*) override { return position < text.size() ? text[position++] : 0; }
    uint32_t peek(uint32_t*) override { return position < text.size() ? text[position] : 0; }
    orrin::CharCoding::CES ces() const override { return orrin::CharCoding::CES::UTF_32BE; }

private:
    const std::u32string& text;
    size_t position = 0;
};

void BM_ReadDecoded(benchmark::State& state)
{
    const Scenario& s = scenario();
    static const std::u32string codes = [&] {
        orrin::IstreamPtr memory = orrin::smart_ptr<orrin::PointerIstream>::create(
            orrin::cbytes(reinterpret_cast<const uint8_t*>(s.text.data()), uint32_t(s.text.size())));
        orrin::TranscodeReaderPtr decoder = orrin::TranscodeUtil::createReader(memory, orrin::CharCoding::CES::UTF_8);
        std::u32string out;
        while (!decoder->isEnd())
            out.push_back(decoder->read(static_cast<uint32_t*>(nullptr)));
        return out;
    }();
    for (auto _ : state) {
        DecodedReader reader(codes);
        orrin::JsonValue value;
        value.parse(reader);
        benchmark::DoNotOptimize(value.getType());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.text.size()));
}

// Counts the bytes a writer hands over.
class NullOstream : public orrin::Ostream {
public:
    uint32_t post(const uint8_t*, uint32_t length) override
    {
        bytes += length;
        return length;
    }
    void close() override {}
    void flush() override {}
    uint64_t bytes = 0;
};

void BM_Write(benchmark::State& state)
{
    const Scenario& s = scenario();
    orrin::IstreamPtr memory = orrin::smart_ptr<orrin::PointerIstream>::create(
        orrin::cbytes(reinterpret_cast<const uint8_t*>(s.text.data()), uint32_t(s.text.size())));
    orrin::JsonValue value;
    value.parse(*orrin::TranscodeUtil::createReader(memory, orrin::CharCoding::CES::UTF_8));
    uint64_t written = 0;
    for (auto _ : state) {
        orrin::smart_ptr<NullOstream> sink = orrin::smart_ptr<NullOstream>::create();
        orrin::TranscodeWriterPtr writer = orrin::TranscodeUtil::createWriter(sink, orrin::CharCoding::CES::UTF_8N);
        value.write(*writer, 2, ' ');
        writer->flush();
        written = sink->bytes;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(written));
}

BENCHMARK(BM_ReadFileChain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ReadMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadDecoded)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond)->UseRealTime();

// Remembers the seconds per iteration of every run.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    double fileChainSeconds = 0;
    double fileChainCpuSeconds = 0;
    double firstSeconds = 0;
    double firstCpuSeconds = 0;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.benchmark_name().rfind("BM_ReadFileChain", 0) != 0)
                continue;
            const double real = run.GetAdjustedRealTime() / 1e3;
            const double cpu = run.GetAdjustedCPUTime() / 1e3;
            if (firstSeconds == 0) {
                firstSeconds = real;
                firstCpuSeconds = cpu;
            }
            if (fileChainSeconds == 0 || real < fileChainSeconds)
                fileChainSeconds = real;
            if (fileChainCpuSeconds == 0 || cpu < fileChainCpuSeconds)
                fileChainCpuSeconds = cpu;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

struct PythonTimes {
    double real = -1;
    double cpu = -1;
    double firstReal = -1;
    double firstCpu = -1;
};

// The best wall-clock and CPU seconds of three json.load runs of the file,
// and those of the first, timed inside python so that its start-up is not
// counted; negative when python is missing.
PythonTimes pythonSeconds(const std::string& path)
{
    PythonTimes times;
    if (access("/usr/bin/python3", X_OK) != 0)
        return times;
    std::string command = "/usr/bin/python3 -c \"import json, sys, time\n"
                          "real, cpu = [], []\n"
                          "for _ in range(3):\n"
                          "    f = open(sys.argv[1], 'rb'); t = time.perf_counter(); c = time.process_time()\n"
                          "    json.load(f); real.append(time.perf_counter() - t); cpu.append(time.process_time() - c)\n"
                          "print(min(real), min(cpu), real[0], cpu[0])\" " +
                          path;
    double numbers[4];
    if (bench_support::commandNumbers(command, numbers, 4)) {
        times.real = numbers[0];
        times.cpu = numbers[1];
        times.firstReal = numbers[2];
        times.firstCpu = numbers[3];
    }
    return times;
}

// Seconds of one read of the file in a fresh process, timed inside it so
// that start-up is not counted: `command` prints them. Negative on failure.
double freshSeconds(const std::string& command)
{
    double seconds = -1;
    return bench_support::commandNumbers(command, &seconds, 1) ? seconds : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Reads in fresh processes, ours and python's in turn, ROUNDS times: the
// medians of the fair pair of figures, each side paying for the memory of
// its model as a run of the program does. The turns matter on a virtual
// machine, where memory that was not used for a while comes back slowly
// from the host: a slow spell falls on both sides alike.
constexpr int ROUNDS = 5;

bool freshMedians(const std::string& path, double* ours, double* python)
{
    std::vector<double> oursSeconds, pythonSeconds;
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return false;
    const std::string own = std::string(self, size_t(length)) + " --fresh-run " + path;
    const std::string reference = "/usr/bin/python3 -c \"import json, sys, time\n"
                                  "f = open(sys.argv[1], 'rb'); t = time.perf_counter(); json.load(f)\n"
                                  "print(time.perf_counter() - t)\" " +
                                  path;
    for (int round = 0; round < ROUNDS; ++round) {
        oursSeconds.push_back(freshSeconds(own));
        pythonSeconds.push_back(freshSeconds(reference));
        if (oursSeconds.back() <= 0 || pythonSeconds.back() <= 0)
            return false;
    }
    *ours = median(oursSeconds);
    *python = median(pythonSeconds);
    std::printf("\nfresh processes, in turns (s):");
    for (int round = 0; round < ROUNDS; ++round)
        std::printf(" %.3f / %.3f%s", oursSeconds[round], pythonSeconds[round], round + 1 < ROUNDS ? "," : "\n");
    return true;
}

// The heap bytes that the value model of the scenario holds, from glibc's
// count of allocated bytes around one more read (outside every timed run).
double valueModelMegabytes(const Scenario& s)
{
    const struct mallinfo2 before = mallinfo2();
    orrin::IstreamPtr memory = orrin::smart_ptr<orrin::PointerIstream>::create(
        orrin::cbytes(reinterpret_cast<const uint8_t*>(s.text.data()), uint32_t(s.text.size())));
    orrin::JsonValue value;
    value.parse(*orrin::TranscodeUtil::createReader(memory, orrin::CharCoding::CES::UTF_8));
    const struct mallinfo2 after = mallinfo2();
    return double((after.uordblks + after.hblkhd) - (before.uordblks + before.hblkhd)) / (1 << 20);
}

} // namespace

int main(int argc, char** argv)
{
    // A child of freshMedians: one read of the file, its seconds printed.
    if (argc == 3 && std::string(argv[1]) == "--fresh-run") {
        struct stat status;
        if (stat(argv[2], &status) != 0)
            return 1;
        const auto start = std::chrono::steady_clock::now();
        readFile(argv[2], size_t(status.st_size));
        std::printf("%.6f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const Scenario& s = scenario();
    std::printf("input: %.1f MB scenario-like JSON in %s\n", double(s.text.size()) / (1 << 20), s.path.c_str());
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double model = valueModelMegabytes(s);
    std::printf("\nvalue model of the file: %.1f MB of heap, %.1f times the text\n", model,
                model * (1 << 20) / double(s.text.size()));

    PythonTimes python = pythonSeconds(s.path);
    double freshOurs = 0, freshPython = 0;
    const bool fresh = python.real > 0 && freshMedians(s.path, &freshOurs, &freshPython);
    unlink(s.path.c_str());
    if (python.real <= 0 || python.cpu <= 0 || reporter.fileChainSeconds <= 0 || !fresh) {
        std::printf("\npython3 json.load: not measured\n");
        return 0;
    }
    std::printf("file chain + JSON reader in a fresh process, median of %d: %.3f s real\n", ROUNDS, freshOurs);
    std::printf("/usr/bin/python3 json.load in a fresh process, median of %d: %.3f s real\n", ROUNDS, freshPython);
    std::printf("ratio in fresh processes (ours / python, target <= 0.50): %.2f real\n", freshOurs / freshPython);
    std::printf("\nfile chain + JSON reader, first run in this process: %.3f s real, %.3f s CPU\n",
                reporter.firstSeconds, reporter.firstCpuSeconds);
    std::printf("file chain + JSON reader, best of 3: %.3f s real, %.3f s CPU\n", reporter.fileChainSeconds,
                reporter.fileChainCpuSeconds);
    std::printf("/usr/bin/python3 json.load, first run: %.3f s real, %.3f s CPU\n", python.firstReal,
                python.firstCpu);
    std::printf("/usr/bin/python3 json.load, best of 3: %.3f s real, %.3f s CPU\n", python.real, python.cpu);
    std::printf("ratio of the first runs (ours / python, target <= 0.50): %.2f real, %.2f CPU\n",
                reporter.firstSeconds / python.firstReal, reporter.firstCpuSeconds / python.firstCpu);
    std::printf("ratio of the best runs (ours / python, target <= 0.50): %.2f real, %.2f CPU\n",
                reporter.fileChainSeconds / python.real, reporter.fileChainCpuSeconds / python.cpu);
    return 0;
}
