/*
 * Maps algorithm identifiers between a fixed table of OID content octets, dotted strings, short
 * names and AlgId::ALG values, and holds one AlgorithmIdentifier: an OID plus optional encoded
 * parameters. A known OID is a view into the static table, while an unknown OID is copied into
 * ownOid with oid viewing that copy, so repointOid has to run after every copy or assignment.
 * fromBer fills the object from a SEQUENCE read through Asn1Parser and sets or clears FLAG_PARAMS
 * depending on whether a parameters element follows the OID. toDer writes the object back through
 * DerEncoder.
 */
#include "orrin_alg_id.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"
#include "orrin_error_codes.h"
#include "orrin_exception.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

namespace {

// OID content octets (X.690) of every row of the table.
const uint8_t OID_MD2[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x02, 0x02};
const uint8_t OID_MD4[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x02, 0x04};
const uint8_t OID_MD5[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x02, 0x05};
const uint8_t OID_SHA1[] = {0x2B, 0x0E, 0x03, 0x02, 0x1A};
const uint8_t OID_SHA2_224[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x04};
const uint8_t OID_SHA2_256[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01};
const uint8_t OID_SHA2_384[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x02};
const uint8_t OID_SHA2_512[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x03};
const uint8_t OID_HMAC_WITH_SHA1[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x02, 0x07};
// This is a second OID for HMAC with SHA-1. Its row shares its name with the first one, so a
// lookup by name never returns this row.
const uint8_t OID_HMAC_WITH_SHA1_2[] = {0x2B, 0x06, 0x01, 0x05, 0x05, 0x08, 0x01, 0x02};
const uint8_t OID_DES_ECB[] = {0x2B, 0x0E, 0x03, 0x02, 0x06};
const uint8_t OID_DES_CBC[] = {0x2B, 0x0E, 0x03, 0x02, 0x07};
const uint8_t OID_DES_OFB[] = {0x2B, 0x0E, 0x03, 0x02, 0x08};
const uint8_t OID_DES_CFB[] = {0x2B, 0x0E, 0x03, 0x02, 0x09};
const uint8_t OID_DES_EDE3_CBC[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x03, 0x07};
const uint8_t OID_RC2_CBC[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x03, 0x02};
const uint8_t OID_RC4[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x03, 0x04};
const uint8_t OID_RC5_CBC[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x03, 0x08};
const uint8_t OID_RC5_CBC_PAD[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x03, 0x09};
const uint8_t OID_AES_ECB_128[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01, 0x01};
const uint8_t OID_AES_CBC_128[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01, 0x02};
const uint8_t OID_AES_OFB_128[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01, 0x03};
const uint8_t OID_AES_CFB_128[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01, 0x04};
const uint8_t OID_AES_ECB_192[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01, 0x15};
const uint8_t OID_AES_CBC_192[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01, 0x16};
const uint8_t OID_AES_OFB_192[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01, 0x17};
const uint8_t OID_AES_CFB_192[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01, 0x18};
const uint8_t OID_AES_ECB_256[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01, 0x29};
const uint8_t OID_AES_CBC_256[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01, 0x2A};
const uint8_t OID_AES_OFB_256[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01, 0x2B};
const uint8_t OID_AES_CFB_256[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01, 0x2C};
const uint8_t OID_PBE_WITH_MD2_AND_DES_CBC[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x05, 0x01};
const uint8_t OID_PBE_WITH_MD2_AND_RC2_CBC[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x05, 0x04};
const uint8_t OID_PBE_WITH_MD5_AND_DES_CBC[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x05, 0x03};
const uint8_t OID_PBE_WITH_MD5_AND_RC2_CBC[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x05, 0x06};
const uint8_t OID_PBE_WITH_SHA1_AND_DES_CBC[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x05, 0x0A};
const uint8_t OID_PBE_WITH_SHA1_AND_RC2_CBC[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x05, 0x0B};
const uint8_t OID_PBES2[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x05, 0x0D};
const uint8_t OID_PBKDF2[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x05, 0x0C};
const uint8_t OID_PWRI_KEK[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x10, 0x03, 0x09};
const uint8_t OID_PBE_WITH_SHA1_AND_128BIT_RC4[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x0C, 0x01, 0x01};
const uint8_t OID_PBE_WITH_SHA1_AND_40BIT_RC4[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x0C, 0x01, 0x02};
const uint8_t OID_PBE_WITH_SHA1_AND_3KEY_TRIPLE_DES_CBC[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x0C, 0x01, 0x03};
const uint8_t OID_PBE_WITH_SHA1_AND_2KEY_TRIPLE_DES_CBC[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x0C, 0x01, 0x04};
const uint8_t OID_PBE_WITH_SHA1_AND_128BIT_RC2_CBC[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x0C, 0x01, 0x05};
const uint8_t OID_PBE_WITH_SHA1_AND_40BIT_RC2_CBC[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x0C, 0x01, 0x06};
const uint8_t OID_RSA[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01};
const uint8_t OID_DSA[] = {0x2A, 0x86, 0x48, 0xCE, 0x38, 0x04, 0x01};
const uint8_t OID_DH_PUBLIC_NUMBER[] = {0x2A, 0x86, 0x48, 0xCE, 0x3E, 0x02, 0x01};
const uint8_t OID_DH_KEY_AGREEMENT[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x03, 0x01};
const uint8_t OID_MD2_WITH_RSA[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x02};
const uint8_t OID_MD5_WITH_RSA[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x04};
const uint8_t OID_SHA1_WITH_RSA[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x05};
const uint8_t OID_SHA2_224_WITH_RSA[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0E};
const uint8_t OID_SHA2_256_WITH_RSA[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0B};
const uint8_t OID_SHA2_384_WITH_RSA[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0C};
const uint8_t OID_SHA2_512_WITH_RSA[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0D};
const uint8_t OID_OIW_SHA1_WITH_RSA[] = {0x2B, 0x0E, 0x03, 0x02, 0x1D};
const uint8_t OID_DSA_WITH_SHA1[] = {0x2A, 0x86, 0x48, 0xCE, 0x38, 0x04, 0x03};
const uint8_t OID_DH_POP[] = {0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x06, 0x04};
const uint8_t OID_PASSWORD_BASED_MAC[] = {0x2A, 0x86, 0x48, 0x86, 0xF6, 0x7D, 0x07, 0x42, 0x0D};
const uint8_t OID_JAVA_KEY_PROTECTION[] = {0x2B, 0x06, 0x01, 0x04, 0x01, 0x2A, 0x02, 0x11, 0x01, 0x01};

// This is an encoded ASN.1 NULL: a tag and a zero length. The one-argument constructor stores it,
// and absentOrNull treats it the same as having no parameters.
const uint8_t NULL_PARAMS[] = {0x05, 0x00};

// Two ranges are equal only when their lengths and bytes match. Two empty ranges count as equal
// without memcmp being called, so a null data pointer with length 0 never reaches it.
bool sameOctets(const cbytes& a, const cbytes& b) noexcept
{
    return a.length == b.length && (a.length == 0 || std::memcmp(a.data, b.data, a.length) == 0);
}

// toAlgId and equals treat absent and NULL parameters as the same thing. Any other encoding, even
// a two-byte empty SEQUENCE, does not count as absent.
bool absentOrNull(const Bytes& params) noexcept
{
    return params.isEmpty() || params.equals(NULL_PARAMS, sizeof NULL_PARAMS);
}

} // namespace

