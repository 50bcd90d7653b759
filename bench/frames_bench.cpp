// The frame road at full speed: full-size TCP data segments (with their
// acknowledgements) built by the frame builder and written as pcap through a
// file stream, beside a plain sequential write(2) of the same number of
// bytes to a file in the same directory (the disk's own limit). Reports
// frames/s, bytes/s and the time ratio ours / plain ("x_plain"). Arg 1 ends
// both runs with fdatasync, so that the disk itself is in the measurement;
// arg 0 measures up to the page cache. Files go to the current directory
// (VEXAL_BENCH_DIR overrides it) and are removed afterwards. BuildTcpFrames
// is the frame builder alone: the same segments handed to a sink that only
// counts them, so that the builder's own cost shows without the disk.
#include "orrin_file_ostream.h"
#include "orrin_inet_addr_port.h"
#include "orrin_ip_packets_rebuilder.h"
#include "orrin_pcap_writer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t SEGMENTS = 10000;
constexpr uint32_t SEGMENT = 1460;

std::string benchPath(const char* name)
{
    const char* dir = std::getenv("VEXAL_BENCH_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/" + name;
}

const std::vector<uint8_t>& payload()
{
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d(SEGMENTS * SEGMENT);
        for (size_t i = 0; i < d.size(); ++i)
            d[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
        return d;
    }();
    return data;
}

void syncFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        fdatasync(fd);
        ::close(fd);
    }
}

// Takes every frame and keeps nothing but their count and size.
class CountingWriter : public orrin::EthernetMessageWriter {
public:
    using orrin::EthernetMessageWriter::writeMessage;
    void writeMessage(const uint8_t* frame, uint32_t length) override
    {
        benchmark::DoNotOptimize(frame);
        ++frames;
        bytes += length;
    }
    void close() override {}
    void flush() override {}

    uint64_t frames = 0;
    uint64_t bytes = 0;
};

void sendPayload(const orrin::EthernetMessageWriterPtr& writer)
{
    static const uint8_t clientMac[6] = {2, 0, 0, 0, 0, 1};
    static const uint8_t serverMac[6] = {2, 0, 0, 0, 0, 2};
    static const uint8_t clientIp[4] = {192, 0, 2, 1};
    static const uint8_t serverIp[4] = {192, 0, 2, 2};
    orrin::IpPacketsRebuilder builder(writer, orrin::cbytes(clientMac, 6), orrin::cbytes(serverMac, 6));
    builder.setClient(orrin::InetAddrPort(orrin::Bytes(clientIp, 4), 40000));
    builder.setServer(orrin::InetAddrPort(orrin::Bytes(serverIp, 4), 80));
    builder.writeTcpPayload(orrin::IpPacketsRebuilder::CLIENT, payload().data(),
                            static_cast<uint32_t>(payload().size()));
}

// One capture of SEGMENTS data frames and as many ACKs; returns its size.
uint64_t writeCapture(const std::string& path, bool sync)
{
    auto file = orrin::smart_ptr<orrin::FileOstream>::create(orrin::String(path.c_str()), "cw", false);
    auto pcap = orrin::smart_ptr<orrin::PcapWriter>::create(file, 1700000000);
    file.release();
    sendPayload(pcap);
    pcap->close();
    if (sync)
        syncFile(path);
    return 24 + SEGMENTS * (16 + 14 + 20 + 20 + SEGMENT) + SEGMENTS * (16 + 14 + 20 + 20);
}

// The same number of bytes in 256 KiB write(2) calls.
void writePlain(const std::string& path, uint64_t bytes, bool sync)
{
    static const std::vector<uint8_t> block(256 * 1024, 0x5A);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    while (bytes != 0) {
        const size_t n = bytes < block.size() ? static_cast<size_t>(bytes) : block.size();
        const ssize_t written = ::write(fd, block.data(), n);
        if (written <= 0)
            break;
        bytes -= static_cast<uint64_t>(written);
    }
    if (sync)
        fdatasync(fd);
    ::close(fd);
}

void PcapTcpFrames(benchmark::State& state)
{
    const bool sync = state.range(0) != 0;
    const std::string ours = benchPath("frames_bench.pcap");
    const std::string plain = benchPath("frames_bench.plain");
    uint64_t bytes = 0;
    std::chrono::duration<double> oursTime{}, plainTime{};
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        bytes = writeCapture(ours, sync);
        oursTime += std::chrono::steady_clock::now() - start;
        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        writePlain(plain, bytes, sync);
        plainTime += std::chrono::steady_clock::now() - start;
        state.ResumeTiming();
    }
    ::unlink(ours.c_str());
    ::unlink(plain.c_str());
    const double frames = 2.0 * SEGMENTS * static_cast<double>(state.iterations());
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["plain_MB/s"] =
        static_cast<double>(bytes) * static_cast<double>(state.iterations()) / plainTime.count() / 1e6;
    state.counters["x_plain"] = oursTime.count() / plainTime.count();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(PcapTcpFrames)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BuildTcpFrames(benchmark::State& state)
{
    auto sink = orrin::smart_ptr<CountingWriter>::create();
    for (auto _ : state)
        sendPayload(sink);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(sink->frames), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(sink->bytes));
}
BENCHMARK(BuildTcpFrames)->Unit(benchmark::kMillisecond);

} // namespace
