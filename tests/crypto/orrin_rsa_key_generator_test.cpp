/*
 * Tests the RSA key generator, which one or more threads drive through generate() from EMPTY to
 * ONE_PRIME to COMPLETE; build() yields a key only once both primes are kept. Seeded randomizers
 * make the prime search repeatable: StreamRandomizer counts the bytes it hands out, and
 * ReplayRandomizer replays the prefix of one seed so that searchers find the same prime again. A
 * ManualSurrender passed in through setSurrender can cancel every searcher, and it is marked when
 * the pair completes; CountingSurrender counts the completions that took effect. Tests that call
 * REQUIRE_OPENSSL also check the built key with rsa_key_check::expectSound.
 */
#include "expect_raise.h"
#include "orrin_error_codes.h"
#include "orrin_manual_surrender.h"
#include "orrin_rsa_key_generator.h"
#include "orrin_rsa_util.h"
#include "orrin_secure_randomizer.h"

#include "rsa_key_check.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

using orrin::BigIntCore;
using orrin::RsaKeyGenerator;
using orrin::smart_ptr;
namespace ErrorCode = orrin::ErrorCode;

namespace {

// A reproducible stream of bytes (a test fixture, never key material of
// use): the same seed gives the same bytes.
class StreamRandomizer : public orrin::Randomizer {
public:
    using orrin::Randomizer::generate;
    // The same seed gives the same mt19937 sequence, and so the same bytes.
    explicit StreamRandomizer(uint32_t seed) : engine(seed) {}
    // Each byte is the low 8 bits of one engine output. drawn totals the bytes handed out, which
    // measures one search and shows when a generator drew nothing.
    uint32_t generate(uint8_t* buffer, uint32_t length) override
    {
        for (uint32_t i = 0; i < length; ++i)
            buffer[i] = uint8_t(engine());
        drawn += length;
        return length;
    }
    std::mt19937 engine;
    uint64_t drawn = 0;
};

// Plays the first `length` bytes of the stream of seed 1 `times` times, then
// the stream of seed 2: each replay makes the searcher find the same prime
// again.
class ReplayRandomizer : public orrin::Randomizer {
public:
    using orrin::Randomizer::generate;
    // first replays seed 1; after continues with seed 2 once the replays are used up.
    ReplayRandomizer(uint64_t length, uint32_t times) : first(1), after(2), length(length), times(times) {}
    uint32_t generate(uint8_t* buffer, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i) {
            // Within the first length*times bytes, seed 1 restarts at every multiple of length, so
            // each block repeats. With length 100 and times 3, bytes 0 to 99, 100 to 199 and 200
            // to 299 are identical, and byte 300 onward comes from seed 2.
            if (played < length * times) {
                if (played % length == 0)
                    first = StreamRandomizer(1);
                // Bytes are taken one at a time so that a restart lands exactly on its byte, even
                // within one call.
                first.generate(buffer + i, 1);
            } else {
                after.generate(buffer + i, 1);
            }
            ++played;
        }
        return count;
    }
    StreamRandomizer first;
    StreamRandomizer after;
    uint64_t length;
    uint64_t times;
    std::atomic<uint64_t> played{0};
};

// Counts the completions that took effect.
class CountingSurrender : public orrin::ManualSurrender {
public:
    // The base finish returns the value it had before the call. Only a call that saw 0 is counted,
    // so repeated finishes add nothing.
    int32_t finish() override
    {
        const int32_t before = orrin::ManualSurrender::finish();
        if (before == 0)
            ++finished;
        return before;
    }
    std::atomic<int> finished{0};
};

// Bits and exponent are set first, then reset, so the generator starts EMPTY with these settings.
smart_ptr<RsaKeyGenerator> makeGenerator(uint32_t bits)
{
    smart_ptr<RsaKeyGenerator> generator = smart_ptr<RsaKeyGenerator>::create();
    generator->setBits(bits);
    generator->setPublicExponent(BigIntCore(65537));
    generator->reset();
    return generator;
}