// Every lookup scans this table from front to back and returns the first matching row, so row
// order decides ties. For example, findByName("hmac-with-sha1") yields the HMAC_WITH_SHA1 row and
// never the HMAC_WITH_SHA1_2 row. Each oid pointer refers to a static array, so a view into a row
// stays valid for the whole run.
const AlgId::MapEntry AlgId::ALG_MAP[AlgId::ALG_MAP_SIZE] = {
    {OID_MD2, sizeof OID_MD2, "1.2.840.113549.2.2", "md2", AlgId::MD2},
    {OID_MD4, sizeof OID_MD4, "1.2.840.113549.2.4", "md4", AlgId::MD4},
    {OID_MD5, sizeof OID_MD5, "1.2.840.113549.2.5", "md5", AlgId::MD5},
    {OID_SHA1, sizeof OID_SHA1, "1.3.14.3.2.26", "sha1", AlgId::SHA1},
    {OID_SHA2_224, sizeof OID_SHA2_224, "2.16.840.1.101.3.4.2.4", "sha2-224", AlgId::SHA2_224},
    {OID_SHA2_256, sizeof OID_SHA2_256, "2.16.840.1.101.3.4.2.1", "sha2-256", AlgId::SHA2_256},
    {OID_SHA2_384, sizeof OID_SHA2_384, "2.16.840.1.101.3.4.2.2", "sha2-384", AlgId::SHA2_384},
    {OID_SHA2_512, sizeof OID_SHA2_512, "2.16.840.1.101.3.4.2.3", "sha2-512", AlgId::SHA2_512},
    {OID_HMAC_WITH_SHA1, sizeof OID_HMAC_WITH_SHA1, "1.2.840.113549.2.7", "hmac-with-sha1", AlgId::HMAC_WITH_SHA1},
    {OID_HMAC_WITH_SHA1_2, sizeof OID_HMAC_WITH_SHA1_2, "1.3.6.1.5.5.8.1.2", "hmac-with-sha1", AlgId::HMAC_WITH_SHA1_2},
    {OID_DES_ECB, sizeof OID_DES_ECB, "1.3.14.3.2.6", "des-ecb", AlgId::DES_ECB},
    {OID_DES_CBC, sizeof OID_DES_CBC, "1.3.14.3.2.7", "des-cbc", AlgId::DES_CBC},
    {OID_DES_OFB, sizeof OID_DES_OFB, "1.3.14.3.2.8", "des-ofb", AlgId::DES_OFB},
    {OID_DES_CFB, sizeof OID_DES_CFB, "1.3.14.3.2.9", "des-cfb", AlgId::DES_CFB},
    {OID_DES_EDE3_CBC, sizeof OID_DES_EDE3_CBC, "1.2.840.113549.3.7", "des-ede3-cbc", AlgId::DES_EDE3_CBC},
    {OID_RC2_CBC, sizeof OID_RC2_CBC, "1.2.840.113549.3.2", "rc2-cbc", AlgId::RC2_CBC},
    {OID_RC4, sizeof OID_RC4, "1.2.840.113549.3.4", "rc4", AlgId::RC4},
    {OID_RC5_CBC, sizeof OID_RC5_CBC, "1.2.840.113549.3.8", "rc5-cbc", AlgId::RC5_CBC},
    {OID_RC5_CBC_PAD, sizeof OID_RC5_CBC_PAD, "1.2.840.113549.3.9", "rc5-cbc-pad", AlgId::RC5_CBC_PAD},
    {OID_AES_ECB_128, sizeof OID_AES_ECB_128, "2.16.840.1.101.3.4.1.1", "aes-ecb-128", AlgId::AES_ECB_128},
    {OID_AES_CBC_128, sizeof OID_AES_CBC_128, "2.16.840.1.101.3.4.1.2", "aes-cbc-128", AlgId::AES_CBC_128},
    {OID_AES_OFB_128, sizeof OID_AES_OFB_128, "2.16.840.1.101.3.4.1.3", "aes-ofb-128", AlgId::AES_OFB_128},
    {OID_AES_CFB_128, sizeof OID_AES_CFB_128, "2.16.840.1.101.3.4.1.4", "aes-cfb-128", AlgId::AES_CFB_128},
    {OID_AES_ECB_192, sizeof OID_AES_ECB_192, "2.16.840.1.101.3.4.1.21", "aes-ecb-192", AlgId::AES_ECB_192},
    {OID_AES_CBC_192, sizeof OID_AES_CBC_192, "2.16.840.1.101.3.4.1.22", "aes-cbc-192", AlgId::AES_CBC_192},
    {OID_AES_OFB_192, sizeof OID_AES_OFB_192, "2.16.840.1.101.3.4.1.23", "aes-ofb-192", AlgId::AES_OFB_192},
    {OID_AES_CFB_192, sizeof OID_AES_CFB_192, "2.16.840.1.101.3.4.1.24", "aes-cfb-192", AlgId::AES_CFB_192},
    {OID_AES_ECB_256, sizeof OID_AES_ECB_256, "2.16.840.1.101.3.4.1.41", "aes-ecb-256", AlgId::AES_ECB_256},
    {OID_AES_CBC_256, sizeof OID_AES_CBC_256, "2.16.840.1.101.3.4.1.42", "aes-cbc-256", AlgId::AES_CBC_256},
    {OID_AES_OFB_256, sizeof OID_AES_OFB_256, "2.16.840.1.101.3.4.1.43", "aes-ofb-256", AlgId::AES_OFB_256},
    {OID_AES_CFB_256, sizeof OID_AES_CFB_256, "2.16.840.1.101.3.4.1.44", "aes-cfb-256", AlgId::AES_CFB_256},
    {OID_PBE_WITH_MD2_AND_DES_CBC, sizeof OID_PBE_WITH_MD2_AND_DES_CBC, "1.2.840.113549.1.5.1", "pbe-with-md2-and-des-cbc", AlgId::PBE_WITH_MD2_AND_DES_CBC},
    {OID_PBE_WITH_MD2_AND_RC2_CBC, sizeof OID_PBE_WITH_MD2_AND_RC2_CBC, "1.2.840.113549.1.5.4", "pbe-with-md2-and-rc2-cbc", AlgId::PBE_WITH_MD2_AND_RC2_CBC},
    {OID_PBE_WITH_MD5_AND_DES_CBC, sizeof OID_PBE_WITH_MD5_AND_DES_CBC, "1.2.840.113549.1.5.3", "pbe-with-md5-and-des-cbc", AlgId::PBE_WITH_MD5_AND_DES_CBC},
    {OID_PBE_WITH_MD5_AND_RC2_CBC, sizeof OID_PBE_WITH_MD5_AND_RC2_CBC, "1.2.840.113549.1.5.6", "pbe-with-md5-and-rc2-cbc", AlgId::PBE_WITH_MD5_AND_RC2_CBC},
    {OID_PBE_WITH_SHA1_AND_DES_CBC, sizeof OID_PBE_WITH_SHA1_AND_DES_CBC, "1.2.840.113549.1.5.10", "pbe-with-sha1-and-des-cbc", AlgId::PBE_WITH_SHA1_AND_DES_CBC},
    {OID_PBE_WITH_SHA1_AND_RC2_CBC, sizeof OID_PBE_WITH_SHA1_AND_RC2_CBC, "1.2.840.113549.1.5.11", "pbe-with-sha1-and-rc2-cbc", AlgId::PBE_WITH_SHA1_AND_RC2_CBC},
    {OID_PBES2, sizeof OID_PBES2, "1.2.840.113549.1.5.13", "pbes2", AlgId::PBES2},
    {OID_PBKDF2, sizeof OID_PBKDF2, "1.2.840.113549.1.5.12", "pbkdf2", AlgId::PBKDF2},
    {OID_PWRI_KEK, sizeof OID_PWRI_KEK, "1.2.840.113549.1.9.16.3.9", "pwri-kek", AlgId::PWRI_KEK},
    {OID_PBE_WITH_SHA1_AND_128BIT_RC4, sizeof OID_PBE_WITH_SHA1_AND_128BIT_RC4, "1.2.840.113549.1.12.1.1", "pbe-with-sha1-and-128bit-rc4", AlgId::PBE_WITH_SHA1_AND_128BIT_RC4},
    {OID_PBE_WITH_SHA1_AND_40BIT_RC4, sizeof OID_PBE_WITH_SHA1_AND_40BIT_RC4, "1.2.840.113549.1.12.1.2", "pbe-with-sha1-and-40bit-rc4", AlgId::PBE_WITH_SHA1_AND_40BIT_RC4},
    {OID_PBE_WITH_SHA1_AND_3KEY_TRIPLE_DES_CBC, sizeof OID_PBE_WITH_SHA1_AND_3KEY_TRIPLE_DES_CBC, "1.2.840.113549.1.12.1.3", "pbe-with-sha1-and-3key-triple-des-cbc", AlgId::PBE_WITH_SHA1_AND_3KEY_TRIPLE_DES_CBC},
    {OID_PBE_WITH_SHA1_AND_2KEY_TRIPLE_DES_CBC, sizeof OID_PBE_WITH_SHA1_AND_2KEY_TRIPLE_DES_CBC, "1.2.840.113549.1.12.1.4", "pbe-with-sha1-and-2key-triple-des-cbc", AlgId::PBE_WITH_SHA1_AND_2KEY_TRIPLE_DES_CBC},
    {OID_PBE_WITH_SHA1_AND_128BIT_RC2_CBC, sizeof OID_PBE_WITH_SHA1_AND_128BIT_RC2_CBC, "1.2.840.113549.1.12.1.5", "pbe-with-sha1-and-128bit-rc2-cbc", AlgId::PBE_WITH_SHA1_AND_128BIT_RC2_CBC},
    {OID_PBE_WITH_SHA1_AND_40BIT_RC2_CBC, sizeof OID_PBE_WITH_SHA1_AND_40BIT_RC2_CBC, "1.2.840.113549.1.12.1.6", "pbe-with-sha1-and-40bit-rc2-cbc", AlgId::PBE_WITH_SHA1_AND_40BIT_RC2_CBC},
    {OID_RSA, sizeof OID_RSA, "1.2.840.113549.1.1.1", "rsa", AlgId::RSA},
    {OID_DSA, sizeof OID_DSA, "1.2.840.10040.4.1", "dsa", AlgId::DSA},
    {OID_DH_PUBLIC_NUMBER, sizeof OID_DH_PUBLIC_NUMBER, "1.2.840.10046.2.1", "dhPublicNumber", AlgId::DH_PUBLIC_NUMBER},
    {OID_DH_KEY_AGREEMENT, sizeof OID_DH_KEY_AGREEMENT, "1.2.840.113549.1.3.1", "dhKeyAgreement", AlgId::DH_KEY_AGREEMENT},
    {OID_MD2_WITH_RSA, sizeof OID_MD2_WITH_RSA, "1.2.840.113549.1.1.2", "md2-with-rsa", AlgId::MD2_WITH_RSA},
    {OID_MD5_WITH_RSA, sizeof OID_MD5_WITH_RSA, "1.2.840.113549.1.1.4", "md5-with-rsa", AlgId::MD5_WITH_RSA},
    {OID_SHA1_WITH_RSA, sizeof OID_SHA1_WITH_RSA, "1.2.840.113549.1.1.5", "sha1-with-rsa", AlgId::SHA1_WITH_RSA},
    {OID_SHA2_224_WITH_RSA, sizeof OID_SHA2_224_WITH_RSA, "1.2.840.113549.1.1.14", "sha2-224-with-rsa", AlgId::SHA2_224_WITH_RSA},
    {OID_SHA2_256_WITH_RSA, sizeof OID_SHA2_256_WITH_RSA, "1.2.840.113549.1.1.11", "sha2-256-with-rsa", AlgId::SHA2_256_WITH_RSA},
    {OID_SHA2_384_WITH_RSA, sizeof OID_SHA2_384_WITH_RSA, "1.2.840.113549.1.1.12", "sha2-384-with-rsa", AlgId::SHA2_384_WITH_RSA},
    {OID_SHA2_512_WITH_RSA, sizeof OID_SHA2_512_WITH_RSA, "1.2.840.113549.1.1.13", "sha2-512-with-rsa", AlgId::SHA2_512_WITH_RSA},
    {OID_OIW_SHA1_WITH_RSA, sizeof OID_OIW_SHA1_WITH_RSA, "1.3.14.3.2.29", "oiw-sha1-with-rsa", AlgId::OIW_SHA1_WITH_RSA},
    {OID_DSA_WITH_SHA1, sizeof OID_DSA_WITH_SHA1, "1.2.840.10040.4.3", "dsa-with-sha1", AlgId::DSA_WITH_SHA1},
    {OID_DH_POP, sizeof OID_DH_POP, "1.3.6.1.5.5.7.6.4", "dh-pop", AlgId::DH_POP},
    {OID_PASSWORD_BASED_MAC, sizeof OID_PASSWORD_BASED_MAC, "1.2.840.113533.7.66.13", "PasswordBasedMAC", AlgId::PASSWORD_BASED_MAC},
    {OID_JAVA_KEY_PROTECTION, sizeof OID_JAVA_KEY_PROTECTION, "1.3.6.1.4.1.42.2.17.1.1", "JavaKeyProtection", AlgId::JAVA_KEY_PROTECTION},
};

