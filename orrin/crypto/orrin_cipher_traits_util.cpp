/*
 * Answers block and key sizes for cipher algorithm ids from one static table. RC5 block size and
 * RC2 key size come from the algorithm parameters instead. Every lookup scans the table linearly.
 * A -1 cell means the id alone does not fix that size, and callers then read parameters, report
 * absence or raise UNSUPPORTED.
 */
#include "orrin_cipher_traits_util.h"

#include "orrin_alg_id_params_rc2_cbc.h"
#include "orrin_alg_id_params_rc5_cbc.h"
#include "orrin_system.h"

namespace orrin {

namespace {

bool isRc5(AlgId::ALG alg)
{
    return alg == AlgId::RC5_CBC || alg == AlgId::RC5_CBC_PAD;
}

} // namespace

// Each row is algorithm, block size in bytes, key size in bits. RC4's block size of 0 counts as
// present. The UNKNOWN row makes that id resolve to zero sizes rather than to no row.
const CipherTraitsUtil::Traits CipherTraitsUtil::TRAITS[TRAITS_SIZE] = {
    {AlgId::DES_ECB, 8, 64},
    {AlgId::DES_CBC, 8, 64},
    {AlgId::DES_OFB, 8, 64},
    {AlgId::DES_CFB, 8, 64},
    {AlgId::DES_EDE3_CBC, 8, 192},
    {AlgId::RC2_CBC, 8, -1},
    {AlgId::RC4, 0, -1},
    {AlgId::RC5_CBC, -1, -1},
    {AlgId::RC5_CBC_PAD, -1, -1},
    {AlgId::AES_ECB_128, 16, 128},
    {AlgId::AES_CBC_128, 16, 128},
    {AlgId::AES_OFB_128, 16, 128},
    {AlgId::AES_CFB_128, 16, 128},
    {AlgId::AES_ECB_192, 16, 192},
    {AlgId::AES_CBC_192, 16, 192},
    {AlgId::AES_OFB_192, 16, 192},
    {AlgId::AES_CFB_192, 16, 192},
    {AlgId::AES_ECB_256, 16, 256},
    {AlgId::AES_CBC_256, 16, 256},
    {AlgId::AES_OFB_256, 16, 256},
    {AlgId::AES_CFB_256, 16, 256},
    {AlgId::PBE_WITH_MD2_AND_DES_CBC, 8, 64},
    {AlgId::PBE_WITH_MD2_AND_RC2_CBC, 8, 64},
    {AlgId::PBE_WITH_MD5_AND_DES_CBC, 8, 64},
    {AlgId::PBE_WITH_MD5_AND_RC2_CBC, 8, 64},
    {AlgId::PBE_WITH_SHA1_AND_DES_CBC, 8, 64},
    {AlgId::PBE_WITH_SHA1_AND_RC2_CBC, 8, 64},
    {AlgId::PBE_WITH_SHA1_AND_128BIT_RC4, -1, 128},
    {AlgId::PBE_WITH_SHA1_AND_40BIT_RC4, -1, 40},
    {AlgId::PBE_WITH_SHA1_AND_3KEY_TRIPLE_DES_CBC, 8, 192},
    {AlgId::PBE_WITH_SHA1_AND_2KEY_TRIPLE_DES_CBC, 8, 192},
    {AlgId::PBE_WITH_SHA1_AND_128BIT_RC2_CBC, 8, 128},
    {AlgId::PBE_WITH_SHA1_AND_40BIT_RC2_CBC, 8, 40},
    {AlgId::UNKNOWN, 0, 0},
};

// Returns the first row whose id matches, or null for an id absent from the table.
const CipherTraitsUtil::Traits* CipherTraitsUtil::findRow(AlgId::ALG alg)
{
    for (const Traits& row : TRAITS) {
        if (row.alg == alg)
            return &row;
    }
    return nullptr;
}

bool CipherTraitsUtil::hasBlockLength(const AlgId& alg)
{
    const Traits* row = findRow(alg.getAlg());
    // True for RC4 and UNKNOWN, which store 0. False for the RC5 rows, which store -1, and for ids
    // with no row.
    return row != nullptr && row->blockBytes != -1;
}

uint32_t CipherTraitsUtil::getBlockLengthInBytes(const AlgId& alg)
{
    const AlgId::ALG number = alg.getAlg();
    // The RC5 block size is the bit count in its parameters divided by 8, e.g. 64 gives 8.
    if (isRc5(number))
        return AlgIdParamsRc5Cbc(alg.getParams()).getBits() / 8;
    const Traits* row = findRow(number);
    if (row == nullptr || row->blockBytes == -1)
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unknown block encryption algorithm: algId = %d.", static_cast<int>(number));
    return static_cast<uint32_t>(row->blockBytes);
}

uint32_t CipherTraitsUtil::getKeyLengthInBits(const AlgId& alg)
{
    const AlgId::ALG number = alg.getAlg();
    // RC2 key size is read from its parameters. Rows holding -1 (RC4, RC5) and ids with no row
    // give 0 rather than raising, and getKeyLengthInBytes turns that 0 into an error.
    if (number == AlgId::RC2_CBC)
        return AlgIdParamsRc2Cbc(alg.getParams()).getBits();
    const Traits* row = findRow(number);
    if (row == nullptr || row->keyBits == -1)
        return 0;
    return static_cast<uint32_t>(row->keyBits);
}

uint32_t CipherTraitsUtil::getKeyLengthInBytesCalmly(const AlgId& alg)
{
    // Rounds up to whole bytes: 40 bits gives (40 + 7) / 8 = 5, and 0 stays 0, so an unknown
    // length passes through without raising.
    return (getKeyLengthInBits(alg) + 7) / 8;
}

uint32_t CipherTraitsUtil::getKeyLengthInBytes(const AlgId& alg)
{
    const uint32_t length = getKeyLengthInBytesCalmly(alg);
    if (length == 0)
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unknown key length: algId = %d.", static_cast<int>(alg.getAlg()));
    return length;
}

} // namespace orrin
