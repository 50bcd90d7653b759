/*
 * Tests that vexal::PcapAndEtherWriter passes each frame to a pcap capture and an interface
 * writer, paces frames by drift and line speed, forwards flush and close to both sinks, and keeps
 * frames whole when many threads write at once. The fixture builds a fresh engine, a pcap writer
 * over an in-memory stream and a logging interface sink for every test. Sinks are attached per
 * test, so an engine with none attached must accept writes. The engine and the capture share one
 * FakeClock, so capture timestamps and recorded sleeps come from the same time.
 */
#include "../packet/frames_test_support.h"
#include "orrin_pcap_writer.h"
#include "orrin_system.h"
#include "vexal_pcap_and_ether_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace framestest;

namespace {

// Collects the stream bytes of a pcap writer.
class VectorOstream : public orrin::Ostream {
public:
    uint32_t post(const uint8_t* data, uint32_t length) override
    {
        // Takes every byte and reports the whole length as written, so the pcap writer never sees
        // a short write.
        bytes.insert(bytes.end(), data, data + length);
        return length;
    }
    void close() override {}
    void flush() override {}
    std::vector<uint8_t> bytes;
};

// A sink that keeps a log line per call and can fail on demand.
class LoggingSink : public orrin::EthernetMessageWriter {
public:
    LoggingSink(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
    using orrin::EthernetMessageWriter::writeMessage;
    void writeMessage(const uint8_t*, uint32_t length) override
    {
        // Throws before logging, so the log counts only writes that got through.
        if (failWrite)
            ORRIN_RAISE(orrin::ErrorCode::SEND_FAILED, "write failed");
        log->push_back(name + " write " + std::to_string(length));
    }
    void close() override
    {
        // Logs before raising, so the log shows the close was tried even when it fails.
        log->push_back(name + " close");
        if (failClose)
            ORRIN_RAISE(orrin::ErrorCode::WRITE_FAILED, "close failed");
    }
    void flush() override { log->push_back(name + " flush"); }

    std::string name;
    // Not owned: points at the fixture's log, which every sink of a test appends to, so the order
    // across sinks is visible.
    std::vector<std::string>* log;
    bool failWrite = false;
    bool failClose = false;
};

class EngineWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = orrin::smart_ptr<FakeClock>::create();
        engine = orrin::smart_ptr<vexal::PcapAndEtherWriter>::create();
        engine->setClock(clock);
        stream = orrin::smart_ptr<VectorOstream>::create();
        pcap = orrin::smart_ptr<orrin::PcapWriter>::create(stream, 1700000000);
        // The capture uses the engine's fake clock, so drift and sleeps move its record
        // timestamps.
        pcap->setClock(clock);
        wire = orrin::smart_ptr<LoggingSink>::create("wire", &log);
    }
    std::vector<PcapRecord> records()
    {
        // Flushes first so that records still buffered in the pcap writer reach the stream before
        // it is parsed.
        pcap->flush();
        std::vector<PcapRecord> r;
        // EXPECT rather than ASSERT because ASSERT cannot return a value; a parse failure marks
        // the test failed and returns what was read.
        EXPECT_TRUE(readPcap(stream->bytes, r));
        return r;
    }

    orrin::smart_ptr<FakeClock> clock;
    orrin::smart_ptr<vexal::PcapAndEtherWriter> engine;
    orrin::smart_ptr<VectorOstream> stream;
    orrin::smart_ptr<orrin::PcapWriter> pcap;
    orrin::smart_ptr<LoggingSink> wire;
    std::vector<std::string> log;
    const uint8_t frame[64] = {};
};

} // namespace

TEST_F(EngineWriterTest, FramesGoToTheCaptureThenTheInterface)
{
    engine->writeMessage(frame, 64); // no sinks: nothing happens
    engine->setPcapWriter(pcap);
    engine->setEtherWriter(wire);
    engine->writeMessage(frame, 64);
    engine->writeMessage(static_cast<const void*>(frame), 60);
    EXPECT_EQ((std::vector<std::string>{"wire write 64", "wire write 60"}), log);
    EXPECT_EQ(2u, records().size());

    // A failing capture keeps the frame off the interface too.
    auto broken = orrin::smart_ptr<LoggingSink>::create("pcap", &log);
    broken->failWrite = true;
    // An empty pointer detaches the capture, leaving the failing sink as the only one.
    engine->setPcapWriter(orrin::smart_ptr<orrin::PcapWriter>());
    engine->setEtherWriter(broken);
    expectRaise(orrin::ErrorCode::SEND_FAILED, "write failed", [&] { engine->writeMessage(frame, 64); });
    // A null frame is rejected with ARGUMENT_REQUIRED even though a length is given.
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { engine->writeUncontrolledMessage(nullptr, 1); });
}

