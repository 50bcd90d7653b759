/*
 * Multiplies pairs of values below an odd modulus m >= 3 and reduces each result mod m. The
 * constructor asks MontgomeryIfma for R^2 mod m, and its answer sets `vector`. When `vector` is
 * set, pair hands both products to the vector path with that value; otherwise each is a full
 * product followed by mod. product is pair with the second side repeating the first.
 */
#include "orrin_modular_products.h"

#include "orrin_montgomery_ifma.h"
#include "orrin_system.h"

namespace orrin {

namespace {

BigIntCore reducedProduct(const BigIntCore& a, const BigIntCore& b, const BigIntCore& m)
{
    BigIntCore product;
    a.multiply(b, product);
    product.setSecure(true);
    BigIntCore reduced = product.mod(m);
    reduced.setSecure(true);
    return reduced;
}

} // namespace

ModularProducts::ModularProducts(const BigIntCore& modulus) : m(modulus), vector(false)
{
    if (m.isNegative() || !m.isOdd() || m.compare(3) < 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    vector = MontgomeryIfma::radixSquared(radixSquared, m);
}

void ModularProducts::checkFactor(const BigIntCore& x) const
{
    if (x.isNegative() || x.compareMagnitude(m) >= 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
}

void ModularProducts::pair(BigIntCore& r1, const BigIntCore& a1, const BigIntCore& b1, BigIntCore& r2,
                           const BigIntCore& a2, const BigIntCore& b2) const
{
    for (const BigIntCore* factor : {&a1, &b1, &a2, &b2})
        checkFactor(*factor);
    if (vector) {
        MontgomeryIfma::productPair(r1, a1, b1, r2, a2, b2, m, radixSquared);
        return;
    }
    BigIntCore first = reducedProduct(a1, b1, m);
    BigIntCore second = reducedProduct(a2, b2, m);
    // Both results are computed before either output is written, so r1 may be the same object as
    // a2 or b2.
    r1.swap(first);
    r2.swap(second);
}

void ModularProducts::product(BigIntCore& r, const BigIntCore& a, const BigIntCore& b) const
{
    // The vector products come in pairs only: the second side repeats the
    // first, and its result is dropped.
    BigIntCore unused;
    pair(r, a, b, unused, a, b);
}

} // namespace orrin