// The prime the stream of seed 1 gives, and the bytes its search takes.
BigIntCore firstPrimeOfStream(uint32_t bits, uint64_t* length)
{
    // The seed-1 stream, searched alone with no surrender, gives the prime. drawn after the search
    // is the exact prefix length a ReplayRandomizer must repeat for the generator to find that
    // prime again.
    StreamRandomizer stream(1);
    BigIntCore prime;
    EXPECT_TRUE(orrin::RsaUtil::generatePrime(prime, bits, stream, nullptr));
    *length = stream.drawn;
    return prime;
}

} // namespace

TEST(RsaKeyGenerator, OneSearcherWithoutSurrenderCompletes)
{
    REQUIRE_OPENSSL();
    const smart_ptr<RsaKeyGenerator> generator = makeGenerator(512);
    EXPECT_EQ(RsaKeyGenerator::EMPTY, generator->getState());
    EXPECT_TRUE(generator->generate());
    EXPECT_EQ(RsaKeyGenerator::COMPLETE, generator->getState());
    rsa_key_check::expectSound(generator->build(), 512);
}

// The same prime offered twice is kept once; the search goes on until a
// different one comes.
TEST(RsaKeyGenerator, SamePrimeTwiceIsIgnored)
{
    REQUIRE_OPENSSL();
    uint64_t length = 0;
    // 128 bits is half of the 256-bit key, the length of each prime.
    const BigIntCore repeated = firstPrimeOfStream(128, &length);
    const smart_ptr<RsaKeyGenerator> generator = makeGenerator(256);
    // Three replays: the first keeps the prime, the next two offer it again and must be ignored,
    // and seed 2 then supplies a different one.
    const smart_ptr<ReplayRandomizer> source = smart_ptr<ReplayRandomizer>::create(length, 3);
    generator->setRandomizer(source);
    EXPECT_TRUE(generator->generate());
    // More than three prefixes drawn shows the search went past every replay and into seed 2.
    EXPECT_GT(source->played.load(), 3 * length) << "the replays were all drawn";
    const orrin::Pkcs1RsaPrivateKey key = generator->build();
    EXPECT_NE(0, key.getPrime1().compare(key.getPrime2()));
    // The replayed prime is one of the two primes kept.
    EXPECT_TRUE(key.getPrime1().getCore().compare(repeated) == 0 || key.getPrime2().getCore().compare(repeated) == 0);
    rsa_key_check::expectSound(key, 256);
}

// Once the generator is COMPLETE, generate returns true without drawing from a newly set
// randomizer.
TEST(RsaKeyGenerator, CompleteGeneratorDrawsNothing)
{
    const smart_ptr<RsaKeyGenerator> generator = makeGenerator(256);
    ASSERT_TRUE(generator->generate());
    const smart_ptr<StreamRandomizer> counting = smart_ptr<StreamRandomizer>::create(7);
    generator->setRandomizer(counting);
    EXPECT_TRUE(generator->generate());
    EXPECT_EQ(0u, counting->drawn);
}

// A cancellation made before any search makes all three searchers return false and leaves the
// state EMPTY.
TEST(RsaKeyGenerator, CancelledBeforeStartStopsEverySearcher)
{
    const smart_ptr<RsaKeyGenerator> generator = makeGenerator(512);
    const smart_ptr<orrin::ManualSurrender> surrender = smart_ptr<orrin::ManualSurrender>::create();
    generator->setSurrender(surrender);
    surrender->surrender();
    std::vector<std::thread> searchers;
    std::atomic<int> falses{0};
    for (int i = 0; i < 3; ++i)
        searchers.emplace_back([&] { falses += generator->generate() ? 0 : 1; });
    for (std::thread& t : searchers)
        t.join();
    EXPECT_EQ(3, falses.load());
    EXPECT_EQ(RsaKeyGenerator::EMPTY, generator->getState());
    // reset clears a completion mark but keeps this cancellation, which reopen then clears,
    // returning 1.
    generator->reset();
    EXPECT_TRUE(surrender->isSurrendered()) << "reset keeps a cancellation";
    EXPECT_EQ(1, surrender->reopen());
}

