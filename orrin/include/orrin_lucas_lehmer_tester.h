#ifndef ORRIN_LUCAS_LEHMER_TESTER_H
#define ORRIN_LUCAS_LEHMER_TESTER_H

#include "orrin_prime_tester.h"

namespace orrin {

// The Lucas probable-prime test with Selfridge's parameters: D is the first
// of 5, -7, 9, -11, ... with Jacobi symbol (D/n) = -1, P = 1, Q = (1 - D) / 4,
// and n passes when U(n + 1) is 0 modulo n. A perfect square, for which no
// such D exists, fails at once, as do values below 2 and even values other
// than 2. The random source is not used.
class LucasLehmerTester : public PrimeTester {
public:
    ~LucasLehmerTester() override;
    bool test(const BigIntCore& n, Randomizer& random) override;
};

} // namespace orrin

#endif
