/*
 * Generates random primes of an exact bit length. Below 95 bits it draws odd candidates with the
 * top bit set and screens each with one division before testing. From 95 bits it draws an even
 * base, sieves a window of odd offsets above it with the odd primes in SMALL_SIEVE, and tests the
 * survivors in order. A candidate must pass every added PrimeTester and a Miller-Rabin count set
 * by size, plus LucasLehmerTester from 100 bits; a set Surrender makes generate return false.
 */
#include "orrin_prime_generator.h"

#include "orrin_lucas_lehmer_tester.h"
#include "orrin_miller_rabin_tester.h"
#include "orrin_montgomery_words.h"
#include "orrin_system.h"

#include <algorithm>

namespace orrin {

namespace {

constexpr uint32_t SIEVE_BITS = 150 * 64;

// Sieve of Eratosthenes over the odd numbers below 19200: composites and 1
// are set, the odd primes clear.
constexpr std::array<uint64_t, 150> buildSmallSieve()
{
    std::array<uint64_t, 150> sieve{};
    sieve[0] = 1;
    for (uint32_t i = 1; i < SIEVE_BITS; ++i) {
        if (sieve[i / 64] >> (i % 64) & 1)
            continue;
        uint32_t p = 2 * i + 1;
        // Bit i stands for 2i + 1, so multiple / 128 is the word of bit multiple / 2; only odd
        // multiples from p squared are marked, e.g. p 3 marks 9 (bit 4) and 15 (bit 7).
        for (uint64_t multiple = uint64_t(p) * p; multiple < 2 * SIEVE_BITS; multiple += 2 * p)
            sieve[multiple / 128] |= uint64_t(1) << ((multiple / 2) % 64);
    }
    return sieve;
}

bool isSet(Surrender* cancel) { return cancel != nullptr && cancel->isSurrendered(); }

// Miller-Rabin rounds for a candidate of 100 bits or more.
uint32_t roundsForSize(uint64_t bits)
{
    if (bits < 256)
        return 27;
    if (bits < 512)
        return 15;
    if (bits < 768)
        return 8;
    if (bits < 1024)
        return 4;
    return 2;
}

// A random even value of exactly `bits` bits.
void drawBase(BigIntCore& base, uint32_t bits, Randomizer& random)
{
    base.randBits(bits, random);
    base.setBit(bits - 1);
    // Subtracting 1 only clears bit 0; the top bit stays set because bits is above 1.
    if (base.isOdd())
        base.subtract(1u);
}

} // namespace

const std::array<uint64_t, 150> BigIntCore::PrimeGenerator::SMALL_SIEVE = buildSmallSieve();

void BigIntCore::PrimeGenerator::addTester(const smart_ptr<PrimeTester>& tester) { testers.push_back(tester); }

void BigIntCore::PrimeGenerator::generatePrime(BigIntCore& out, uint32_t bits, uint32_t certainty,
                                               Randomizer& random)
{
    PrimeGenerator generator;
    // With no Surrender, a false result only means a search window held no prime, so a new search
    // starts.
    while (!generator.generate(out, bits, certainty, random, nullptr)) {
    }
}

bool BigIntCore::PrimeGenerator::generate(BigIntCore& out, uint32_t bits, uint32_t certainty,
                                          Randomizer& random, Surrender* cancel)
{
    if (bits < 2)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "BitLength < 2");
    out.setSecure(true);
    if (bits < 95)
        return smallSearch(out, bits, certainty, random, cancel);
    return largeSearch(out, bits, certainty, random, cancel);
}

bool BigIntCore::PrimeGenerator::isProbablePrime(const BigIntCore& candidate, uint32_t certainty,
                                                 Randomizer& random, Surrender* cancel)
{
    for (const smart_ptr<PrimeTester>& tester : testers) {
        if (isSet(cancel))
            return false;
        // An empty pointer raises "Null pointer exception." when dereferenced.
        if (!tester->test(candidate, random))
            return false;
    }
    MillerRabinTester millerRabin;
    millerRabin.setSafePrime(safePrime);
    uint64_t bits = candidate.bitLength();
    if (bits < 100) {
        // The cap keeps certainty + 1 from overflowing; rounds are half the certainty rounded up,
        // at most 50, e.g. certainty 9 gives 5 and 101 gives 50.
        uint32_t capped = std::min<uint32_t>(certainty, 0xFFFFFFFEu);
        millerRabin.setRounds(std::min<uint32_t>(50, (capped + 1) / 2));
        return millerRabin.test(candidate, random);
    }
    millerRabin.setRounds(roundsForSize(bits));
    if (!millerRabin.test(candidate, random) || isSet(cancel))
        return false;
    return LucasLehmerTester().test(candidate, random);
}

