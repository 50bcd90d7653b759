#ifndef ORRIN_PRIME_GENERATOR_H
#define ORRIN_PRIME_GENERATOR_H

#include "orrin_big_int_core.h"
#include "orrin_prime_tester.h"
#include "orrin_random_source.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace orrin {

// Random probable primes of an exact bit length. Below 95 bits candidates
// are drawn one by one and pretested by the primes 3 to 23; from 95 bits on a
// window of odd numbers above a random base is sieved by the small primes.
// Survivors pass Miller-Rabin (rounds from the certainty below 100 bits, from
// the size above) and, from 100 bits on, the Lucas test. Candidates and the
// result are secure values: their words are wiped when released.
class BigIntCore::PrimeGenerator {
public:
    // A cancellation flag another thread may set; polled between candidates,
    // sieving divisors and tests.
    struct Cancellation {
        const void* context;
        bool (*isSet)(const void* context);

        bool test() const { return isSet(context); }
    };

    // Bit i stands for the odd number 2i + 1; a clear bit marks a sieving
    // divisor (every odd prime from 3 to 19183). Bit i is bit i mod 64 of
    // word i / 64.
    static const std::array<uint64_t, 150> SMALL_SIEVE;

    PrimeGenerator() noexcept : safePrime(false) {}

    // Extra tests every candidate must pass first, in order; an empty
    // pointer raises "Null pointer exception." (0xAA025) when it is reached.
    void addTester(std::shared_ptr<PrimeTester> tester);
    // Asks Miller-Rabin for safe primes ((p - 1) / 2 prime as well).
    void setSafePrime(bool on) noexcept { safePrime = on; }

    // Searches until a probable prime of exactly `bits` bits is found.
    // Fewer than 2 bits raise "BitLength < 2" (0xAA022).
    static void generatePrime(BigIntCore& out, uint32_t bits, uint32_t certainty, const RandomSource& random);

    // One search: true with the prime in `out`, false when the sieve window
    // held no prime or the search was cancelled (out is then unspecified).
    bool generate(BigIntCore& out, uint32_t bits, uint32_t certainty, const RandomSource& random,
                  const Cancellation* cancel);

    // The decision for one candidate, with the polling points above.
    bool isProbablePrime(const BigIntCore& candidate, uint32_t certainty, const RandomSource& random,
                         const Cancellation* cancel);

private:
    bool smallSearch(BigIntCore& out, uint32_t bits, uint32_t certainty, const RandomSource& random,
                     const Cancellation* cancel);
    bool largeSearch(BigIntCore& out, uint32_t bits, uint32_t certainty, const RandomSource& random,
                     const Cancellation* cancel);

    std::vector<std::shared_ptr<PrimeTester>> testers;
    bool safePrime;
};

} // namespace orrin

#endif
