/*
 * Tests how HandleHolder shares one handle among its copies. CountingHolder supplies HandleOps
 * made of an optional open function, a close function that counts its calls, and -1, which the
 * tests use as "no handle". Shared global counters record the calls and are reset before each
 * test. The cases check that only the last copy closes, that replacing a handle closes the old one
 * only for its last holder, the errors for a missing handle, and that concurrent first uses open
 * only once.
 */
#include "orrin_handle_holder.h"

#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> closes{0};
std::atomic<int> opens{0};
int lastClosed = -1;

// A descriptor-like holder whose operations count their calls.
class CountingHolder : public orrin::HandleHolder<int> {
public:
    static int openFive(void*, bool) { ++opens; return 5; }
    static int openFails(void*, bool) { return -1; }
    static void closeIt(int handle, void*) { ++closes; lastClosed = handle; }

    explicit CountingHolder(int handle, int (*open)(void*, bool) = nullptr) : ops{open, &closeIt, -1}
    {
        setHandle(handle);
    }
    const HandleOps& getHandleOps() const override { return ops; }
    void reset(int handle) { setHandle(handle); }

private:
    HandleOps ops;
};

class HandleHolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        closes = 0;
        opens = 0;
        lastClosed = -1;
    }
};

TEST_F(HandleHolderTest, LastCopyClosesTheHandleOnce)
{
    {
        CountingHolder holder(7);
        CountingHolder copy = holder;
        EXPECT_EQ(copy.getHandle(), 7);
    }
    EXPECT_EQ(closes.load(), 1);
    EXPECT_EQ(lastClosed, 7);
    {
        // A holder built with -1 holds nothing, so destroying it closes nothing and the count
        // stays at 1.
        CountingHolder unopened(-1);
    }
    EXPECT_EQ(closes.load(), 1);
}

TEST_F(HandleHolderTest, SettingAHandleClosesTheOldOneOnlyForTheLastHolder)
{
    CountingHolder holder(3);
    CountingHolder other = holder;
    holder.reset(4); // other still holds 3
    EXPECT_EQ(closes.load(), 0);
    EXPECT_EQ(holder.getHandle(), 4);
    EXPECT_EQ(other.getHandle(), 3);
    other.reset(8); // last holder of 3
    EXPECT_EQ(closes.load(), 1);
    EXPECT_EQ(lastClosed, 3);
}

TEST_F(HandleHolderTest, MissingHandleWithoutOpenRaisesNotHeld)
{
    CountingHolder holder(-1);
    // With no open function, getHandle on -1 raises NOT_FOUND; with openFails, which returns -1,
    // it raises INIT_FAILED instead.
    try {
        holder.getHandle();
        FAIL();
    } catch (const orrin::recoverable_application_error_exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::NOT_FOUND);
        EXPECT_STREQ(e.what(), "This instance does not hold the handle.");
    }
    CountingHolder failing(-1, &CountingHolder::openFails);
    try {
        failing.getHandle();
        FAIL();
    } catch (const orrin::recoverable_application_error_exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::INIT_FAILED);
        EXPECT_STREQ(e.what(), "Failed in opening of handle.");
    }
}

TEST_F(HandleHolderTest, ConcurrentFirstUsesOpenTheHandleOnce)
{
    CountingHolder holder(-1, &CountingHolder::openFive);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Each thread captures its own copy of one unopened holder, so eight threads race to open
        // the shared handle, yet opens must end at 1.
        threads.emplace_back([copy = holder]() {
            for (int i = 0; i < 100; ++i)
                EXPECT_EQ(copy.getHandle(), 5);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(opens.load(), 1);
}

} // namespace
