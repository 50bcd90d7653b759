#ifndef VEXAL_TESTS_FRAMES_TEST_SUPPORT_H
#define VEXAL_TESTS_FRAMES_TEST_SUPPORT_H

// Helpers shared by the frame-road tests: a clock that only moves when told
// to (or when something sleeps on it), a sink that keeps every frame, a
// reader of pcap files, and running outside tools.

#include "expect_raise.h"
#include "orrin_ethernet_message_writer.h"
#include "orrin_exception.h"
#include "orrin_inet_address.h"
#include "orrin_inet_addr_port.h"
#include "orrin_monotonic_clock.h"
#include "outside_tool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace framestest {

typedef std::vector<uint8_t> Frame;

using test_support::expectRaise;

// Monotonic clock under the test's control: sleeping advances it at once and
// is recorded. Safe to share between threads.
class FakeClock : public orrin::MonotonicClock {
public:
    explicit FakeClock(uint64_t startMsec = 1000000) : usec(startMsec * 1000) {}

    uint64_t getUsec() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return usec;
    }
    uint64_t getMsec() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return usec / 1000;
    }
    void sleep(uint32_t ms) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        sleeps.push_back(ms);
        usec += static_cast<uint64_t>(ms) * 1000;
    }
    void advanceMsec(uint64_t ms)
    {
        std::lock_guard<std::mutex> lock(mutex);
        usec += ms * 1000;
    }
    std::vector<uint32_t> getSleeps()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return sleeps;
    }

private:
    std::mutex mutex;
    uint64_t usec;
    std::vector<uint32_t> sleeps;
};

// Keeps a copy of every frame, with the number of sleeps the clock had seen
// before it arrived (when a clock is given).
class CollectingWriter : public orrin::EthernetMessageWriter {
public:
    explicit CollectingWriter(FakeClock* clock = nullptr) : clock(clock), closed(0), flushed(0) {}
    using orrin::EthernetMessageWriter::writeMessage;
    void writeMessage(const uint8_t* frame, uint32_t length) override
    {
        frames.emplace_back(frame, frame + length);
        sleepsBefore.push_back(clock == nullptr ? 0 : clock->getSleeps().size());
    }
    void close() override { ++closed; }
    void flush() override { ++flushed; }

    FakeClock* clock;
    std::vector<Frame> frames;
    std::vector<size_t> sleepsBefore;
    int closed;
    int flushed;
};

inline const uint8_t CLIENT_MAC[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
inline const uint8_t SERVER_MAC[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x02};

inline uint16_t be16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

inline uint32_t be32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

inline std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct PcapRecord {
    uint32_t seconds;
    uint32_t micros;
    Frame frame;
};

// Reads a classic pcap file of either byte order; false when it is not one.
inline bool readPcap(const std::vector<uint8_t>& file, std::vector<PcapRecord>& records)
{
    if (file.size() < 24)
        return false;
    bool big;
    if (be32(file.data()) == 0xA1B2C3D4)
        big = true;
    else if (be32(file.data()) == 0xD4C3B2A1)
        big = false;
    else
        return false;
    auto get32 = [big](const uint8_t* p) {
        return big ? be32(p) : (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[2]) << 16) |
                                   (static_cast<uint32_t>(p[1]) << 8) | p[0];
    };
    size_t at = 24;
    while (at + 16 <= file.size()) {
        PcapRecord record;
        record.seconds = get32(&file[at]);
        record.micros = get32(&file[at + 4]);
        const uint32_t captured = get32(&file[at + 8]);
        at += 16;
        if (at + captured > file.size())
            return false;
        record.frame.assign(file.begin() + at, file.begin() + at + captured);
        at += captured;
        records.push_back(record);
    }
    return at == file.size();
}

// Runs a shell command; its standard output split into lines.
inline std::vector<std::string> runLines(const std::string& command)
{
    return outside_tool::splitLines(outside_tool::run(command, std::string()));
}

// A fresh directory under /tmp, removed with its files when the object goes.
class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/vexal_frames_XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made == nullptr ? std::string() : std::string(made);
    }
    ~TempDir()
    {
        if (!path.empty()) {
            const std::string command = "rm -rf '" + path + "'";
            if (std::system(command.c_str()) != 0)
                std::fprintf(stderr, "could not remove %s\n", path.c_str());
        }
    }
    std::string file(const std::string& name) const { return path + "/" + name; }

    std::string path;
};

// An address and port from numeric text.
inline orrin::InetAddrPort endpoint(const char* address, uint16_t port)
{
    const orrin::cbytes text(reinterpret_cast<const uint8_t*>(address), static_cast<uint32_t>(std::strlen(address)));
    return orrin::InetAddrPort(orrin::InetAddress::parseNumericNameCalmly(text), port);
}

// length bytes of a fixed pseudo-random pattern chosen by seed.
inline std::vector<uint8_t> pattern(size_t length, uint32_t seed)
{
    std::vector<uint8_t> data(length);
    for (size_t i = 0; i < length; ++i) {
        seed = seed * 1664525 + 1013904223;
        data[i] = static_cast<uint8_t>(seed >> 24);
    }
    return data;
}

} // namespace framestest

#endif
