/*
 * Tests LargeFixedBufferPool, which hands out fixed-size buffers with lease and takes them back
 * with release. Idle buffers are reused last in, first out, and a returned buffer comes back
 * zeroed. An idle buffer at the tail is freed by the 257th return after it. The process-wide pool
 * empties its idle list on every return unless System's FLAG_KEEP_POOL_BUFFERS is set. Threads
 * leasing at once never get the same buffer.
 */
#include "orrin_large_fixed_buffer_pool.h"

#include "orrin_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

TEST(LargeFixedBufferPool, ReuseIsLastInFirstOutAndReturnsAreWiped)
{
    orrin::LargeFixedBufferPool pool;
    orrin::LargeFixedBuffer* first = pool.lease();
    orrin::LargeFixedBuffer* second = pool.lease();
    ASSERT_NE(first, second);
    memset(second->data, 0x5A, sizeof second->data);
    pool.release(first);
    pool.release(second);
    EXPECT_EQ(pool.getIdleCount(), 2u);
    orrin::LargeFixedBuffer* again = pool.lease();
    // second was released last, so it is leased first.
    EXPECT_EQ(again, second);
    for (uint8_t byte : again->data)
        ASSERT_EQ(byte, 0);
    pool.release(again);
    // Releasing null is accepted, and the idle count is unaffected.
    pool.release(nullptr);
    pool.clear();
    EXPECT_EQ(pool.getIdleCount(), 0u);
}

TEST(LargeFixedBufferPool, AnIdleTailIsFreedByThe257thReturnAfterIt)
{
    orrin::LargeFixedBufferPool pool;
    orrin::LargeFixedBuffer* stale = pool.lease();
    orrin::LargeFixedBuffer* busy = pool.lease();
    // Each later release of busy goes in front, and the next lease takes it straight back, so
    // stale stays at the tail.
    pool.release(stale); // the tail from now on
    for (int i = 0; i < 256; ++i) {
        pool.release(busy);
        busy = pool.lease();
    }
    EXPECT_EQ(pool.getIdleCount(), 1u); // 256 returns after it: still kept
    pool.release(busy);                 // the 257th frees it
    EXPECT_EQ(pool.getIdleCount(), 1u);
    orrin::LargeFixedBuffer* last = pool.lease();
    EXPECT_EQ(last, busy);
    EXPECT_EQ(pool.getIdleCount(), 0u);
    pool.release(last);
}

TEST(LargeFixedBufferPool, ProcessPoolIsEmptiedAfterEachReturnUnlessFlagged)
{
    {
        orrin::LargeFixedBufferPool::ScopedBuffer scoped;
        // ScopedBuffer leases from the process pool and exposes the buffer's 4096 bytes. Leaving
        // the block returns the buffer, after which nothing is idle.
        EXPECT_EQ(scoped.size, 4096u);
        EXPECT_EQ(scoped.data, scoped.buffer->data);
        memset(scoped.data, 1, scoped.size);
    }
    orrin::LargeFixedBufferPool* pool = orrin::LargeFixedBufferPool::getProcessPool();
    EXPECT_EQ(pool->getIdleCount(), 0u);

    orrin::System::setFlags(orrin::System::FLAG_KEEP_POOL_BUFFERS);
    orrin::LargeFixedBuffer* a = orrin::LargeFixedBufferPool::leaseProcessCalmly();
    orrin::LargeFixedBuffer* b = orrin::LargeFixedBufferPool::leaseProcessCalmly();
    orrin::LargeFixedBufferPool::returnProcessBuffer(a);
    orrin::LargeFixedBufferPool::returnProcessBuffer(b);
    EXPECT_EQ(pool->getIdleCount(), 2u);
    orrin::LargeFixedBuffer* next = orrin::LargeFixedBufferPool::leaseProcessCalmly();
    EXPECT_EQ(next, b);
    // With the flag cleared, this return empties the whole idle list, including a, so the count
    // drops from 1 to 0.
    orrin::System::setFlags(0);
    orrin::LargeFixedBufferPool::returnProcessBuffer(next);
    EXPECT_EQ(pool->getIdleCount(), 0u);
}

TEST(LargeFixedBufferPool, ConcurrentLeasesNeverShareABuffer)
{
    orrin::LargeFixedBufferPool pool;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&pool, t]() {
            for (int i = 0; i < 500; ++i) {
                orrin::LargeFixedBuffer* buffer = pool.lease();
                // Each thread writes its own value, so a buffer shared with another thread would
                // show a foreign byte in the check.
                memset(buffer->data, t + 1, 64);
                for (int j = 0; j < 64; ++j)
                    ASSERT_EQ(buffer->data[j], t + 1);
                pool.release(buffer);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_LE(pool.getIdleCount(), 8u);
}

} // namespace
