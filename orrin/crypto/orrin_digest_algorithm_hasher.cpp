/*
 * Delegates hashing to a hasher chosen at run time by setAlgorithm, which must be called before
 * the other operations. Until then the algorithm is UNKNOWN and no hasher is held.
 */
#include "orrin_digest_algorithm_hasher.h"

#include "orrin_digest_util.h"
#include "orrin_system.h"

namespace orrin {

DigestAlgorithmHasher::DigestAlgorithmHasher() : algorithm(AlgId::UNKNOWN) {}

DigestAlgorithmHasher::~DigestAlgorithmHasher() = default;

void DigestAlgorithmHasher::init()
{
    if (hasher.isNull())
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "Digest algorithm is not found.");
    hasher->init();
}

void DigestAlgorithmHasher::update(const uint8_t* data, uint32_t length)
{
    if (data == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // The smart pointer raises "Null pointer exception." when no algorithm is set.
    hasher->update(data, length);
}

uint32_t DigestAlgorithmHasher::finish(uint8_t* buffer, uint32_t length)
{
    return hasher->finish(buffer, length);
}

uint32_t DigestAlgorithmHasher::size() const
{
    return hasher->size();
}

uint32_t DigestAlgorithmHasher::blockSize() const
{
    return hasher->blockSize();
}

void DigestAlgorithmHasher::setAlgorithm(AlgId::ALG alg)
{
    // If DigestUtil raises for an unsupported id, nothing is assigned, so the held hasher and the
    // recorded algorithm both keep their previous values.
    hasher = DigestUtil::createHasher(alg);
    algorithm = alg;
}

} // namespace orrin
