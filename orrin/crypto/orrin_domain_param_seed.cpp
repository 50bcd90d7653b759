/*
 * Holds a copy of a LENGTH-byte seed and hashes the seed plus an offset with SHA-1, for the
 * parameter generators' seeded searches.
 */
#include "orrin_domain_param_seed.h"

#include <cstring>

namespace orrin {

DomainParamSeed::DomainParamSeed(const uint8_t* value) noexcept
{
    std::memcpy(seed, value, LENGTH);
}

void DomainParamSeed::hashAt(uint64_t offset, uint8_t* out)
{
    uint8_t sum[LENGTH];
    uint64_t carry = 0;
    // Adds the offset as a big-endian number, carrying upward from the last byte. A carry out of
    // the first byte is dropped, so the sum wraps at 2^(8 * LENGTH).
    for (uint32_t i = LENGTH; i-- > 0;) {
        carry += uint64_t(seed[i]) + (offset & 0xFF);
        offset >>= 8;
        sum[i] = uint8_t(carry);
        carry >>= 8;
    }
    hasher.init();
    hasher.update(sum, LENGTH);
    hasher.finish(out, Sha1Hasher::DIGEST_SIZE);
}

} // namespace orrin
