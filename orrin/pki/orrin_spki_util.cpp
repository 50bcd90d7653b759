/*
 * Derives a public key's size in bits from its SubjectPublicKeyInfo and turns it into a label such
 * as "RSA 2048 bits". describeKey calls getKeyBits, then scans KEY_NAMES up to its null-named row;
 * an algorithm not listed there gets AlgId's own name and a trailing question mark.
 */
#include "orrin_spki_util.h"

#include "orrin_dh_public_key.h"
#include "orrin_dsa_public_key.h"
#include "orrin_pkcs1_rsa_public_key.h"

namespace orrin {

// The null name in the last row ends each scan, so the UNKNOWN row itself is never matched.
const SpkiUtil::KeyName SpkiUtil::KEY_NAMES[5] = {
    {AlgId::RSA, "RSA"},
    {AlgId::DSA, "DSA"},
    {AlgId::DH_PUBLIC_NUMBER, "X942 DH"},
    {AlgId::DH_KEY_AGREEMENT, "PKCS DH"},
    {AlgId::UNKNOWN, nullptr},
};

uint32_t SpkiUtil::getKeyBits(const SubjectPublicKeyInfo& spki)
{
    const Bytes& key = spki.getSubjectPublicKey();
    switch (spki.getAlgorithm().getAlg()) {
    case AlgId::RSA:
        return 8 * Pkcs1RsaPublicKey(key).getModulus().getByteLength(false);
    case AlgId::DSA:
        return 8 * DsaPublicKey(key).getY().getByteLength(false);
    case AlgId::DH_PUBLIC_NUMBER:
    case AlgId::DH_KEY_AGREEMENT:
        return 8 * DhPublicKey(key).getY().getByteLength(false);
    default:
        // Other algorithms use the raw key length rounded down to a multiple of 16 bytes: 70 bytes
        // gives 64, which is 512 bits.
        return 8 * (key.length() & ~15u);
    }
}

String SpkiUtil::describeKey(const SubjectPublicKeyInfo& spki)
{
    const uint32_t bits = getKeyBits(spki);
    const AlgId::ALG alg = spki.getAlgorithm().getAlg();
    String text;
    for (const KeyName* row = KEY_NAMES; row->name != nullptr; ++row)
        if (row->alg == alg)
            return text.format("%s %u bits", row->name, bits);
    return text.format("%s %u bits?", AlgId::getAlgName(alg), bits);
}

} // namespace orrin
