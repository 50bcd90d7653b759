#ifndef ORRIN_PKCS1_RSA_PUBLIC_KEY_H
#define ORRIN_PKCS1_RSA_PUBLIC_KEY_H

#include "orrin_asn1_archiver.h"
#include "orrin_big_int.h"

namespace orrin {

// An RSA public key as PKCS#1 writes it: RSAPublicKey ::= SEQUENCE {
// modulus INTEGER, publicExponent INTEGER }. This is the content of the
// bit string of an RSA SubjectPublicKeyInfo. Nothing is checked about the
// numbers. A default key holds zeros.
class Pkcs1RsaPublicKey : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    Pkcs1RsaPublicKey() = default;
    // Decodes one whole RSAPublicKey (errors as the block form of fromBer).
    explicit Pkcs1RsaPublicKey(const cbytes& der);
    Pkcs1RsaPublicKey(const Pkcs1RsaPublicKey& other) = default;
    Pkcs1RsaPublicKey& operator=(const Pkcs1RsaPublicKey& other) = default;
    ~Pkcs1RsaPublicKey() override;

    const BigInt& getModulus() const noexcept { return modulus; }
    const BigInt& getPublicExponent() const noexcept { return publicExponent; }
    void setModulus(const BigInt& value) { modulus = value; }
    void setPublicExponent(const BigInt& value) { publicExponent = value; }

    // A foreign tag, a malformed INTEGER, a missing or an extra element
    // raises ErrorCode::MALFORMED_DATA "Invalid PKCS#1 public key.".
    void fromBer(Asn1Parser& parser) override;
    Bytes toDer() const override;

private:
    BigInt modulus;
    BigInt publicExponent;
};

} // namespace orrin

#endif