// The default parameters are the encoded NULL, and the delegated constructor sets FLAG_PARAMS, so
// the parameters count as present.
AlgId::AlgId(ALG value) : AlgId(value, Bytes(NULL_PARAMS, sizeof NULL_PARAMS))
{
}

// An ALG with no table row leaves oid empty. The object is still built, but getAlgOid, and
// therefore toDer, raise NOT_FOUND.
AlgId::AlgId(ALG value, const Bytes& parameters) : flags(FLAG_PARAMS), params(parameters)
{
    setAlg(value);
}

// oid is copied as it stands and then repointed. For an unknown OID, the copied view would still
// refer to other's ownOid buffer and would dangle once other is destroyed.
AlgId::AlgId(const AlgId& other) : flags(other.flags), ownOid(other.ownOid), oid(other.oid), alg(other.alg), params(other.params)
{
    repointOid();
}

AlgId& AlgId::operator=(const AlgId& other)
{
    // Self-assignment is skipped, and the repoint after the member copies keeps the same rule as
    // the copy constructor.
    if (this != &other) {
        flags = other.flags;
        ownOid = other.ownOid;
        oid = other.oid;
        alg = other.alg;
        params = other.params;
        repointOid();
    }
    return *this;
}

// An unknown alg with an empty ownOid gets an empty oid, which getAlgOid then reports as
// NOT_FOUND.
void AlgId::repointOid()
{
    // Only an unknown OID lives in the object; a table row outlives every copy.
    if (alg == UNKNOWN)
        oid = ownOid.isEmpty() ? cbytes() : cbytes(ownOid);
}