bool BigIntCore::PrimeGenerator::smallSearch(BigIntCore& out, uint32_t bits, uint32_t certainty,
                                             Randomizer& random, Surrender* cancel)
{
    // 3 * 5 * 7 * 11 * 13 * 17 * 19 * 23: one word division screens eight
    // primes at once.
    static const uint32_t PRODUCT = 111546435;
    static const uint32_t PRIMES[] = {3, 5, 7, 11, 13, 17, 19, 23};
    while (true) {
        if (isSet(cancel))
            return false;
        out.randBits(bits, random);
        out.setBit(bits - 1);
        // A 2-bit value with the top bit set is 2 or 3, both prime, so it is taken before bit 0 is
        // forced.
        if (bits == 2)
            return true;
        out.setBit(0);
        // Below 6 bits a candidate can itself be one of the eight primes, so the screen would
        // reject primes. From 6 bits every candidate exceeds 23, and since each prime divides
        // PRODUCT, r % p == 0 exactly when p divides the candidate.
        if (bits >= 6) {
            uint32_t r = out.modWord(PRODUCT);
            if (std::any_of(std::begin(PRIMES), std::end(PRIMES), [r](uint32_t p) { return r % p == 0; }))
                continue;
        }
        // The odd 3-bit values with the top bit set are 5 and 7, both prime.
        if (bits == 3 || isProbablePrime(out, certainty, random, cancel))
            return true;
    }
}

bool BigIntCore::PrimeGenerator::largeSearch(BigIntCore& out, uint32_t bits, uint32_t certainty,
                                             Randomizer& random, Surrender* cancel)
{
    BigIntCore base;
    base.setSecure(true);
    drawBase(base, bits, random);
    // Bit b of the window stands for base + 2b + 1; e.g. 1024 bits give 51 words, or 3264 odd
    // candidates.
    const uint32_t windowBits = bits / 20 * 64;
    // Which offsets have a small factor tells about the base: wiped too.
    MontgomeryWords sieve(windowBits / 64);
    BigIntCore candidate;
    candidate.setSecure(true);
    while (true) {
        std::fill(sieve.get(), sieve.get() + windowBits / 64, 0);
        for (uint32_t j = 1; j < SIEVE_BITS - 1; ++j) {
            if (SMALL_SIEVE[j / 64] >> (j % 64) & 1)
                continue;
            uint32_t d = 2 * j + 1;
            // first is the smallest positive offset at which base + first is divisible by d, and
            // an even one moves to the next odd one; e.g. d 3 with base mod 3 = 1 gives 2, then 5,
            // which is bit 2.
            uint32_t first = d - base.modWord(d);
            if (first % 2 == 0)
                first += d;
            for (uint64_t bit = (first - 1) / 2; bit < windowBits; bit += d)
                sieve.get()[bit / 64] |= uint64_t(1) << (bit % 64);
            if (isSet(cancel))
                return false;
        }
        bool redraw = false;
        for (uint32_t bit = 0; bit < windowBits && !redraw; ++bit) {
            if (sieve.get()[bit / 64] >> (bit % 64) & 1)
                continue;
            candidate = base;
            // Candidates are tried in ascending order, so the first prime found is the smallest
            // unsieved one in the window.
            candidate.add(2 * bit + 1);
            if (isProbablePrime(candidate, certainty, random, cancel)) {
                if (candidate.bitLength() == bits) {
                    out = candidate;
                    return true;
                }
                // The base sat so close to 2^bits that the prime came out one
                // bit too long: start over from a fresh base.
                drawBase(base, bits, random);
                redraw = true;
            } else if (isSet(cancel)) {
                return false;
            }
        }
        // A window with no prime ends the search with false; after a redraw the loop sieves the
        // new base instead.
        if (!redraw)
            return false;
    }
}

} // namespace orrin
