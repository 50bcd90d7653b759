#ifndef ORRIN_DOMAIN_PARAM_SEED_H
#define ORRIN_DOMAIN_PARAM_SEED_H

#include "orrin_sha1_hasher.h"

#include <cstdint>

namespace orrin {

// The 160-bit SEED of seeded DSA and X9.42 Diffie-Hellman domain-parameter
// generation. Both procedures hash the seed plus a running offset, the sum
// taken modulo 2^160 on the 20-byte big-endian seed.
class DomainParamSeed {
public:
    static constexpr uint32_t LENGTH = 20;

    // Copies the 20 bytes at `seed`.
    explicit DomainParamSeed(const uint8_t* seed) noexcept;

    const uint8_t* getBytes() const noexcept { return seed; }

    // Writes SHA-1((SEED + offset) mod 2^160) into out (20 bytes).
    void hashAt(uint64_t offset, uint8_t* out);

private:
    uint8_t seed[LENGTH];
    Sha1Hasher hasher;
};

} // namespace orrin

#endif
