#ifndef ORRIN_PKCS7_DIGEST_INFO_H
#define ORRIN_PKCS7_DIGEST_INFO_H

#include "orrin_alg_id.h"
#include "orrin_asn1_archiver.h"

namespace orrin {

// The DigestInfo that a PKCS#1 v1.5 signature pads and signs: DigestInfo
// ::= SEQUENCE { digestAlgorithm AlgorithmIdentifier, digest OCTET STRING }.
// The signers set an AlgId made from the digest's number alone (NULL
// parameters); a decoded AlgId keeps the DER it was given, absent
// parameters included. Default: the default AlgId and no digest octets.
class Pkcs7DigestInfo : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    Pkcs7DigestInfo() = default;
    Pkcs7DigestInfo(const Pkcs7DigestInfo& other) = default;
    Pkcs7DigestInfo& operator=(const Pkcs7DigestInfo& other) = default;
    ~Pkcs7DigestInfo() override;

    const AlgId& getDigestAlgorithm() const noexcept { return digestAlgorithm; }
    void setDigestAlgorithm(const AlgId& value) { digestAlgorithm = value; }
    const Bytes& getDigest() const noexcept { return digest; }
    void setDigest(const Bytes& value) { digest = value; }

    // A foreign tag, a malformed algorithm, a missing digest or content
    // left in the SEQUENCE raises ErrorCode::MALFORMED_DATA "Invalid
    // Pkcs7DigestInfo.".
    void fromBer(Asn1Parser& parser) override;
    // ErrorCode::NOT_FOUND "Algorithm is not found." without an algorithm.
    Bytes toDer() const override;

private:
    AlgId digestAlgorithm;
    Bytes digest;
};

} // namespace orrin

#endif
