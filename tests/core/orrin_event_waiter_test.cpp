#include "orrin_event_waiter.h"

#include "orrin_event_handle.h"
#include "orrin_exception.h"
#include "orrin_signal_storm.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using orrin::EventInterruptor;
using orrin::EventWaiter;

struct Pair {
    int fd[2];
    Pair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd), 0); }
    ~Pair()
    {
        for (int f : fd) {
            if (f >= 0)
                close(f);
        }
    }
    void closeOne(int i)
    {
        close(fd[i]);
        fd[i] = -1;
    }
    void put() { EXPECT_EQ(write(fd[1], "x", 1), 1); }
};

// Every behaviour is checked in both modes: with few entities (poll) and
// with the waiter switched to epoll by nine idle extra sockets.
class EventWaiterTest : public ::testing::TestWithParam<bool> {
protected:
    bool epoll() const { return GetParam(); }

    // Starts a cycle: reset, then the idle padding when epoll is wanted.
    void cycle()
    {
        waiter.reset();
        if (!epoll())
            return;
        for (Pair& pad : padding)
            waiter.addReadable(pad.fd[0]);
        EXPECT_TRUE(waiter.isEpollMode());
    }

    EventWaiter waiter;
    Pair padding[9];
};

TEST_P(EventWaiterTest, ReportsReadyEntitiesAndKeepsOthersWatched)
{
    Pair a, b;
    cycle();
    waiter.addSocket(a.fd[0], EventWaiter::READABLE | EventWaiter::WRITABLE, nullptr);
    waiter.addReadable(b.fd[0]);
    a.put();
    EXPECT_TRUE(waiter.wait(EventWaiter::INFINITE, nullptr));
    EXPECT_EQ(waiter.getSocketEvents(a.fd[0]), EventWaiter::READABLE | EventWaiter::WRITABLE);
    EXPECT_TRUE(waiter.isSocketReadable(a.fd[0]));
    EXPECT_EQ(waiter.getSocketEvents(b.fd[0]), 0u);
    EXPECT_FALSE(waiter.isInterrupted());

    // a was reported and not registered again: it is no longer waited for;
    // b still is.
    EXPECT_FALSE(waiter.wait(0, nullptr));
    EXPECT_EQ(waiter.getSocketEvents(a.fd[0]), 0u);
    b.put();
    EXPECT_TRUE(waiter.wait(5000, nullptr));
    EXPECT_TRUE(waiter.isSocketReadable(b.fd[0]));
    EXPECT_EQ(waiter.getSocketEvents(a.fd[0]), 0u);

    // A new cycle that leaves b out neither waits for nor reports it.
    cycle();
    waiter.addReadable(a.fd[1]);
    EXPECT_FALSE(waiter.wait(0, nullptr));
    EXPECT_EQ(waiter.getSocketEvents(b.fd[0]), 0u);
}

TEST_P(EventWaiterTest, RegisteringTwiceKeepsOneEntityWithTheNewerEvents)
{
    Pair a;
    cycle();
    a.put();
    int32_t first = waiter.addReadable(a.fd[0]);
    int32_t second = waiter.addWritable(a.fd[0]);
    EXPECT_GT(second, first);
    EXPECT_TRUE(waiter.wait(5000, nullptr));
    EXPECT_EQ(waiter.getSocketEvents(a.fd[0]), EventWaiter::WRITABLE);
    try {
        waiter.addSocket(a.fd[0], 2, nullptr);
        FAIL() << "no exception";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
    }
}

TEST_P(EventWaiterTest, TimeOutReturnsFalseWithNoResults)
{
    Pair a;
    cycle();
    waiter.addReadable(a.fd[0]);
    EXPECT_FALSE(waiter.wait(20, nullptr));
    EXPECT_EQ(waiter.getSocketEvents(a.fd[0]), 0u);
    EXPECT_FALSE(waiter.isInterrupted());
}

