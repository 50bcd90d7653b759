/*
 * Checks EventHandle. Copies share one descriptor, which is closed only when the last copy goes. A
 * handle made with false opens nothing until signal or getHandleCalmly is called. Signals add to a
 * counter that one 8-byte read returns and empties.
 */
#include "orrin_event_handle.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

using orrin::EventHandle;

bool isOpenDescriptor(int fd)
{
    // fcntl fails with EBADF only for a descriptor that is not open; errno is read only after
    // fcntl has returned -1.
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

bool readable(int fd)
{
    struct pollfd entry = {fd, POLLIN, 0};
    // A timeout of 0 makes poll report readiness without blocking.
    return poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0;
}

TEST(EventHandleTest, CopiesShareOneDescriptorClosedByTheLast)
{
    int fd;
    {
        EventHandle event(true);
        EXPECT_TRUE(event.isOpen());
        EventHandle copy = event;
        fd = event.getHandle();
        EXPECT_EQ(copy.getHandle(), fd);
        EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        EXPECT_NE(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        {
            EventHandle third(false);
            // Assigning over a handle made with false, and then self-assignment, must both leave
            // the shared descriptor open; the check after this scope confirms it.
            third = copy;
            EXPECT_EQ(third.getHandle(), fd);
            third = third;
        }
        EXPECT_TRUE(isOpenDescriptor(fd));
    }
    EXPECT_FALSE(isOpenDescriptor(fd));
}

TEST(EventHandleTest, SignalOpensALazyHandleAndMakesItReadable)
{
    EventHandle event(false);
    EXPECT_FALSE(event.isOpen());
    EventHandle copy = event;
    // The lambda holds its own copy, and signalling through it opens the descriptor for event as
    // well, because the copy was taken while the handle was still unopened.
    std::thread signaller([copy] { copy.signal(); });
    signaller.join();
    ASSERT_TRUE(event.isOpen());
    const int fd = event.getHandle();
    EXPECT_TRUE(readable(fd));
    event.signal();
    uint64_t counter = 0;
    EXPECT_EQ(read(fd, &counter, sizeof(counter)), static_cast<ssize_t>(sizeof(counter)));
    // The two signals added up to 2; the read empties the counter, so the descriptor is no longer
    // readable.
    EXPECT_EQ(counter, 2u);
    EXPECT_FALSE(readable(fd));
}

TEST(EventHandleTest, CalmFetchOpensOnFirstUse)
{
    EventHandle event(false);
    const int fd = event.getHandleCalmly();
    EXPECT_GE(fd, 0);
    EXPECT_EQ(event.getHandleCalmly(), fd);
    EXPECT_EQ(event.getHandle(), fd);
}

} // namespace