// A search that can keep only one prime (every search finds the same one)
// stays in state 1 until it is cancelled; build refuses states 0 and 1.
TEST(RsaKeyGenerator, BuildNeedsBothPrimes)
{
    const smart_ptr<RsaKeyGenerator> generator = makeGenerator(256);
    test_support::expectRaise(ErrorCode::ILLEGAL_STATE, "No rsa keypair generated.", [&] { generator->build(); });

    uint64_t length = 0;
    firstPrimeOfStream(128, &length);
    // With nearly endless replays every search finds the same prime, so the generator stays at
    // ONE_PRIME.
    generator->setRandomizer(smart_ptr<ReplayRandomizer>::create(length, 0xFFFFFFFF));
    const smart_ptr<orrin::ManualSurrender> surrender = smart_ptr<orrin::ManualSurrender>::create();
    generator->setSurrender(surrender);
    bool result = true;
    std::thread searcher([&] { result = generator->generate(); });
    // The test polls until the first prime is kept, then cancels.
    while (generator->getState() != RsaKeyGenerator::ONE_PRIME)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    surrender->surrender();
    searcher.join();
    EXPECT_FALSE(result);
    // Cancelling keeps the prime already found, yet build still refuses.
    EXPECT_EQ(RsaKeyGenerator::ONE_PRIME, generator->getState());
    test_support::expectRaise(ErrorCode::ILLEGAL_STATE, "No rsa keypair generated.", [&] { generator->build(); });
}

// Many searchers on one generator: one of them completes the pair (one
// completion of the Surrender), all of them stop.
TEST(RsaKeyGenerator, SharedByManySearchersCompletesOnePair)
{
    REQUIRE_OPENSSL();
    // Six threads share one 768-bit generator and one CountingSurrender.
    const smart_ptr<RsaKeyGenerator> generator = makeGenerator(768);
    const smart_ptr<CountingSurrender> surrender = smart_ptr<CountingSurrender>::create();
    generator->setSurrender(surrender);
    std::vector<std::thread> searchers;
    std::atomic<int> trues{0};
    for (int i = 0; i < 6; ++i)
        searchers.emplace_back([&] { trues += generator->generate() ? 1 : 0; });
    for (std::thread& t : searchers)
        t.join();
    EXPECT_GE(trues.load(), 1);
    // Exactly one completion took effect, though more than one searcher may return true.
    EXPECT_EQ(1, surrender->finished.load());
    EXPECT_EQ(RsaKeyGenerator::COMPLETE, generator->getState());
    // Completion marks the shared surrender, which stops the searchers still running.
    EXPECT_TRUE(surrender->isSurrendered());
    rsa_key_check::expectSound(generator->build(), 768);

    // reset clears the completion mark, so the next search runs.
    generator->reset();
    EXPECT_FALSE(surrender->isSurrendered());
    EXPECT_EQ(RsaKeyGenerator::EMPTY, generator->getState());
}

TEST(RsaKeyGenerator, RefusedSettings)
{
    const smart_ptr<RsaKeyGenerator> generator = smart_ptr<RsaKeyGenerator>::create();
    // Each of 0, 1, the even values 2, 4 and 65536, and a negative value is refused when set.
    for (int64_t e : {0, 1, 2, 4, 65536, -65537})
        test_support::expectRaise(ErrorCode::INVALID_ARGUMENT, "Invalid RSA public exponent.",
                                  [&] { generator->setPublicExponent(BigIntCore(e)); });
    generator->setPublicExponent(BigIntCore(3));
    // setBits accepts 3, and the length is only refused once generate runs.
    generator->setBits(3);
    test_support::expectRaise(ErrorCode::ARGUMENT_REQUIRED, "BitLength < 2", [&] { generator->generate(); });
    generator->setBits(512);
    // A null randomizer is accepted by the setter, and generate then raises an illegal state.
    generator->setRandomizer(orrin::RandomizerPtr());
    test_support::expectRaise(ErrorCode::ILLEGAL_STATE, "Null pointer exception.", [&] { generator->generate(); });
}
