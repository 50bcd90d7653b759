/*
 * Maps an algorithm identifier to the digest or encryption algorithm it applies. For example,
 * PBE_WITH_SHA1_AND_DES_CBC maps to SHA1 and to DES_CBC, and SHA1_WITH_RSA maps to SHA1 and to
 * RSA. Each map is an array of pairs closed by an UNKNOWN row that maps to UNKNOWN. lookUp scans
 * until a match or that row, so an algorithm absent from a map yields UNKNOWN. The Calmly variants
 * return that UNKNOWN, while the others raise NOT_FOUND on it.
 */
#include "orrin_alg_id_util.h"

#include "orrin_error_codes.h"
#include "orrin_system.h"

namespace orrin {

// Plain digests map to themselves, and every other row names the digest its algorithm uses. The
// last row must stay UNKNOWN because lookUp stops only there or on a match. A row added beyond the
// declared 32 will not compile, so the size has to grow with the table.
const AlgIdUtil::Pair AlgIdUtil::DIGEST_MAP[32] = {
    {AlgId::MD2, AlgId::MD2},
    {AlgId::MD4, AlgId::MD4},
    {AlgId::MD5, AlgId::MD5},
    {AlgId::SHA1, AlgId::SHA1},
    {AlgId::SHA2_224, AlgId::SHA2_224},
    {AlgId::SHA2_256, AlgId::SHA2_256},
    {AlgId::SHA2_384, AlgId::SHA2_384},
    {AlgId::SHA2_512, AlgId::SHA2_512},
    {AlgId::HMAC_WITH_SHA1, AlgId::SHA1},
    {AlgId::HMAC_WITH_SHA1_2, AlgId::SHA1},
    {AlgId::PBE_WITH_MD2_AND_DES_CBC, AlgId::MD2},
    {AlgId::PBE_WITH_MD2_AND_RC2_CBC, AlgId::MD2},
    {AlgId::PBE_WITH_MD5_AND_DES_CBC, AlgId::MD5},
    {AlgId::PBE_WITH_MD5_AND_RC2_CBC, AlgId::MD5},
    {AlgId::PBE_WITH_SHA1_AND_DES_CBC, AlgId::SHA1},
    {AlgId::PBE_WITH_SHA1_AND_RC2_CBC, AlgId::SHA1},
    {AlgId::PBE_WITH_SHA1_AND_128BIT_RC4, AlgId::SHA1},
    {AlgId::PBE_WITH_SHA1_AND_40BIT_RC4, AlgId::SHA1},
    {AlgId::PBE_WITH_SHA1_AND_3KEY_TRIPLE_DES_CBC, AlgId::SHA1},
    {AlgId::PBE_WITH_SHA1_AND_2KEY_TRIPLE_DES_CBC, AlgId::SHA1},
    {AlgId::PBE_WITH_SHA1_AND_128BIT_RC2_CBC, AlgId::SHA1},
    {AlgId::PBE_WITH_SHA1_AND_40BIT_RC2_CBC, AlgId::SHA1},
    {AlgId::MD2_WITH_RSA, AlgId::MD2},
    {AlgId::MD5_WITH_RSA, AlgId::MD5},
    {AlgId::SHA1_WITH_RSA, AlgId::SHA1},
    {AlgId::SHA2_224_WITH_RSA, AlgId::SHA2_224},
    {AlgId::SHA2_256_WITH_RSA, AlgId::SHA2_256},
    {AlgId::SHA2_384_WITH_RSA, AlgId::SHA2_384},
    {AlgId::SHA2_512_WITH_RSA, AlgId::SHA2_512},
    {AlgId::OIW_SHA1_WITH_RSA, AlgId::SHA1},
    {AlgId::DSA_WITH_SHA1, AlgId::SHA1},
    {AlgId::UNKNOWN, AlgId::UNKNOWN},
};

// Ciphers map to themselves, and PBE schemes map to the cipher they use; both triple-DES PBE rows
// give DES_EDE3_CBC. RSA, the RSA signature schemes and MD5_SHA1 all give RSA. As in the digest
// map, the closing UNKNOWN row ends every search.
const AlgIdUtil::Pair AlgIdUtil::ENCRYPTION_MAP[44] = {
    {AlgId::DES_ECB, AlgId::DES_ECB},
    {AlgId::DES_CBC, AlgId::DES_CBC},
    {AlgId::DES_OFB, AlgId::DES_OFB},
    {AlgId::DES_CFB, AlgId::DES_CFB},
    {AlgId::DES_EDE3_CBC, AlgId::DES_EDE3_CBC},
    {AlgId::RC2_CBC, AlgId::RC2_CBC},
    {AlgId::RC4, AlgId::RC4},
    {AlgId::RC5_CBC, AlgId::RC5_CBC},
    {AlgId::RC5_CBC_PAD, AlgId::RC5_CBC_PAD},
    {AlgId::AES_ECB_128, AlgId::AES_ECB_128},
    {AlgId::AES_CBC_128, AlgId::AES_CBC_128},
    {AlgId::AES_OFB_128, AlgId::AES_OFB_128},
    {AlgId::AES_CFB_128, AlgId::AES_CFB_128},
    {AlgId::AES_ECB_192, AlgId::AES_ECB_192},
    {AlgId::AES_CBC_192, AlgId::AES_CBC_192},
    {AlgId::AES_OFB_192, AlgId::AES_OFB_192},
    {AlgId::AES_CFB_192, AlgId::AES_CFB_192},
    {AlgId::AES_ECB_256, AlgId::AES_ECB_256},
    {AlgId::AES_CBC_256, AlgId::AES_CBC_256},
    {AlgId::AES_OFB_256, AlgId::AES_OFB_256},
    {AlgId::AES_CFB_256, AlgId::AES_CFB_256},
    {AlgId::PBE_WITH_MD2_AND_DES_CBC, AlgId::DES_CBC},
    {AlgId::PBE_WITH_MD5_AND_DES_CBC, AlgId::DES_CBC},
    {AlgId::PBE_WITH_SHA1_AND_DES_CBC, AlgId::DES_CBC},
    {AlgId::PBE_WITH_MD2_AND_RC2_CBC, AlgId::RC2_CBC},
    {AlgId::PBE_WITH_MD5_AND_RC2_CBC, AlgId::RC2_CBC},
    {AlgId::PBE_WITH_SHA1_AND_RC2_CBC, AlgId::RC2_CBC},
    {AlgId::PBE_WITH_SHA1_AND_128BIT_RC4, AlgId::RC4},
    {AlgId::PBE_WITH_SHA1_AND_40BIT_RC4, AlgId::RC4},
    {AlgId::PBE_WITH_SHA1_AND_3KEY_TRIPLE_DES_CBC, AlgId::DES_EDE3_CBC},
    {AlgId::PBE_WITH_SHA1_AND_2KEY_TRIPLE_DES_CBC, AlgId::DES_EDE3_CBC},
    {AlgId::PBE_WITH_SHA1_AND_128BIT_RC2_CBC, AlgId::RC2_CBC},
    {AlgId::PBE_WITH_SHA1_AND_40BIT_RC2_CBC, AlgId::RC2_CBC},
    {AlgId::RSA, AlgId::RSA},
    {AlgId::MD2_WITH_RSA, AlgId::RSA},
    {AlgId::MD5_WITH_RSA, AlgId::RSA},
    {AlgId::SHA1_WITH_RSA, AlgId::RSA},
    {AlgId::SHA2_224_WITH_RSA, AlgId::RSA},
    {AlgId::SHA2_256_WITH_RSA, AlgId::RSA},
    {AlgId::SHA2_384_WITH_RSA, AlgId::RSA},
    {AlgId::SHA2_512_WITH_RSA, AlgId::RSA},
    {AlgId::OIW_SHA1_WITH_RSA, AlgId::RSA},
    {AlgId::MD5_SHA1, AlgId::RSA},
    {AlgId::UNKNOWN, AlgId::UNKNOWN},
};

// Starts at table + 1 because both callers test row 0 themselves. The loop has no bound and relies
// on the closing UNKNOWN row, which any table passed here must have. Example: lookUp(DIGEST_MAP,
// HMAC_WITH_SHA1) stops at the ninth row and returns SHA1, while RSA, absent from that map, runs
// to the last row and returns UNKNOWN.
AlgId::ALG AlgIdUtil::lookUp(const Pair* table, AlgId::ALG alg) noexcept
{
    for (const Pair* pair = table + 1;; ++pair)
        if (pair->alg == alg || pair->alg == AlgId::UNKNOWN)
            return pair->applied;
}

AlgId::ALG AlgIdUtil::getAppliedDigestAlgorithmCalmly(AlgId::ALG alg) noexcept
{
    // Row 0 is compared here so that lookUp can begin at row 1; the result is the same as a full
    // scan.
    return alg == DIGEST_MAP[0].alg ? DIGEST_MAP[0].applied : lookUp(DIGEST_MAP, alg);
}

AlgId::ALG AlgIdUtil::getAppliedDigestAlgorithm(AlgId::ALG alg)
{
    const AlgId::ALG applied = getAppliedDigestAlgorithmCalmly(alg);
    // UNKNOWN doubles as "not found", so asking for UNKNOWN itself also raises.
    if (applied == AlgId::UNKNOWN)
        ORRIN_RAISEF(ErrorCode::NOT_FOUND, "Applied digest algotihm is not found: specified algorithm = %s(%d).",
                     AlgId::getAlgName(alg), static_cast<int>(alg));
    return applied;
}

AlgId::ALG AlgIdUtil::getAppliedEncryptionAlgorithmCalmly(AlgId::ALG alg) noexcept
{
    return alg == ENCRYPTION_MAP[0].alg ? ENCRYPTION_MAP[0].applied : lookUp(ENCRYPTION_MAP, alg);
}

AlgId::ALG AlgIdUtil::getAppliedEncryptionAlgorithm(AlgId::ALG alg)
{
    const AlgId::ALG applied = getAppliedEncryptionAlgorithmCalmly(alg);
    // Same rule as for digests: an algorithm with no row, or UNKNOWN itself, raises NOT_FOUND.
    if (applied == AlgId::UNKNOWN)
        ORRIN_RAISEF(ErrorCode::NOT_FOUND, "Applied encryption algotihm is not found: specified algorithm = %s(%d).",
                     AlgId::getAlgName(alg), static_cast<int>(alg));
    return applied;
}

} // namespace orrin
