#ifndef ORRIN_SUBJECT_PUBLIC_KEY_INFO_H
#define ORRIN_SUBJECT_PUBLIC_KEY_INFO_H

#include "orrin_alg_id.h"
#include "orrin_asn1_archiver.h"

namespace orrin {

// The carrier of a public key of any algorithm: SubjectPublicKeyInfo ::=
// SEQUENCE { algorithm AlgorithmIdentifier, subjectPublicKey BIT STRING }.
// The key is held as the bit string's whole octets (without the
// unused-bits octet); a bit string with unused bits cannot be held and is
// refused. The typed views (RsaSubjectPublicKeyInfo, ...) decode the key.
// A default object holds the default AlgId and no key octets.
class SubjectPublicKeyInfo : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    SubjectPublicKeyInfo() = default;
    // The algorithm and the key octets.
    SubjectPublicKeyInfo(const AlgId& algorithm, const Bytes& subjectPublicKey);
    // Decodes one whole SubjectPublicKeyInfo (errors as the block form of
    // fromBer).
    explicit SubjectPublicKeyInfo(const cbytes& der);
    SubjectPublicKeyInfo(const SubjectPublicKeyInfo& other) = default;
    SubjectPublicKeyInfo& operator=(const SubjectPublicKeyInfo& other) = default;
    ~SubjectPublicKeyInfo() override;

    const AlgId& getAlgorithm() const noexcept { return algorithm; }
    void setAlgorithm(const AlgId& value) { algorithm = value; }
    // The key octets: the bit string's content without its unused-bits octet.
    const Bytes& getSubjectPublicKey() const noexcept { return subjectPublicKey; }
    void setSubjectPublicKey(const Bytes& value) { subjectPublicKey = value; }

    // Same algorithm (AlgId::equals: absent and NULL parameters count as
    // equal) and octet-identical key octets.
    bool equals(const SubjectPublicKeyInfo& other) const;
    // The key identifier: SHA-1 of the key octets (20 octets), the first
    // method of RFC 5280 for subject and authority key identifiers.
    Bytes getPublicKeyId() const;

    // A foreign tag, a malformed algorithm, a bit string with unused bits or
    // content left in the SEQUENCE raises ErrorCode::MALFORMED_DATA "Invalid
    // SubjectPublicKeyInfo.".
    void fromBer(Asn1Parser& parser) override;
    // ErrorCode::NOT_FOUND "Algorithm is not found." when the algorithm has
    // no OID.
    Bytes toDer() const override;

private:
    AlgId algorithm;
    Bytes subjectPublicKey;
};

} // namespace orrin

#endif