void AlgId::setAlg(ALG value)
{
    alg = value;
    // ownOid is cleared so that a later copy does not carry bytes from an earlier unknown OID.
    // UNKNOWN, or any other value without a row, leaves oid empty because findOid returns an empty
    // view.
    ownOid.clear();
    oid = findOid(value);
}

void AlgId::setOid(const cbytes& octets)
{
    // A known OID is kept as a view into its table row rather than copied, so alg and oid always
    // come from the same row.
    const MapEntry* row = findByOid(octets);
    if (row != nullptr) {
        alg = row->alg;
        ownOid.clear();
        oid = cbytes(row->oid, row->oidLength);
        return;
    }
    // An unrecognised OID is copied, so the caller's buffer may be released afterwards, and alg
    // becomes UNKNOWN. This includes an empty one, because no row has length 0.
    ownOid = Bytes(octets);
    alg = UNKNOWN;
    repointOid();
}

const cbytes& AlgId::getAlgOid() const
{
    // oid is empty when no OID was ever set or when the ALG had no row, so a zero-length OID is
    // never returned.
    if (oid.length == 0)
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "Algorithm is not found.");
    return oid;
}

void AlgId::setParams(const Bytes& parameters)
{
    // Setting parameters marks them present in flags, even when the bytes are empty.
    params = parameters;
    flags |= FLAG_PARAMS;
}

