#ifndef ORRIN_PRIME_TESTER_H
#define ORRIN_PRIME_TESTER_H

#include "orrin_big_int_core.h"
#include "orrin_randomizer.h"

namespace orrin {

// A probable-prime test. `test` answers false when n is certainly composite
// and true when n is probably prime; random bases come from the source.
class PrimeTester {
public:
    virtual ~PrimeTester();
    virtual bool test(const BigIntCore& n, Randomizer& random) = 0;
};

} // namespace orrin

#endif
