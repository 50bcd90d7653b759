/*
 * Tests the line-speed throttle of EtherWriter against a fake clock. RecordingEtherWriter replaces
 * the sink with one that logs each frame's length and the fake time it left, and it can fail once
 * on request. The fixture starts the clock at T0 and hands it to the writer, so throttle sleeps
 * advance the same clock the sink reads. The cases pin the one-second byte budget, how overrunning
 * frames spill into later windows, and what an idle pause or a failed write does to the window.
 */
#include "../packet/frames_test_support.h"
#include "orrin_system.h"
#include "vexal_ether_writer.h"

#include <gtest/gtest.h>

using namespace framestest;

namespace {

// The throttle alone: records when (on the fake clock) each frame went out.
class RecordingEtherWriter : public vexal::EtherWriter {
public:
    explicit RecordingEtherWriter(FakeClock* clock) : clock(clock) {}
    void writeUncontrolledMessage(const uint8_t*, uint32_t length) override
    {
        // The flag clears before raising, so only the next frame fails, and that frame leaves no
        // record.
        if (failNext) {
            failNext = false;
            ORRIN_RAISE(orrin::ErrorCode::WRITE_FAILED, "sink failed");
        }
        sentAt.push_back(clock->getMsec());
        lengths.push_back(length);
    }
    void drift(uint32_t) override {}
    void close() override {}
    void flush() override {}

    FakeClock* clock;
    std::vector<uint64_t> sentAt;
    std::vector<uint32_t> lengths;
    bool failNext = false;
};

const uint64_t T0 = 1000000;

class ThrottleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = orrin::smart_ptr<FakeClock>::create(T0);
        writer = orrin::smart_ptr<RecordingEtherWriter>::create(clock.get());
        writer->setClock(clock);
    }
    void send(uint32_t length, uint32_t times = 1)
    {
        std::vector<uint8_t> frame(length, 0);
        for (uint32_t i = 0; i < times; ++i)
            writer->writeMessage(frame.data(), length);
    }

    orrin::smart_ptr<FakeClock> clock;
    orrin::smart_ptr<RecordingEtherWriter> writer;
};

} // namespace

TEST_F(ThrottleTest, LineSpeedZeroPassesEverythingAtOnce)
{
    send(65535, 100);
    EXPECT_EQ(100u, writer->sentAt.size());
    EXPECT_TRUE(clock->getSleeps().empty());
    EXPECT_EQ(T0, clock->getMsec());
}

TEST_F(ThrottleTest, BelowEightBitsASecondMeansOneByteASecond)
{
    writer->setLineSpeed(5);
    send(60);
    EXPECT_EQ(T0 + 60000, clock->getMsec()) << "1000 ms x (1 + 59)";
    // One byte of the new window's budget is left: a 1-byte frame uses it
    // up exactly, which waits for the next window as well.
    send(1);
    EXPECT_EQ((std::vector<uint32_t>{60000, 1000}), clock->getSleeps());
    EXPECT_EQ(T0 + 61000, clock->getMsec());
}

TEST_F(ThrottleTest, FramesLargerThanTheBudgetSpillIntoLaterWindows)
{
    writer->setLineSpeed(8000); // 1000 bytes a second
    // 1514 bytes against a 1000-byte budget leave 514 owed to the second window. The second frame
    // then finds 486 bytes and overruns by 1028, costing two windows. The third finds 972,
    // overruns by 542 and costs one more.
    send(1514, 3);
    EXPECT_EQ((std::vector<uint64_t>{T0, T0 + 1000, T0 + 3000}), writer->sentAt);
    EXPECT_EQ(T0 + 4000, clock->getMsec()) << "the third write returns at 4 s";
}

TEST_F(ThrottleTest, BudgetOfAWindowGoesOutAtOnceThenTheWriterWaits)
{
    writer->setLineSpeed(1000000); // 125000 bytes a second
    // 82 frames of 1514 bytes come to 124148, under 125000, and the 83rd takes the total past the
    // budget.
    send(1514, 82);
    EXPECT_TRUE(clock->getSleeps().empty());
    EXPECT_EQ(T0, clock->getMsec());
    send(1514);
    EXPECT_EQ((std::vector<uint32_t>{1000}), clock->getSleeps());
    EXPECT_EQ(83u, writer->sentAt.size());
    EXPECT_EQ(T0, writer->sentAt.back()) << "the frame goes out before the wait";
}

TEST_F(ThrottleTest, ExactlyExhaustedBudgetAlsoWaits)
{
    writer->setLineSpeed(8000);
    send(1000);
    EXPECT_EQ((std::vector<uint32_t>{1000}), clock->getSleeps());
    send(999);
    EXPECT_EQ(1u, clock->getSleeps().size()) << "a full budget in the new window";
}

TEST_F(ThrottleTest, PauseOfASecondStartsAFreshWindow)
{
    writer->setLineSpeed(8000);
    send(900);
    clock->advanceMsec(999);
    send(200); // still the first window: 100 left, overruns
    EXPECT_EQ(1u, clock->getSleeps().size());
    clock->advanceMsec(5000);
    send(999);
    EXPECT_EQ(1u, clock->getSleeps().size()) << "an idle writer gets a whole budget again";
}

TEST_F(ThrottleTest, SinkFailureLeavesTheWindowAlone)
{
    writer->setLineSpeed(8000);
    send(500);
    writer->failNext = true;
    expectRaise(orrin::ErrorCode::WRITE_FAILED, "sink failed", [&] { send(500); });
    // 500 plus 499 is 999, under the 1000-byte budget. Charging the failed 500 as well would have
    // forced a wait.
    send(499);
    EXPECT_TRUE(clock->getSleeps().empty()) << "the failed frame was not charged";
}

TEST_F(ThrottleTest, MissingFrameAndMissingClockAreRefused)
{
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr,
                [&] { writer->writeMessage(static_cast<const uint8_t*>(nullptr), 1); });
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { writer->setClock(orrin::MonotonicClockPtr()); });
    EXPECT_TRUE(writer->sentAt.empty());
}