// Hang-ups and errors count as the readiness that was asked for: the
// reader then sees the end, the writer its error.
TEST_P(EventWaiterTest, HangUpAndErrorCountAsReady)
{
    int readPipe[2];
    int writePipe[2];
    ASSERT_EQ(pipe2(readPipe, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(writePipe, O_CLOEXEC), 0);
    close(readPipe[1]);  // reader: hang-up without data
    close(writePipe[0]); // writer: error, nobody reads
    cycle();
    waiter.addReadable(readPipe[0]);
    waiter.addWritable(writePipe[1]);
    EXPECT_TRUE(waiter.wait(5000, nullptr));
    EXPECT_TRUE(waiter.isSocketReadable(readPipe[0]));
    EXPECT_TRUE(waiter.isSocketWritable(writePipe[1]));
    close(readPipe[0]);
    close(writePipe[1]);
}

TEST_P(EventWaiterTest, InterruptorEndsTheWaitAndReadyEntitiesAreStillReported)
{
    Pair a, b;
    orrin::EventHandle event(false);
    EventInterruptor interruptor;
    interruptor.addChannel(event.getHandle());
    cycle();
    waiter.addReadable(a.fd[0]);
    waiter.addReadable(b.fd[0]);
    EXPECT_FALSE(waiter.wait(0, &interruptor));
    a.put();
    event.signal();
    EXPECT_TRUE(waiter.wait(EventWaiter::INFINITE, &interruptor));
    EXPECT_TRUE(waiter.isInterrupted());
    EXPECT_TRUE(waiter.isSocketReadable(a.fd[0]));
    EXPECT_FALSE(waiter.isSocketReadable(b.fd[0]));

    // An interruptor socket that turns writable, from another thread's
    // point of view a second way to wake up.
    Pair c;
    EventInterruptor bySocket;
    bySocket.addSocket(c.fd[0], EventInterruptor::ON_WRITABLE);
    cycle();
    waiter.addReadable(b.fd[0]);
    EXPECT_TRUE(waiter.wait(EventWaiter::INFINITE, &bySocket));
    EXPECT_TRUE(waiter.isInterrupted());
}

TEST_P(EventWaiterTest, EmptyWaiterReturnsAtOnceWithoutConsultingTheInterruptor)
{
    EventWaiter empty;
    orrin::EventHandle event(true);
    EventInterruptor interruptor;
    interruptor.addChannel(event.getHandle());
    event.signal();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.wait(EventWaiter::INFINITE, &interruptor));
    EXPECT_FALSE(empty.isInterrupted());
}

TEST_P(EventWaiterTest, SignalsDoNotCutAWaitShort)
{
    Pair a;
    cycle();
    waiter.addReadable(a.fd[0]);
    orrin_test::SignalStorm storm;
    storm.start(5, [&] { a.put(); });
    EXPECT_TRUE(waiter.wait(60000, nullptr));
    EXPECT_TRUE(waiter.isSocketReadable(a.fd[0]));
    EXPECT_GT(orrin_test::signalsCaught().load(), 0);
}

TEST_P(EventWaiterTest, DescriptorsAbove1023AreWaitedFor)
{
    REQUIRE_DESCRIPTORS(1600);
    Pair a;
    const int high = fcntl(a.fd[0], F_DUPFD_CLOEXEC, 1500);
    ASSERT_GE(high, 1024);
    cycle();
    waiter.addReadable(high);
    a.put();
    EXPECT_TRUE(waiter.wait(5000, nullptr));
    EXPECT_TRUE(waiter.isSocketReadable(high));
    close(high);
}

