/*
 * Tests the probable-prime testers and BigIntCore::PrimeGenerator. Miller-Rabin and Lucas tests
 * are fed known primes, composites, Carmichael numbers, pseudoprimes and perfect squares;
 * generator tests check exact bit lengths, the smallest lengths, cancellation, extra testers and
 * the SMALL_SIEVE table. Values pass through fromDecimal and decimal, and randomness comes from
 * one shared SecureRandomizer or a subclass that counts the bytes drawn. The last test asks the
 * openssl command line to confirm generated 1024-bit primes and reports a missing prerequisite
 * when openssl is absent.
 */
#include "orrin_big_int_core.h"
#include "orrin_exception.h"
#include "orrin_lucas_lehmer_tester.h"
#include "orrin_manual_surrender.h"
#include "orrin_miller_rabin_tester.h"
#include "orrin_prime_generator.h"
#include "orrin_secure_randomizer.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using orrin::BigIntCore;
using orrin::Randomizer;
using Generator = orrin::BigIntCore::PrimeGenerator;

std::string decimal(const BigIntCore& v)
{
    // getTextCapacity sizes the buffer for base 10; toChars returns how many characters it wrote,
    // which sets the string's length.
    std::vector<char> buffer(v.getTextCapacity(10));
    return std::string(buffer.data(), v.toChars(buffer.data(), uint32_t(buffer.size()), 10, false));
}

BigIntCore fromDecimal(const char* text)
{
    BigIntCore v;
    // Horner's rule: each digit multiplies the value so far by 10 and adds itself, so "561" goes
    // 5, 56, 561; the text must be plain digits.
    for (const char* p = text; *p; ++p)
        v.multiply(10u).add(uint32_t(*p - '0'));
    return v;
}

// The system's cryptographic source, as the key generators use it.
Randomizer& secure()
{
    // One static instance shared by every test in this file.
    static orrin::SecureRandomizer randomizer;
    return randomizer;
}

// Counts the bytes drawn from the system's cryptographic source.
struct CountingSource : orrin::SecureRandomizer {
    using orrin::SecureRandomizer::generate;
    // Total bytes requested across all generate calls.
    uint64_t bytes = 0;
    // Adds the requested length, then draws from the system source; the using declaration keeps
    // the base class's other generate overloads visible.
    uint32_t generate(uint8_t* buffer, uint32_t length) override
    {
        bytes += length;
        return orrin::SecureRandomizer::generate(buffer, length);
    }
};

TEST(MillerRabinTester, ScreensSmallAndEvenValuesWithoutLooping)
{
    orrin::MillerRabinTester tester;
    const struct {
        int64_t n;
        bool prime;
    } cases[] = {{-7, false}, {0, false}, {1, false}, {2, true}, {3, true}, {4, false}, {5, true},
                 {9, false},  {10, false}, {97, true}, {1ll << 40, false}};
    // Negative, zero, one, even and small values, plus the even 2^40, each with its expected
    // verdict.
    for (const auto& c : cases)
        EXPECT_EQ(tester.test(BigIntCore(c.n), secure()), c.prime) << c.n;
    // With zero rounds the Carmichael number 561 passes, so its rejection depends on the rounds; 1
    // is still refused.
    tester.setRounds(0);
    EXPECT_TRUE(tester.test(BigIntCore(561), secure()));
    EXPECT_FALSE(tester.test(BigIntCore(1), secure()));
}

// Carmichael numbers and strong pseudoprimes to the small prime bases.
const char* const COMPOSITES[] = {
    "561", "1105", "1729", "2465", "41041", "825265", "321197185", "5394826801",
    "2047", "1373653", "25326001", "3215031751", "2152302898747", "3474749660383",
    "341550071728321", "3825123056546413051", "318665857834031151167461",
    "3317044064679887385961981",
};

