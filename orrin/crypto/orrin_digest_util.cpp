/*
 * Maps digest algorithm ids to their output length in bytes and to new hasher instances for MD2,
 * MD5, SHA-1 and four SHA-2 sizes. Any other id raises UNSUPPORTED with the algorithm's name and
 * number.
 */
#include "orrin_digest_util.h"

#include "orrin_md2_hasher.h"
#include "orrin_md5_hasher.h"
#include "orrin_sha1_hasher.h"
#include "orrin_sha2_hasher.h"
#include "orrin_system.h"

namespace orrin {

namespace {

struct DigestRow {
    AlgId::ALG alg;
    uint32_t length;
};

// Searched in this order.
const DigestRow DIGEST_LENGTHS[] = {
    {AlgId::MD2, 16},      {AlgId::MD5, 16},      {AlgId::SHA1, 20},     {AlgId::SHA2_224, 28},
    {AlgId::SHA2_256, 32}, {AlgId::SHA2_384, 48}, {AlgId::SHA2_512, 64},
};

} // namespace

uint32_t DigestUtil::getDigestLength(AlgId::ALG alg)
{
    // The length table and the hasher switch cover the same seven ids, so an id accepted by one is
    // accepted by the other.
    for (const DigestRow& row : DIGEST_LENGTHS) {
        if (row.alg == alg)
            return row.length;
    }
    ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unknown digest length: algId = %s(%d).", AlgId::getAlgName(alg),
                 static_cast<int>(alg));
}

HasherPtr DigestUtil::createHasher(AlgId::ALG alg)
{
    switch (alg) {
    case AlgId::MD2:
        return smart_ptr<Md2Hasher>::create();
    case AlgId::MD5:
        return smart_ptr<Md5Hasher>::create();
    case AlgId::SHA1:
        return smart_ptr<Sha1Hasher>::create();
    case AlgId::SHA2_224:
        // Sha2Hasher takes the digest size in bits, so one class serves all four SHA-2 ids.
        return smart_ptr<Sha2Hasher>::create(224u);
    case AlgId::SHA2_256:
        return smart_ptr<Sha2Hasher>::create(256u);
    case AlgId::SHA2_384:
        return smart_ptr<Sha2Hasher>::create(384u);
    case AlgId::SHA2_512:
        return smart_ptr<Sha2Hasher>::create(512u);
    default:
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Invalid digest algorithm: AlgId::ALG = %s(%d).", AlgId::getAlgName(alg),
                     static_cast<int>(alg));
    }
}

} // namespace orrin
