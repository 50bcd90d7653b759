/*
 * Tests the event loop of TwoWaySessionAsyncConnector through TimedConnector, a subclass with no
 * descriptor whose only progress is the passing of its deadline. Each loop callback appends one
 * letter to log, so a test can check the order and number of rounds: S for start, R for
 * registerEvents, T for getTimeout and P for process. The tests cover a failed start, sleeping
 * rather than spinning until the deadline, failure reported either as false or as a raised
 * CONNECT_FAILED, an interruptor ending an endless wait, and the refusal to run a connector that
 * waits for nothing.
 */
#include "orrin_exception.h"
#include "orrin_platform.h"
#include "orrin_system.h"
#include "orrin_two_way_session_async_connector.h"

#include "resolv_socket_support.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

using namespace orrin;

namespace {

// A connector that waits for nothing but time: it succeeds or fails once its
// deadline has passed, and logs every call the loop makes.
class TimedConnector : public TwoWaySessionAsyncConnector {
public:
    // A delayMs of 0xFFFFFFFF means the connector never finishes and reports an endless time-out.
    TimedConnector(bool startOk, uint32_t delayMs, bool succeed)
        : startOk(startOk), delay(delayMs), succeed(succeed), deadline(0)
    {
    }
    bool start(uint64_t nowMs) override
    {
        log += 'S';
        deadline = nowMs + delay;
        return startOk;
    }
    const bool* process(uint64_t nowMs, const EventWaiter&) override
    {
        log += 'P';
        // Finishes only once nowMs is strictly past the deadline, returning
        // AsyncResult::of(succeed); until then it returns nullptr for "not done".
        if (delay == 0xFFFFFFFF || nowMs <= deadline)
            return nullptr;
        return AsyncResult::of(succeed);
    }
    void registerEvents(EventWaiter&) override { log += 'R'; }
    uint32_t getTimeout(uint64_t nowMs) override
    {
        log += 'T';
        if (delay == 0xFFFFFFFF)
            return 0xFFFFFFFF;
        // The +1 makes the sleep end just after the deadline, where process succeeds. Example:
        // start at 1000 with delay 400 sets the deadline to 1400; at 1000 the time-out is 401, the
        // wake-up at 1401 is past 1400, and process finishes.
        return nowMs > deadline ? 0 : static_cast<uint32_t>(deadline + 1 - nowMs);
    }
    int getPhase() override { return 2; }
    TwoWaySessionPtr getSession() override { return TwoWaySessionPtr(); }
    void throwException() override { ORRIN_RAISE(orrin::ErrorCode::CONNECT_FAILED, "timed connector failed"); }

    std::string log;

private:
    bool startOk;
    uint32_t delay;
    bool succeed;
    uint64_t deadline;
};

// Returns 0 when connect returns normally. The null argument means no interruptor.
int32_t codeOf(TimedConnector& connector)
{
    try {
        connector.connect(nullptr);
    } catch (const orrin::exception& e) {
        return e.getCode();
    }
    return 0;
}

} // namespace

TEST(TwoWaySessionAsyncConnector, FailedStartEndsWithoutWaiting)
{
    TimedConnector calm(false, 1000, true);
    EXPECT_FALSE(calm.connectCalmly(nullptr));
    // A start that returns false ends the attempt at once; nothing is registered or processed, so
    // only S is logged.
    EXPECT_EQ("S", calm.log);
    TimedConnector raising(false, 1000, true);
    EXPECT_EQ(orrin::ErrorCode::CONNECT_FAILED, codeOf(raising));
    EXPECT_EQ("S", raising.log);
}

TEST(TwoWaySessionAsyncConnector, IdleConnectorSleepsUntilItsDeadlineAndAsksAgainAfterEachProcess)
{
    TimedConnector connector(true, 400, true);
    const uint64_t cpuBefore = resolv_test::threadCpuMs();
    const uint64_t wallBefore = Platform::getMonotonicMsec();
    EXPECT_TRUE(connector.connectCalmly(nullptr));
    const uint64_t wall = Platform::getMonotonicMsec() - wallBefore;
    const uint64_t cpu = resolv_test::threadCpuMs() - cpuBefore;
    EXPECT_GE(wall, 400u);
    // A loop that polls instead of sleeping burns the whole wall time.
    EXPECT_LT(cpu * 4, wall) << "cpu " << cpu << " ms over " << wall << " ms";
    // Every round: register, ask for the time-out, wait, process.
    ASSERT_GE(connector.log.size(), 4u);
    EXPECT_EQ('S', connector.log[0]);
    for (size_t i = 1; i + 2 < connector.log.size(); i += 3)
        EXPECT_EQ("RTP", connector.log.substr(i, 3)) << connector.log;
    // The exact time-out means one sleep suffices (a second round only when
    // the clocks of the sleep and of the connector disagree by a millisecond).
    EXPECT_LE(connector.log.size(), 7u) << connector.log;
}

TEST(TwoWaySessionAsyncConnector, FailureAfterDeadlineRaisesOrAnswersFalse)
{
    // The 20 ms deadline passes, process returns false, and the failure surfaces either as a false
    // result or as the exception from throwException.
    TimedConnector calm(true, 20, false);
    EXPECT_FALSE(calm.connectCalmly(nullptr));
    TimedConnector raising(true, 20, false);
    EXPECT_EQ(orrin::ErrorCode::CONNECT_FAILED, codeOf(raising));
}

TEST(TwoWaySessionAsyncConnector, InterruptorEndsAnEndlessWait)
{
    // The eventfd starts with a counter of 1, so it is readable before any wait begins. The
    // endless connector can only end through the interruptor.
    const int fd = ::eventfd(1, EFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    EventInterruptor interruptor;
    interruptor.addChannel(fd);
    TimedConnector calm(true, 0xFFFFFFFF, true);
    EXPECT_EQ(nullptr, calm.connectInternal(&interruptor, true));
    EXPECT_FALSE(calm.connectCalmly(&interruptor));
    TimedConnector raising(true, 0xFFFFFFFF, true);
    try {
        raising.connect(&interruptor);
        ADD_FAILURE() << "an interrupted connect returned";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(orrin::ErrorCode::CONNECT_FAILED, e.getCode());
    }
    ::close(fd);
}

TEST(TwoWaySessionAsyncConnector, ConnectorWaitingForNothingIsRefusedInsteadOfSpinning)
{
    // Endless delay and no interruptor: nothing is registered and the time-out is infinite. The
    // loop raises ILLEGAL_STATE instead of waiting for ever.
    TimedConnector connector(true, 0xFFFFFFFF, true);
    try {
        connector.connectCalmly(nullptr);
        ADD_FAILURE() << "a connector without descriptor or deadline was run";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(orrin::ErrorCode::ILLEGAL_STATE, e.getCode());
    }
}
