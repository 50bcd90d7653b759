#ifndef ORRIN_MONTGOMERY_IFMA_H
#define ORRIN_MONTGOMERY_IFMA_H

#include "orrin_big_int_core.h"

#include <cstdint>

namespace orrin {

// Two modular powers computed side by side with the AVX-512 IFMA
// instructions (52-bit multiply-adds on eight lanes at once), as the two
// halves of an RSA private-key operation need them. Each Montgomery product
// waits on its own lowest limb once per step; running two independent
// products in one loop lets each fill the other's waits.
//
// The numbers are held in 52-bit limbs, eight to a vector, in up to six
// vectors with a lane to spare above the top limb; a modulus of up to
// MAX_BITS bits fits (the halves of RSA keys of up to 4,884 bits). Secret
// exponents are read in fixed windows and the table entries are picked by
// masked loads over the whole table, so that neither the order of the
// products nor the memory touched depends on their bits; short public
// exponents (a result's check) are taken a bit at a time. Every work array
// is wiped before it is freed.
class MontgomeryIfma {
public:
    static constexpr uint32_t MAX_BITS = (6 * 8 - 1) * 52 - 2;

    // True when the processor (and the system, which must save the vector
    // registers) offers AVX-512 IFMA.
    static bool available() noexcept;

    // r1 = x1^e1 mod m1 and r2 = x2^e2 mod m2 (secure values when
    // `secure`). False, with nothing computed, when the instructions are
    // missing, a modulus is even, below 3 or above MAX_BITS bits, the two
    // moduli need different numbers of limbs, or a base or an exponent is
    // negative; the caller then takes the general way.
    static bool modExpPair(BigIntCore& r1, const BigIntCore& x1, const BigIntCore& e1, const BigIntCore& m1,
                           BigIntCore& r2, const BigIntCore& x2, const BigIntCore& e2, const BigIntCore& m2,
                           bool secure);

    // R^2 mod m, for productPair with m; false, with out unchanged, when
    // the instructions are missing or m does not fit (as for modExpPair).
    static bool radixSquared(BigIntCore& out, const BigIntCore& m);
    // r1 = a1 * b1 mod m and r2 = a2 * b2 mod m (secure values), for a
    // modulus radixSquared accepted, with its result, and every factor in
    // [0, m).
    static void productPair(BigIntCore& r1, const BigIntCore& a1, const BigIntCore& b1, BigIntCore& r2,
                            const BigIntCore& a2, const BigIntCore& b2, const BigIntCore& m,
                            const BigIntCore& radixSquared);
};

} // namespace orrin

#endif