TEST(MillerRabinTester, RejectsCarmichaelNumbersAndStrongPseudoprimes)
{
    orrin::MillerRabinTester tester;
    for (const char* n : COMPOSITES)
        EXPECT_FALSE(tester.test(fromDecimal(n), secure())) << n;
    // Known primes, among them 2^61 - 1 and 2^127 - 1, must pass.
    for (const char* n : {"101", "2305843009213693951", "170141183460469231731687303715884105727"})
        EXPECT_TRUE(tester.test(fromDecimal(n), secure())) << n;
}

TEST(MillerRabinTester, SafePrimeAlsoTestsHalf)
{
    orrin::MillerRabinTester tester;
    // In safe-prime mode n passes only if (n - 1) / 2 is prime too: 23 passes since 11 is prime,
    // 13 fails since 6 is not.
    tester.setSafePrime(true);
    const struct {
        int64_t n;
        bool safe;
    } cases[] = {{3, false}, {5, true}, {7, true}, {11, true}, {13, false}, {19, false},
                 {23, true}, {29, false}, {47, true}, {2879, true}, {2887, false}};
    for (const auto& c : cases)
        EXPECT_EQ(tester.test(BigIntCore(c.n), secure()), c.safe) << c.n;
}

TEST(LucasLehmerTester, SelfridgeParameters)
{
    orrin::LucasLehmerTester tester;
    const struct {
        const char* n;
        bool passes;
    } cases[] = {
        {"3", true},    {"5", true},    {"7", true},    {"101", true},  {"2305843009213693951", true},
        {"341", false}, {"561", false}, {"1001", false}, {"3215031751", false},
        // Lucas pseudoprimes: composite, yet they pass.
        {"323", true}, {"377", true}, {"1159", true},
        // Perfect squares have no D with (D/n) = -1.
        {"9", false}, {"25", false}, {"49", false}, {"1046529", false},
        // 2^127 - 1 is prime; 2^128 + 1 and 2^256 + 1 are composite.
        {"170141183460469231731687303715884105727", true}, {"340282366920938463463374607431768211457", false},
        {"115792089237316195423570985008687907853269984665640564039457584007913129639937", false},
        {"0", false}, {"1", false}, {"2", true}, {"4", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tester.test(fromDecimal(c.n), secure()), c.passes) << c.n;
    // 2^128 + 51 is a 129-bit value; its square, about 257 bits, must also be rejected.
    BigIntCore square = fromDecimal("340282366920938463463374607431768211507");
    square.multiply(BigIntCore(square));
    EXPECT_FALSE(tester.test(square, secure()));
}

TEST(PrimeGenerator, SmallBitLengths)
{
    BigIntCore p;
    // Bit lengths 0 and 1 hold no prime and throw.
    EXPECT_THROW(Generator::generatePrime(p, 1, 95, secure()), orrin::logic_exception);
    EXPECT_THROW(Generator::generatePrime(p, 0, 95, secure()), orrin::logic_exception);
    const struct {
        uint32_t bits;
        std::vector<int> allowed;
    } cases[] = {{2, {2, 3}}, {3, {5, 7}}, {4, {11, 13}}, {5, {17, 19, 23, 29, 31}}};
    // Each length has a fixed set of primes with exactly that many bits, e.g. 5 bits spans 16 to
    // 31 and gives 17, 19, 23, 29, 31; twenty draws must all land in the set.
    for (const auto& c : cases) {
        for (int i = 0; i < 20; ++i) {
            Generator::generatePrime(p, c.bits, 95, secure());
            // These values fit in the lowest magnitude word.
            ASSERT_NE(std::find(c.allowed.begin(), c.allowed.end(), int(p.getMagnitudeWord(0))), c.allowed.end())
                << c.bits << " bits gave " << decimal(p);
        }
    }
}

TEST(PrimeGenerator, ExactLengthsAcrossBothSearches)
{
    orrin::MillerRabinTester check;
    // Lengths sit on either side of 32, 64 and the 95 passed as third argument; each result needs
    // exactly that bit length, a non-negative sign, the secure flag and a Miller-Rabin pass.
    for (uint32_t bits : {6u, 31u, 32u, 33u, 64u, 94u, 95u, 96u, 128u, 200u}) {
        BigIntCore p;
        Generator::generatePrime(p, bits, 95, secure());
        EXPECT_EQ(p.bitLength(), bits);
        EXPECT_FALSE(p.isNegative());
        EXPECT_TRUE(check.test(p, secure())) << decimal(p);
        EXPECT_TRUE(p.isSecure());
    }
}

TEST(PrimeGenerator, CancelledSearchDrawsAtMostOneCandidate)
{
    orrin::ManualSurrender cancel;
    // Surrendered before any search starts.
    cancel.surrender();
    for (uint32_t bits : {40u, 512u}) {
        CountingSource counting;
        Generator generator;
        BigIntCore p;
        EXPECT_FALSE(generator.generate(p, bits, 95, counting, &cancel));
        // One candidate's worth of 32-bit words: 40 bits rounds to 2 words or 8 bytes, 512 bits to
        // 64 bytes.
        EXPECT_LE(counting.bytes, (bits + 31) / 32 * 4u);
    }
}

TEST(PrimeGenerator, ExtraTestersRunFirst)
{
    struct Reject : orrin::PrimeTester {
        int calls = 0;
        // Rejects the first three candidates it is asked about, then accepts every later one.
        bool test(const BigIntCore&, Randomizer&) override { return ++calls > 3; }
    };
    auto reject = orrin::smart_ptr<Reject>::create();
    Generator generator;
    generator.addTester(reject);
    BigIntCore p;
    // Repeats until generate succeeds; more than 3 calls shows the added tester was consulted.
    while (!generator.generate(p, 64, 95, secure(), nullptr)) {
    }
    EXPECT_GT(reject->calls, 3);
    Generator broken;
    // A null tester is accepted by addTester but makes generate throw logic_exception.
    broken.addTester(orrin::smart_ptr<orrin::PrimeTester>());
    EXPECT_THROW(broken.generate(p, 64, 95, secure(), nullptr), orrin::logic_exception);
}

TEST(PrimeGenerator, SmallSieveMarksOddPrimes)
{
    uint32_t clear = 0;
    for (uint32_t i = 0; i < 150 * 64; ++i) {
        // Bit i of word i / 64 stands for the odd number 2i + 1; a clear bit marks an odd prime,
        // so the bit for 1 must be set.
        bool divisor = (Generator::SMALL_SIEVE[i / 64] >> (i % 64) & 1) == 0;
        uint32_t n = 2 * i + 1;
        bool prime = n > 2;
        for (uint32_t d = 3; d * d <= n && prime; d += 2)
            prime = n % d != 0;
        EXPECT_EQ(divisor, prime) << n;
        clear += divisor;
    }
    // 150 words of 64 bits cover odd numbers up to 19199; the test expects 2175 clear bits among
    // them.
    EXPECT_EQ(clear, 2175u);
}

// 1024-bit primes judged by the openssl command line.
TEST(PrimeGenerator, OpensslAgreesOn1024BitPrimes)
{
    // Probes for the tool; its absence is a missing prerequisite rather than a failure.
    FILE* probe = popen("openssl version 2>/dev/null", "r");
    char line[256] = {};
    bool present = probe != nullptr && fgets(line, sizeof line, probe) != nullptr;
    if (probe != nullptr)
        pclose(probe);
    if (!present)
        MISSING_PREREQUISITE() << "openssl is not installed";
    for (int i = 0; i < 3; ++i) {
        BigIntCore p;
        Generator::generatePrime(p, 1024, 95, secure());
        ASSERT_EQ(p.bitLength(), 1024u);
        ASSERT_TRUE(p.isOdd());
        // openssl prime takes the decimal value; its output must say "is prime", never "not
        // prime", and it must exit with status 0.
        std::string command = "openssl prime " + decimal(p);
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        while (fgets(line, sizeof line, pipe) != nullptr)
            out += line;
        EXPECT_EQ(pclose(pipe), 0);
        EXPECT_NE(out.find("is prime"), std::string::npos) << out;
        EXPECT_EQ(out.find("not prime"), std::string::npos) << out;
    }
}

} // namespace
