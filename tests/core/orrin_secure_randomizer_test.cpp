#include "orrin_exception.h"
#include "orrin_secure_randomizer.h"
#include "orrin_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <thread>
#include <set>
#include <vector>

namespace {

using orrin::SecureRandomizer;

TEST(SecureRandomizerTest, FillsLongRequestsCompletely)
{
    SecureRandomizer random;
    // Far above the 256 bytes one getrandom call guarantees to fill.
    std::vector<uint8_t> big(1 << 20, 0);
    ASSERT_EQ(random.generate(big.data(), static_cast<uint32_t>(big.size())), big.size());
    uint32_t counts[256] = {};
    for (uint8_t b : big)
        ++counts[b];
    // Every byte value about 4096 times; a tail left zero would show up as
    // a huge count of 0.
    for (uint32_t c : counts) {
        EXPECT_GT(c, 3500u);
        EXPECT_LT(c, 4700u);
    }
    uint8_t tail[4] = {};
    std::vector<uint8_t> last(big.end() - 64, big.end());
    EXPECT_NE(std::vector<uint8_t>(64, 0), last);
    orrin::bytes span(tail, sizeof(tail));
    EXPECT_EQ(random.generate(span), 4u);
}

void ignoreSignal(int) {}

// Signals hitting the drawing thread interrupt getrandom or cut its reads
// short; every draw still comes back complete.
TEST(SecureRandomizerTest, SignalsDoNotShortenADraw)
{
    struct sigaction action = {};
    struct sigaction previous = {};
    action.sa_handler = &ignoreSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the call sees EINTR
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    std::atomic<bool> done{false};
    pthread_t self = pthread_self();
    std::thread sender([&done, self] {
        while (!done.load())
            pthread_kill(self, SIGUSR1);
    });
    SecureRandomizer random;
    std::vector<uint8_t> buffer(4 << 20);
    for (int round = 0; round < 2; ++round) {
        std::fill(buffer.begin(), buffer.end(), 0);
        ASSERT_EQ(random.generate(buffer.data(), static_cast<uint32_t>(buffer.size())), buffer.size());
        // A short read left unfilled would leave a zero tail.
        size_t zeros = 0;
        for (size_t i = buffer.size() - 4096; i < buffer.size(); ++i)
            zeros += buffer[i] == 0;
        EXPECT_LT(zeros, 64u);
    }
    done = true;
    sender.join();
    sigaction(SIGUSR1, &previous, nullptr);
}

TEST(SecureRandomizerTest, DrawsDifferAndArgumentsAreChecked)
{
    SecureRandomizer random;
    std::set<std::vector<uint8_t>> seen;
    for (int i = 0; i < 100; ++i) {
        std::vector<uint8_t> nonce(16);
        random.generate(nonce.data(), 16);
        EXPECT_TRUE(seen.insert(nonce).second);
    }
    EXPECT_EQ(random.generate(nullptr, 0), 0u);
    try {
        random.generate(nullptr, 16);
        FAIL() << "null buffer accepted";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
    }
}

TEST(SecureRandomizerTest, TheSystemHandsOutTheCryptographicSource)
{
    orrin::RandomizerPtr secure = orrin::System::getSecureRandomizer();
    ASSERT_FALSE(secure.dynamicCast<SecureRandomizer>().isNull());
    EXPECT_EQ(secure.peek(), orrin::System::getSecureRandomizer().peek());
    EXPECT_NE(secure.peek(), orrin::System::getRandomizer().peek());
    uint8_t key[32] = {};
    secure->generate(key, sizeof(key));
    EXPECT_NE(0, memcmp(key, std::vector<uint8_t>(32, 0).data(), sizeof(key)));
}

} // namespace
