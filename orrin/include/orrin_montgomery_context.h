#ifndef ORRIN_MONTGOMERY_CONTEXT_H
#define ORRIN_MONTGOMERY_CONTEXT_H

#include "orrin_big_int_core.h"
#include "orrin_montgomery_words.h"

#include <cstdint>

namespace orrin {

// Montgomery arithmetic modulo an odd m > 1, on little-endian 64-bit limbs
// with 128-bit products: R = 2^(64 * limbs). Residues are arrays of
// `getLimbs()` limbs from 0 to m - 1. Every work array is wiped before it is
// freed, since the residues are usually key material. One context belongs to
// one thread (it owns its product buffer).
class MontgomeryContext {
public:
    explicit MontgomeryContext(const BigIntCore& modulus);
    ~MontgomeryContext();
    MontgomeryContext(const MontgomeryContext&) = delete;
    MontgomeryContext& operator=(const MontgomeryContext&) = delete;

    uint32_t getLimbs() const noexcept { return limbs; }

    // x * R mod m for x from 0 to m - 1 (a shift and one division).
    void toMontgomery(uint64_t* out, const BigIntCore& x) const;
    // out = x / R mod m, a normal value marked secure when `secure` is.
    void fromMontgomery(BigIntCore& out, const uint64_t* x, bool secure) const;

    // Montgomery product and square; out may be an operand.
    void multiply(uint64_t* out, const uint64_t* a, const uint64_t* b) const;
    void square(uint64_t* out, const uint64_t* a) const;
    // Plain modular sum, difference and halving (x / 2 mod m).
    void add(uint64_t* out, const uint64_t* a, const uint64_t* b) const;
    void subtract(uint64_t* out, const uint64_t* a, const uint64_t* b) const;
    void halve(uint64_t* out, const uint64_t* a) const;
    bool isZero(const uint64_t* a) const noexcept;

private:
    void reduce(uint64_t* out) const;

    BigIntCore modulusValue;
    uint32_t limbs;
    uint64_t inverse;
    uint64_t* modulus;
    uint64_t* product;
};

} // namespace orrin

#endif
