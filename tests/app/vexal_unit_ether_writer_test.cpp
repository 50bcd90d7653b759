/*
 * Checks a per-unit Ethernet writer that sits in front of a shared engine writer: how the unit's
 * and the engine's line-speed throttles combine, what flush, drift and close pass on, and that
 * units on several threads share one engine budget. The fixture builds an engine with a fake clock
 * and a recording sink, and each unit() call wraps that engine in a fresh unit on the same clock.
 * Every wait of either throttle therefore lands in the clock's single sleep list. The sink stamps
 * each frame with fake time, so the threaded test can sum bytes per one-second window.
 */
#include "../packet/frames_test_support.h"
#include "orrin_system.h"
#include "vexal_pcap_and_ether_writer.h"
#include "vexal_unit_ether_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

using namespace framestest;

namespace {

// Engine stand-in: records each frame with the fake time it arrived.
class TimedSink : public orrin::EthernetMessageWriter {
public:
    // The clock is held as a raw pointer; the fixture's smart_ptr keeps it alive as long as the
    // sink.
    explicit TimedSink(FakeClock* clock) : clock(clock) {}
    using orrin::EthernetMessageWriter::writeMessage;
    void writeMessage(const uint8_t* frame, uint32_t length) override
    {
        // Four threads write into this one sink at once in the threaded test; without the lock the
        // three vectors would race and could drift out of step.
        std::lock_guard<std::mutex> lock(mutex);
        at.push_back(clock->getMsec());
        // The first byte tags whose frame this was; an empty frame is recorded as tag 0 without
        // reading the buffer.
        tags.push_back(length == 0 ? 0 : frame[0]);
        lengths.push_back(length);
    }
    // Close and flush are only counted, so the tests can show that a unit's flush reaches the
    // shared writer while its close never does.
    void close() override { ++closes; }
    void flush() override { ++flushes; }

    FakeClock* clock;
    std::mutex mutex;
    std::vector<uint64_t> at;
    std::vector<uint8_t> tags;
    std::vector<uint32_t> lengths;
    int closes = 0;
    int flushes = 0;
};

class UnitWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = orrin::smart_ptr<FakeClock>::create();
        engine = orrin::smart_ptr<vexal::PcapAndEtherWriter>::create();
        // The engine gets its clock and sink before any unit exists, so the first frame of a unit
        // already finds both.
        engine->setClock(clock);
        sink = orrin::smart_ptr<TimedSink>::create(clock.get());
        engine->setEtherWriter(sink);
    }
    orrin::smart_ptr<vexal::UnitEtherWriter> unit()
    {
        auto u = orrin::smart_ptr<vexal::UnitEtherWriter>::create(engine);
        // Giving the unit the same clock puts its waits in the same sleep list as the engine's.
        u->setClock(clock);
        return u;
    }

    orrin::smart_ptr<FakeClock> clock;
    orrin::smart_ptr<vexal::PcapAndEtherWriter> engine;
    orrin::smart_ptr<TimedSink> sink;
};

} // namespace

TEST_F(UnitWriterTest, FramesPassTheUnitThrottleThenTheEngineThrottle)
{
    auto u = unit();
    // Trace: 8000 bits a second is 1000 bytes; the first 600 bytes fit, the second frame makes
    // 1200 and overruns, giving one 1000 ms sleep, while the engine's 10000 bytes a second has
    // room for both.
    u->setLineSpeed(8000); // 1000 bytes a second for this unit
    engine->setLineSpeed(80000);
    std::vector<uint8_t> frame(600, 1);
    u->writeMessage(frame.data(), 600);
    u->writeMessage(frame.data(), 600); // overruns the unit's budget
    EXPECT_EQ((std::vector<uint32_t>{1000}), clock->getSleeps()) << "only the unit's throttle waited";
    EXPECT_EQ(2u, sink->at.size());
}

TEST_F(UnitWriterTest, ForwardsFlushAndDriftAndDropsFramesAfterClose)
{
    auto u = unit();
    const uint8_t frame[60] = {7};
    u->writeMessage(frame, 60);
    u->flush();
    EXPECT_EQ(1, sink->flushes);
    u->drift(250); // the engine has an interface: a real wait
    EXPECT_EQ((std::vector<uint32_t>{250}), clock->getSleeps());
    u->close();
    EXPECT_EQ(0, sink->closes) << "the engine's writer is shared: a unit never closes it";
    EXPECT_EQ(2, sink->flushes) << "closing a unit hands on what it wrote";
    // After close, a write, a flush, a drift and a second close all change nothing: frame count,
    // sleep count and close count stay as they were.
    u->writeMessage(frame, 60);
    u->flush();
    u->drift(10);
    u->close();
    EXPECT_EQ(1u, sink->at.size());
    EXPECT_EQ(1u, clock->getSleeps().size());
    EXPECT_EQ(0, sink->closes);
    // The engine's writer still takes the frames of other units.
    unit()->writeMessage(frame, 60);
    EXPECT_EQ(2u, sink->at.size());
    // Even a closed unit still refuses a null frame with a nonzero length.
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { u->writeUncontrolledMessage(nullptr, 1); });
}

TEST_F(UnitWriterTest, EmptyTargetIsRefused)
{
    // The extra parentheses stop the line being read as a function declaration.
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr,
                [] { vexal::UnitEtherWriter u((vexal::EtherWriterPtr())); });
}

TEST_F(UnitWriterTest, ChildUnitsStackTheirThrottles)
{
    auto parent = unit();
    // The child wraps the parent, so its 1500-byte frame meets the parent's 1000 bytes a second
    // and waits once, though the child has no speed of its own.
    auto child = orrin::smart_ptr<vexal::UnitEtherWriter>::create(parent);
    child->setClock(clock);
    parent->setLineSpeed(8000);
    std::vector<uint8_t> frame(1500, 2);
    child->writeMessage(frame.data(), 1500);
    EXPECT_EQ((std::vector<uint32_t>{1000}), clock->getSleeps()) << "the parent's budget applies to the child";
}

TEST_F(UnitWriterTest, UnitsOnSeveralThreadsShareTheEngineBudget)
{
    engine->setLineSpeed(80000); // 10000 bytes a second for everyone together
    const int units = 4;
    const int framesEach = 50;
    const uint32_t length = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < units; ++t) {
        threads.emplace_back([this, t] {
            // Each thread makes its own unit with no speed set, so only the engine's throttle
            // paces them; t + 1 tags its frames.
            auto u = unit();
            std::vector<uint8_t> frame(length, static_cast<uint8_t>(t + 1));
            for (int i = 0; i < framesEach; ++i)
                u->writeMessage(frame.data(), length);
        });
    }
    for (std::thread& t : threads)
        t.join();
    ASSERT_EQ(static_cast<size_t>(units * framesEach), sink->at.size());
    // 100000 bytes at 10000 a second: every twentieth frame uses a window's
    // budget up and waits for the next, and no window saw more than its
    // budget plus the one frame that overran it.
    EXPECT_EQ(10u, clock->getSleeps().size());
    std::map<uint64_t, uint32_t> perWindow;
    // Windows are counted from the first frame's fake time, in 1000 ms buckets.
    const uint64_t start = sink->at.front();
    for (size_t i = 0; i < sink->at.size(); ++i)
        perWindow[(sink->at[i] - start) / 1000] += sink->lengths[i];
    for (const auto& window : perWindow)
        EXPECT_LE(window.second, 10000u + length) << "window " << window.first;
}
