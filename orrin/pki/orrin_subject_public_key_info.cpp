/*
 * Holds a public key together with its algorithm identifier. It decodes them from BER and encodes
 * them as DER, always as a SEQUENCE of the AlgId followed by a BIT STRING of key bytes. fromBer
 * and toDer handle the two parts in the same order. getPublicKeyId hashes only the key bytes, not
 * the enclosing structure.
 */
#include "orrin_subject_public_key_info.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"
#include "orrin_sha1_hasher.h"

namespace orrin {

SubjectPublicKeyInfo::SubjectPublicKeyInfo(const AlgId& algorithm, const Bytes& subjectPublicKey)
    : algorithm(algorithm), subjectPublicKey(subjectPublicKey)
{
}

SubjectPublicKeyInfo::SubjectPublicKeyInfo(const cbytes& der)
{
    fromBer(der);
}

SubjectPublicKeyInfo::~SubjectPublicKeyInfo() = default;

bool SubjectPublicKeyInfo::equals(const SubjectPublicKeyInfo& other) const
{
    return algorithm.equals(other.algorithm) && subjectPublicKey == other.subjectPublicKey;
}

Bytes SubjectPublicKeyInfo::getPublicKeyId() const
{
    Sha1Hasher hasher;
    // SHA-1 runs over the bit string's contents alone, so the algorithm parameters have no effect
    // on the identifier.
    return hasher.computeToBytes(subjectPublicKey);
}

void SubjectPublicKeyInfo::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid SubjectPublicKeyInfo.", [&] {
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        algorithm.fromBer(parser);
        subjectPublicKey = parser.readBitStringToBytes(TAG_BIT_STRING);
        parser.leave(level);
    });
}

Bytes SubjectPublicKeyInfo::toDer() const
{
    DerEncoder encoder;
    encoder.append(algorithm.toDer());
    encoder.addBitString(cbytes(subjectPublicKey), TAG_BIT_STRING);
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
