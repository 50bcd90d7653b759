#ifndef ORRIN_RSA_BLINDING_H
#define ORRIN_RSA_BLINDING_H

#include "orrin_big_int.h"
#include "orrin_modular_products.h"
#include "orrin_smart_ptr.h"

#include <cstdint>

namespace orrin {

// The blinding values of RSA private-key operations. For a public key (n, e)
// a pair is vi = r^e mod n and vf = r^-1 mod n of a secret random r: the
// private operation raises x * vi instead of x and multiplies the result by
// vf, so that the exponentiations work on a value unrelated to the caller's
// input and their timing tells nothing about it or about the key.
//
// Drawing r costs a modular inverse, a sizeable share of a whole private
// operation. So the pair of each key is kept after use and replaced by its
// square ((r^2)^e, (r^2)^-1: two products), and a fresh r is drawn only every
// USES_PER_DRAW uses. Each kept key also keeps the ModularProducts of its
// modulus, which make those squares and which the private operation uses to
// apply the pair. The pairs live in one process-wide table of the most
// recently used keys, found by (n, e), so that every copy or new decoding of
// one key shares them. The table is guarded by one lock: any number of
// threads may take pairs at once and never get the same pair. r comes from
// the system's cryptographic source (System::getSecureRandomizer).
class RsaBlinding {
public:
    static constexpr uint32_t USES_PER_DRAW = 32;
    static constexpr uint32_t KEYS_KEPT = 8;

    // A pair for (n, e) to be used once, into vi and vf (secure values).
    // False, with vi and vf unchanged, for an n below 3 or when the values
    // drawn have no inverse modulo n, which only a modulus with small
    // factors gives. A missing cryptographic source raises
    // ErrorCode::ILLEGAL_STATE "Null pointer exception.". With `products`,
    // also the key's products modulo n there.
    static bool take(const BigInt& n, const BigInt& e, BigInt& vi, BigInt& vf,
                     smart_ptr<ModularProducts>* products = nullptr);
};

} // namespace orrin

#endif