AlgId::ALG AlgId::toAlgId() const
{
    // Only absent or NULL parameters yield a plain ALG; anything else, such as cipher parameters,
    // raises INVALID_ARGUMENT. An unknown OID with no parameters returns UNKNOWN instead of
    // raising.
    if (!absentOrNull(params))
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Unknown algorithm identifier: AlgId::ALG = %d.", static_cast<int>(alg));
    return alg;
}

bool AlgId::equals(const AlgId& other) const
{
    // OIDs are compared as raw octets, so two unknown objects holding the same octets can still
    // match.
    if (!sameOctets(oid, other.oid))
        return false;
    // A missing parameters element and an explicit NULL count as equal. For example, a SHA-1
    // identifier parsed without parameters equals AlgId(SHA1), which stores the NULL.
    if (absentOrNull(params) && absentOrNull(other.params))
        return true;
    return params == other.params;
}

const char* AlgId::getAlgName(ALG value) noexcept
{
    // Values without a row, UNKNOWN among them, get the name "unknown".
    const MapEntry* row = findByAlg(value);
    return row == nullptr ? "unknown" : row->name;
}

const AlgId::MapEntry* AlgId::findByOid(const cbytes& octets) noexcept
{
    // This is a linear search. An empty range matches no row, since every row's array has a
    // nonzero length.
    for (const MapEntry& row : ALG_MAP)
        if (sameOctets(cbytes(row.oid, row.oidLength), octets))
            return &row;
    return nullptr;
}

