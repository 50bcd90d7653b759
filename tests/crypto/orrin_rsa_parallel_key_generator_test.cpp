#include "expect_raise.h"
#include "orrin_error_codes.h"
#include "orrin_manual_surrender.h"
#include "orrin_rsa_parallel_key_generator.h"
#include "orrin_thread.h"
#include "orrin_thread_pool.h"

#include "rsa_key_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using orrin::RsaParallelKeyGenerator;
using orrin::smart_ptr;
using orrin::ThreadPool;
namespace ErrorCode = orrin::ErrorCode;

namespace {

const char* const CANCELLED = "Canceled to generate an RSA key pair.";

class PoolTest : public ::testing::Test {
protected:
    // Idle threads stay listed, so the count tells how many were started.
    void SetUp() override { pool.setIdleTimeout(600); }

    // Waits until every pooled thread is idle again: the searchers that lost
    // the race have stopped.
    void awaitIdlePool() { EXPECT_TRUE(orrin::Thread::joinAll(pool.getThreads(), 60000)); }

    ThreadPool pool{smart_ptr<orrin::ThreadSynchronizer>::create(), 0, 64};
};

orrin::Pkcs1RsaPrivateKey generate(RsaParallelKeyGenerator& generator, ThreadPool& pool, uint32_t n)
{
    return generator.generate(pool, n).getPrivateKey();
}

} // namespace

TEST_F(PoolTest, FewerThanTwoSearchersRunInTheCallingThread)
{
    for (uint32_t n : {0u, 1u}) {
        RsaParallelKeyGenerator generator;
        generator.setBits(512);
        rsa_key_check::expectSound(generate(generator, pool, n), 512);
        EXPECT_EQ(0u, pool.getThreadCount()) << n;
    }
}

TEST_F(PoolTest, SearchersOnThePoolMakeKeysThatOpensslAccepts)
{
    RsaParallelKeyGenerator generator;
    generator.setBits(1024);
    const orrin::Pkcs1RsaPrivateKey first = generate(generator, pool, 4);
    rsa_key_check::expectSound(first, 1024);
    // One thread per searcher, fewer when an early searcher's thread was
    // idle again before the last was assigned.
    EXPECT_GE(pool.getThreadCount(), 1u);
    EXPECT_LE(pool.getThreadCount(), 4u);
    awaitIdlePool();

    // The same object again: the generator was reset and its Surrender's
    // completion mark cleared.
    const orrin::Pkcs1RsaPrivateKey second = generate(generator, pool, 3);
    rsa_key_check::expectSound(second, 1024);
    EXPECT_NE(0, first.getModulus().compare(second.getModulus()));
    awaitIdlePool();
}

TEST_F(PoolTest, CancelledBeforeStart)
{
    for (uint32_t n : {1u, 4u}) {
        const smart_ptr<orrin::ManualSurrender> surrender = smart_ptr<orrin::ManualSurrender>::create();
        surrender->surrender();
        RsaParallelKeyGenerator generator;
        generator.setBits(1024);
        generator.setSurrender(surrender);
        test_support::expectRaise(ErrorCode::OPERATION_CANCELLED, CANCELLED, [&] { generator.generate(pool, n); });
        awaitIdlePool();
    }
}

// A search far too long to finish during the test ends soon after its owner
// cancels it from another thread.
TEST_F(PoolTest, CancelledWhileSearching)
{
    const smart_ptr<orrin::ManualSurrender> surrender = smart_ptr<orrin::ManualSurrender>::create();
    RsaParallelKeyGenerator generator;
    generator.setBits(8192);
    generator.setSurrender(surrender);
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        surrender->surrender();
    });
    test_support::expectRaise(ErrorCode::OPERATION_CANCELLED, CANCELLED, [&] { generator.generate(pool, 3); });
    canceller.join();
    awaitIdlePool();
}

TEST_F(PoolTest, SearchersThatAllFailAreReported)
{
    RsaParallelKeyGenerator generator;
    generator.setBits(2); // every searcher raises "BitLength < 2"
    test_support::expectRaise(ErrorCode::INIT_FAILED, "Unable to generate an RSA key pair.",
                              [&] { generator.generate(pool, 3); });
    awaitIdlePool();
    // In the calling thread the searcher's own error comes through.
    test_support::expectRaise(ErrorCode::ARGUMENT_REQUIRED, "BitLength < 2", [&] { generator.generate(pool, 1); });
}

TEST(RsaParallelKeyGenerator, SearcherNeedsAGenerator)
{
    test_support::expectRaise(ErrorCode::ARGUMENT_REQUIRED, nullptr,
                              [] { RsaParallelKeyGenerator::KeyGenerator(orrin::RsaKeyGeneratorPtr()); });
}
