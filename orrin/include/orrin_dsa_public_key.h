#ifndef ORRIN_DSA_PUBLIC_KEY_H
#define ORRIN_DSA_PUBLIC_KEY_H

#include "orrin_asn1_archiver.h"
#include "orrin_big_int.h"

namespace orrin {

// A DSA public key as RFC 3279 writes it in a SubjectPublicKeyInfo:
// the public value y as a bare INTEGER, no SEQUENCE. This is the content
// of the bit string of its SubjectPublicKeyInfo. A default key holds 0.
class DsaPublicKey : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    DsaPublicKey() = default;
    // Decodes one whole key (errors as the block form of fromBer).
    explicit DsaPublicKey(const cbytes& der);
    DsaPublicKey(const DsaPublicKey& other) = default;
    DsaPublicKey& operator=(const DsaPublicKey& other) = default;
    ~DsaPublicKey() override;

    const BigInt& getY() const noexcept { return y; }
    void setY(const BigInt& value) { y = value; }

    // A foreign tag or a malformed INTEGER raises ErrorCode::MALFORMED_DATA
    // "Invalid DSA public key.".
    void fromBer(Asn1Parser& parser) override;
    Bytes toDer() const override;

private:
    BigInt y;
};

} // namespace orrin

#endif
