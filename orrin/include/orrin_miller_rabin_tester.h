#ifndef ORRIN_MILLER_RABIN_TESTER_H
#define ORRIN_MILLER_RABIN_TESTER_H

#include "orrin_prime_tester.h"

#include <cstdint>

namespace orrin {

// Miller-Rabin with a set number of rounds (50 at first), each with a random
// base from 2 to n - 2. Values below 2, and even values other than 2, are
// composite and 2 and 3 prime without any round; 0 rounds pass every other
// value. With the safe-prime flag, n passes only when (n - 1) / 2 is prime
// as well, each round testing both.
class MillerRabinTester : public PrimeTester {
public:
    MillerRabinTester() noexcept : rounds(50), safePrime(false) {}
    ~MillerRabinTester() override;
    bool test(const BigIntCore& n, Randomizer& random) override;
    virtual void setRounds(uint32_t count) { rounds = count; }
    virtual void setSafePrime(bool on) { safePrime = on; }

private:
    uint32_t rounds;
    bool safePrime;
};

} // namespace orrin

#endif
