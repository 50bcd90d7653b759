#ifndef ORRIN_DH_PUBLIC_KEY_H
#define ORRIN_DH_PUBLIC_KEY_H

#include "orrin_asn1_archiver.h"
#include "orrin_big_int.h"

namespace orrin {

// A Diffie-Hellman public key (PKCS#3 or X9.42) as RFC 3279 writes it:
// the public value y as a bare INTEGER, no SEQUENCE. This is the content
// of the bit string of its SubjectPublicKeyInfo. A default key holds 0.
class DhPublicKey : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    DhPublicKey() = default;
    // Decodes one whole key (errors as the block form of fromBer).
    explicit DhPublicKey(const cbytes& der);
    DhPublicKey(const DhPublicKey& other) = default;
    DhPublicKey& operator=(const DhPublicKey& other) = default;
    ~DhPublicKey() override;

    const BigInt& getY() const noexcept { return y; }
    void setY(const BigInt& value) { y = value; }

    // A foreign tag or a malformed INTEGER raises ErrorCode::MALFORMED_DATA
    // "Invalid Diffie-Hellman public key.".
    void fromBer(Asn1Parser& parser) override;
    Bytes toDer() const override;

private:
    BigInt y;
};

} // namespace orrin

#endif
