#ifndef ORRIN_MODULAR_PRODUCTS_H
#define ORRIN_MODULAR_PRODUCTS_H

#include "orrin_big_int_core.h"

namespace orrin {

// Products modulo one odd modulus that serves many of them (the blinding
// values of an RSA key): with AVX-512 IFMA, two Montgomery products each,
// R^2 mod m made once here instead of a division for every product; without
// it, or for a modulus too large for it, a product and a division.
// Immutable once made: any number of threads may use one at once.
class ModularProducts {
public:
    // For an odd modulus of at least 3; anything else raises
    // ErrorCode::ARGUMENT_REQUIRED.
    explicit ModularProducts(const BigIntCore& m);

    const BigIntCore& modulus() const noexcept { return m; }

    // r1 = a1 * b1 mod m and r2 = a2 * b2 mod m, secure values, for every
    // factor in [0, m) (others raise ErrorCode::ARGUMENT_REQUIRED). A result
    // may be one of the factors.
    void pair(BigIntCore& r1, const BigIntCore& a1, const BigIntCore& b1, BigIntCore& r2, const BigIntCore& a2,
              const BigIntCore& b2) const;
    // r = a * b mod m, the same way.
    void product(BigIntCore& r, const BigIntCore& a, const BigIntCore& b) const;

private:
    void checkFactor(const BigIntCore& x) const;

    BigIntCore m;
    // R^2 mod m for the vector products; empty when they are not used.
    BigIntCore radixSquared;
    bool vector;
};

} // namespace orrin

#endif