INSTANTIATE_TEST_SUITE_P(Modes, EventWaiterTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Epoll" : "Poll"; });

TEST(EventWaiterModeTest, TheNinthEntitySwitchesToEpollForGood)
{
    std::vector<std::unique_ptr<Pair>> pairs;
    for (int i = 0; i < 9; ++i)
        pairs.emplace_back(new Pair);
    EventWaiter waiter;
    for (int i = 0; i < 8; ++i)
        waiter.addReadable(pairs[i]->fd[0]);
    EXPECT_FALSE(waiter.isEpollMode());
    waiter.addReadable(pairs[8]->fd[0]);
    EXPECT_TRUE(waiter.isEpollMode());
    // Every one of the nine was registered.
    for (int i = 0; i < 9; ++i)
        pairs[i]->put();
    EXPECT_TRUE(waiter.wait(5000, nullptr));
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(waiter.isSocketReadable(pairs[i]->fd[0])) << i;
    waiter.reset();
    EXPECT_TRUE(waiter.isEpollMode());
    EXPECT_TRUE(waiter.wait(0, nullptr)); // the marked entities went, none is left
    EXPECT_TRUE(waiter.isEmpty());
}

// Twenty socket pairs waited for at once; one is closed between cycles and
// its descriptor number reused by a new socket. The kernel dropped the old
// registration with the old socket, so renewing the entity must register the
// new one, or its data would never be reported.
TEST(EventWaiterModeTest, AReusedDescriptorNumberIsWatchedAgain)
{
    std::vector<std::unique_ptr<Pair>> pairs;
    for (int i = 0; i < 20; ++i)
        pairs.emplace_back(new Pair);
    EventWaiter waiter;
    for (auto& pair : pairs)
        waiter.addReadable(pair->fd[0]);
    ASSERT_TRUE(waiter.isEpollMode());
    EXPECT_FALSE(waiter.wait(0, nullptr));

    const int reused = pairs[7]->fd[0];
    pairs[7].reset();
    pairs[7].reset(new Pair);
    int replaced = pairs[7]->fd[0];
    if (replaced != reused && pairs[7]->fd[1] == reused) {
        std::swap(pairs[7]->fd[0], pairs[7]->fd[1]);
        replaced = reused;
    }
    ASSERT_EQ(replaced, reused) << "the descriptor number was not reused";

    waiter.reset();
    for (auto& pair : pairs)
        waiter.addReadable(pair->fd[0]);
    pairs[7]->put();
    pairs[12]->put();
    EXPECT_TRUE(waiter.wait(5000, nullptr));
    EXPECT_TRUE(waiter.isSocketReadable(reused));
    EXPECT_TRUE(waiter.isSocketReadable(pairs[12]->fd[0]));
    for (int i = 0; i < 20; ++i) {
        if (i != 7 && i != 12) {
            EXPECT_FALSE(waiter.isSocketReadable(pairs[i]->fd[0])) << i;
        }
    }
}

// Entities are kept in banks of sixteen and a search tree keyed by the
// descriptor; registrations in shuffled order, removals and reuses across
// cycles must keep every lookup right.
TEST(EventWaiterModeTest, ManyEntitiesAcrossBanksAndCycles)
{
    const int total = 60;
    std::vector<std::unique_ptr<Pair>> pairs;
    for (int i = 0; i < total; ++i)
        pairs.emplace_back(new Pair);
    std::vector<int> order;
    for (int i = 0; i < total; ++i)
        order.push_back(i);
    std::mt19937 random(7);
    EventWaiter waiter;
    for (int round = 0; round < 6; ++round) {
        std::shuffle(order.begin(), order.end(), random);
        std::vector<bool> isRegistered(total);
        std::vector<bool> isWritten(total);
        for (int i = 0; i < total; ++i) {
            isRegistered[i] = random() % 3 != 0;
            isWritten[i] = random() % 3 == 0;
        }
        isRegistered[round * 7] = isWritten[round * 7] = true;
        waiter.reset();
        for (int i : order) {
            if (isRegistered[i])
                waiter.addReadable(pairs[i]->fd[0]);
        }
        for (int i = 0; i < total; ++i) {
            if (isWritten[i])
                pairs[i]->put();
        }
        EXPECT_TRUE(waiter.wait(5000, nullptr));
        for (int i = 0; i < total; ++i)
            EXPECT_EQ(waiter.isSocketReadable(pairs[i]->fd[0]), isRegistered[i] && isWritten[i]) << round << " " << i;
        // Drain what was written so that the next round starts quiet.
        for (int i = 0; i < total; ++i) {
            char c;
            if (isWritten[i]) {
                EXPECT_EQ(read(pairs[i]->fd[0], &c, 1), 1);
            }
        }
    }
}

// Descriptors that are not close-on-exec, as a child process would inherit
// them.
std::set<int> inheritableDescriptors()
{
    std::set<int> found;
    for (int fd = 0; fd < 4096; ++fd) {
        int flags = fcntl(fd, F_GETFD);
        if (flags != -1 && (flags & FD_CLOEXEC) == 0)
            found.insert(fd);
    }
    return found;
}

TEST(EventWaiterModeTest, TheEpollInstanceIsCloseOnExec)
{
    std::vector<std::unique_ptr<Pair>> pairs;
    for (int i = 0; i < 9; ++i)
        pairs.emplace_back(new Pair);
    const std::set<int> before = inheritableDescriptors();
    EventWaiter waiter;
    for (auto& pair : pairs)
        waiter.addReadable(pair->fd[0]);
    ASSERT_TRUE(waiter.isEpollMode());
    EXPECT_EQ(inheritableDescriptors(), before);
}

} // namespace
