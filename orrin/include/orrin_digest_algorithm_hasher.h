#ifndef ORRIN_DIGEST_ALGORITHM_HASHER_H
#define ORRIN_DIGEST_ALGORITHM_HASHER_H

#include "orrin_alg_id.h"
#include "orrin_hasher.h"
#include "orrin_noncopyable.h"

#include <cstdint>

namespace orrin {

// A Hasher whose digest algorithm is chosen after construction: it forwards
// every call to a hasher that DigestUtil made. Call setAlgorithm first, then
// init, update..., finish per message; setAlgorithm may switch algorithms
// later (the new hasher starts fresh). One thread at a time, no lock.
class DigestAlgorithmHasher : public Hasher, private noncopyable {
public:
    // No algorithm (AlgId::UNKNOWN) and no hasher.
    DigestAlgorithmHasher();
    ~DigestAlgorithmHasher() override;

    using Hasher::finish;
    using Hasher::update;

    // Starts a message; without an algorithm raises ErrorCode::NOT_FOUND
    // "Digest algorithm is not found.".
    void init() override;
    // Null data with a non-zero length raises ErrorCode::ARGUMENT_REQUIRED;
    // without an algorithm ErrorCode::ILLEGAL_STATE "Null pointer
    // exception.".
    void update(const uint8_t* data, uint32_t length) override;
    // The held hasher's finish, its result and errors unchanged; without an
    // algorithm ErrorCode::ILLEGAL_STATE "Null pointer exception.".
    uint32_t finish(uint8_t* buffer, uint32_t length) override;
    // The held hasher's sizes; the same error without an algorithm.
    uint32_t size() const override;
    uint32_t blockSize() const override;

    // Replaces the hasher with a new one of the algorithm. An algorithm that
    // is not a digest raises as DigestUtil::createHasher does and leaves the
    // previous algorithm and hasher in force.
    void setAlgorithm(AlgId::ALG alg);
    // The algorithm set last; AlgId::UNKNOWN before the first.
    AlgId::ALG getAlgorithm() const { return algorithm; }

private:
    AlgId::ALG algorithm;
    HasherPtr hasher;
};

} // namespace orrin

#endif