const AlgId::MapEntry* AlgId::findByAlg(ALG value) noexcept
{
    for (const MapEntry& row : ALG_MAP)
        if (row.alg == value)
            return &row;
    return nullptr;
}

const AlgId::MapEntry* AlgId::findByName(const char* name) noexcept
{
    // A null name returns no row before strcmp could be reached.
    if (name == nullptr)
        return nullptr;
    for (const MapEntry& row : ALG_MAP)
        if (std::strcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}

cbytes AlgId::findOid(ALG value) noexcept
{
    const MapEntry* row = findByAlg(value);
    // Returns an empty view when the ALG has no row; the rest of the class treats an empty oid as
    // having no OID.
    return row == nullptr ? cbytes() : cbytes(row->oid, row->oidLength);
}

Bytes AlgId::toDer() const
{
    DerEncoder encoder;
    // getAlgOid runs before anything else is added, so an object without an OID raises NOT_FOUND
    // and no encoding is produced.
    encoder.addObjectIdentifier(getAlgOid(), TAG_OID);
    // params already hold a complete encoded element, such as the two NULL bytes, and are appended
    // unchanged after the OID.
    if (hasParams())
        encoder.append(params);
    // The OID and any parameters are wrapped in one SEQUENCE, which forms the AlgorithmIdentifier.
    return encoder.wrapSequence().getBytes();
}

void AlgId::fromBer(Asn1Parser& parser)
{
    try {
        // The level returned here is handed back to leave once the contents have been read.
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        // setOid decides whether the octets match a table row or need a private copy.
        setOid(parser.readObjectIdentifier(TAG_OID));
        // End of contents right after the OID means the parameters element is absent. params are
        // then cleared and FLAG_PARAMS dropped, which keeps this case distinct from an explicit
        // NULL; a NULL is stored with the flag set.
        if (parser.eoc()) {
            params.clear();
            flags &= ~FLAG_PARAMS;
        } else {
            // Exactly one element is read as the parameters and kept in its encoded form.
            params = parser.readTlv();
            flags |= FLAG_PARAMS;
        }
        parser.leave(level);
    } catch (const recoverable_application_error_exception&) {
        ORRIN_RAISE(ErrorCode::MALFORMED_DATA, "Invalid AlgorithmIdentifier");
    }
}

void AlgId::fromBer(const cbytes& der)
{
    Asn1Parser parser(der);
    fromBer(parser);
    // terminate is reached only after a successful parse, and it runs outside the try block above,
    // so an error it raises is not turned into MALFORMED_DATA.
    parser.terminate();
}

} // namespace orrin
