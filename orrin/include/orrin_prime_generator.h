#ifndef ORRIN_PRIME_GENERATOR_H
#define ORRIN_PRIME_GENERATOR_H

#include "orrin_big_int_core.h"
#include "orrin_prime_tester.h"
#include "orrin_list.h"
#include "orrin_randomizer.h"
#include "orrin_smart_ptr.h"
#include "orrin_surrender.h"

#include <array>
#include <cstdint>

namespace orrin {

// Random probable primes of an exact bit length. Below 95 bits candidates
// are drawn one by one and pretested by the primes 3 to 23; from 95 bits on a
// window of odd numbers above a random base is sieved by the small primes.
// Survivors pass Miller-Rabin (rounds from the certainty below 100 bits, from
// the size above) and, from 100 bits on, the Lucas test. Candidates and the
// result are secure values: their words are wiped when released.
class BigIntCore::PrimeGenerator {
public:
    // Bit i stands for the odd number 2i + 1; a clear bit marks a sieving
    // divisor (every odd prime from 3 to 19183). Bit i is bit i mod 64 of
    // word i / 64.
    static const std::array<uint64_t, 150> SMALL_SIEVE;

    PrimeGenerator() noexcept : safePrime(false) {}

    // Extra tests every candidate must pass first, in order; an empty
    // pointer raises "Null pointer exception." (ErrorCode::ILLEGAL_STATE) when it is reached.
    void addTester(const smart_ptr<PrimeTester>& tester);
    // Asks Miller-Rabin for safe primes ((p - 1) / 2 prime as well).
    void setSafePrime(bool on) noexcept { safePrime = on; }

    // Searches until a probable prime of exactly `bits` bits is found.
    // Fewer than 2 bits raise "BitLength < 2" (ErrorCode::ARGUMENT_REQUIRED).
    static void generatePrime(BigIntCore& out, uint32_t bits, uint32_t certainty, Randomizer& random);

    // One search: true with the prime in `out`, false when the sieve window
    // held no prime or `cancel` (may be null) was surrendered; out is then
    // unspecified. The surrender is polled before every small-search draw,
    // after every sieving divisor and failed candidate, and between tests.
    bool generate(BigIntCore& out, uint32_t bits, uint32_t certainty, Randomizer& random,
                  Surrender* cancel);

    // The decision for one candidate, with the polling points above.
    bool isProbablePrime(const BigIntCore& candidate, uint32_t certainty, Randomizer& random,
                         Surrender* cancel);

private:
    bool smallSearch(BigIntCore& out, uint32_t bits, uint32_t certainty, Randomizer& random,
                     Surrender* cancel);
    bool largeSearch(BigIntCore& out, uint32_t bits, uint32_t certainty, Randomizer& random,
                     Surrender* cancel);

    List<smart_ptr<PrimeTester>> testers;
    bool safePrime;
};

} // namespace orrin

#endif
