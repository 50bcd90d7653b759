#ifndef ORRIN_DH_PRIVATE_KEY_H
#define ORRIN_DH_PRIVATE_KEY_H

#include "orrin_alg_id_params_dh.h"
#include "orrin_dh_public_key.h"
#include "orrin_asn1_archiver.h"
#include "orrin_big_int.h"

namespace orrin {

// A Diffie-Hellman private key (PKCS#3 or X9.42):
// the private value x as a bare INTEGER, as the privateKey octets of a
// PKCS#8 PrivateKeyInfo carry it. x is always a secure value (wiped when
// released), and so are the encodings of it. A default key holds 0.
class DhPrivateKey : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    DhPrivateKey() = default;
    DhPrivateKey(const DhPrivateKey& other) = default;
    DhPrivateKey& operator=(const DhPrivateKey& other) = default;
    ~DhPrivateKey() override;

    const BigInt& getX() const noexcept { return x; }
    // Stores the value and marks it secure.
    void setX(const BigInt& value);

    // The public value y = g^x mod p. A p that is not positive raises
    // ErrorCode::INVALID_ARGUMENT "The prime p is not positive.", a
    // negative x "The private value x is negative.".
    DhPublicKey makePublicKey(const BigInt& g, const BigInt& p) const;
    // The same with g and p of the domain parameters.
    DhPublicKey makePublicKey(const AlgIdParamsDh& parameters) const;

    // A foreign tag or a malformed INTEGER raises ErrorCode::MALFORMED_DATA
    // "Invalid Diffie-Hellman private key.".
    void fromBer(Asn1Parser& parser) override;
    // A secure buffer.
    Bytes toDer() const override;

private:
    BigInt x;
};

} // namespace orrin

#endif