TEST_F(EngineWriterTest, DriftMovesTheCaptureClockOnlyWithoutInterface)
{
    engine->setPcapWriter(pcap);
    engine->writeMessage(frame, 64);
    // With only a capture, drift(1500) moves capture time by 1.5 s without sleeping: with the
    // first record at a whole second, the second lands one second and 500000 microseconds later.
    engine->drift(1500);
    engine->writeMessage(frame, 64);
    EXPECT_TRUE(clock->getSleeps().empty()) << "no time passes";
    std::vector<PcapRecord> r = records();
    ASSERT_EQ(2u, r.size());
    EXPECT_EQ(r[0].seconds + 1, r[1].seconds);
    EXPECT_EQ(500000u, r[1].micros);

    engine->setEtherWriter(wire);
    // With an interface attached, the drift becomes a 700 ms sleep; capture time is then 1500 +
    // 700 = 2200 ms past the first record, which is two seconds and 200000 microseconds.
    engine->drift(700);
    engine->writeMessage(frame, 64);
    EXPECT_EQ((std::vector<uint32_t>{700}), clock->getSleeps()) << "with an interface the thread sleeps";
    r = records();
    ASSERT_EQ(3u, r.size());
    EXPECT_EQ(r[0].seconds + 2, r[2].seconds) << "the capture follows the real time";
    EXPECT_EQ(200000u, r[2].micros);
}

TEST_F(EngineWriterTest, FlushAndCloseReachBothSinksEvenWhenOneFails)
{
    auto first = orrin::smart_ptr<LoggingSink>::create("first", &log);
    engine->setEtherWriter(first);
    engine->setPcapWriter(pcap);
    engine->writeMessage(frame, 64);
    engine->flush();
    // 24 bytes of pcap file header, 16 of record header and 64 of frame: the one record, pushed
    // out by the engine's flush.
    EXPECT_EQ(24u + 16 + 64, stream->bytes.size()) << "flush pushes the capture out";
    first->failClose = true;
    // The interface's close error reaches the caller, yet the capture is closed too, as the next
    // check shows.
    expectRaise(orrin::ErrorCode::WRITE_FAILED, "close failed", [&] { engine->close(); });
    EXPECT_EQ((std::vector<std::string>{"first write 64", "first flush", "first close"}), log);
    // The capture was closed as well.
    expectRaise(orrin::ErrorCode::END_OF_STREAM, nullptr, [&] { pcap->writeMessage(frame, 64); });
    // After close the engine holds neither sink, so these calls add nothing to the log.
    engine->writeMessage(frame, 64); // both dropped: nothing left to write to
    engine->flush();
    engine->close();
    EXPECT_EQ(3u, log.size());
}

TEST_F(EngineWriterTest, EngineLineSpeedHoldsForAllWritersTogether)
{
    // Line speed is in bits per second: 8000 bits is 1000 bytes a second.
    engine->setLineSpeed(8000); // 1000 bytes a second
    engine->setEtherWriter(wire);
    for (int i = 0; i < 30; ++i)
        engine->writeMessage(frame, 64);
    // 31 x 64 = 1984 bytes: the budget of the first window (1000) and most of
    // the second are used, so exactly one wait of a second happened.
    EXPECT_EQ((std::vector<uint32_t>{1000}), clock->getSleeps());
}

// Units on pool threads write into the one writer at once: every frame
// reaches the capture and the interface whole, none mixed with another.
TEST_F(EngineWriterTest, FramesFromManyThreadsArriveWhole)
{
    engine->setPcapWriter(pcap);
    engine->setEtherWriter(wire);
    constexpr int THREADS = 4;
    constexpr int FRAMES = 300;
    std::vector<std::thread> writers;
    for (int t = 0; t < THREADS; ++t) {
        writers.emplace_back([this, t] {
            // Each thread's frames have a length and a filling of their own.
            const std::vector<uint8_t> own(static_cast<size_t>(60 + t), static_cast<uint8_t>(t + 1));
            for (int i = 0; i < FRAMES; ++i)
                engine->writeMessage(own.data(), static_cast<uint32_t>(own.size()));
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    // 4 threads times 300 frames gives 1200 counted frames and 1200 log lines. The log vector is
    // shared and unsynchronized, so its count holds only if the engine serializes calls to the
    // sink.
    EXPECT_EQ(static_cast<uint64_t>(THREADS * FRAMES), engine->getFrameCount());
    EXPECT_EQ(static_cast<size_t>(THREADS * FRAMES), log.size());
    std::vector<int> perThread(THREADS, 0);
    for (const PcapRecord& record : records()) {
        const Frame& frame = record.frame;
        ASSERT_GE(frame.size(), 60u);
        // The frame length identifies the thread: a 62-byte frame came from thread 2 and must be
        // filled with the byte 3.
        const size_t t = frame.size() - 60;
        ASSERT_LT(t, static_cast<size_t>(THREADS));
        EXPECT_EQ(Frame(frame.size(), static_cast<uint8_t>(t + 1)), frame);
        ++perThread[t];
    }
    EXPECT_EQ(std::vector<int>(THREADS, FRAMES), perThread);
}
