#include "orrin_prime_tester.h"

namespace orrin {

PrimeTester::~PrimeTester() = default;

} // namespace orrin
