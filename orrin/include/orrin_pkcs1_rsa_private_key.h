#ifndef ORRIN_PKCS1_RSA_PRIVATE_KEY_H
#define ORRIN_PKCS1_RSA_PRIVATE_KEY_H

#include "orrin_asn1_archiver.h"
#include "orrin_big_int.h"
#include "orrin_copy_on_writer.h"
#include "orrin_pkcs1_rsa_public_key.h"

#include <cstdint>

namespace orrin {

// A two-prime RSA private key as PKCS#1 writes it: RSAPrivateKey ::=
// SEQUENCE { version, n, e, d, p, q, d mod (p-1), d mod (q-1), q^-1 mod p },
// all INTEGERs. The relations between the numbers are not checked.
//
// The six private components are always secure values (wiped when
// released): decoding reads them as such and their setters mark what they
// store. Copies share one record and a writer unshares it first, so a
// change never shows in other copies; the record is wiped with its last
// holder. The version has no accessor: it is 0 unless a decoded key
// carried another value, which is then written back unchanged.
class Pkcs1RsaPrivateKey : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    // The shared record of the nine values.
    struct KeyParams {
        uint32_t version = 0;
        BigInt modulus;
        BigInt publicExponent;
        BigInt privateExponent;
        BigInt prime1;
        BigInt prime2;
        BigInt exponent1;
        BigInt exponent2;
        BigInt coefficient;
    };

    // Version 0 and all eight numbers zero.
    Pkcs1RsaPrivateKey() = default;
    Pkcs1RsaPrivateKey(const Pkcs1RsaPrivateKey& other) = default;
    Pkcs1RsaPrivateKey& operator=(const Pkcs1RsaPrivateKey& other) = default;
    ~Pkcs1RsaPrivateKey() override;

    // Getters read the shared record without unsharing it.
    const BigInt& getModulus() const noexcept { return params.read().modulus; }
    const BigInt& getPublicExponent() const noexcept { return params.read().publicExponent; }
    const BigInt& getPrivateExponent() const noexcept { return params.read().privateExponent; }
    const BigInt& getPrime1() const noexcept { return params.read().prime1; }
    const BigInt& getPrime2() const noexcept { return params.read().prime2; }
    const BigInt& getExponent1() const noexcept { return params.read().exponent1; }
    const BigInt& getExponent2() const noexcept { return params.read().exponent2; }
    const BigInt& getCoefficient() const noexcept { return params.read().coefficient; }

    // Setters unshare the record first; those of the private components mark
    // the stored value secure.
    void setModulus(const BigInt& value);
    void setPublicExponent(const BigInt& value);
    void setPrivateExponent(const BigInt& value);
    void setPrime1(const BigInt& value);
    void setPrime2(const BigInt& value);
    void setExponent1(const BigInt& value);
    void setExponent2(const BigInt& value);
    void setCoefficient(const BigInt& value);

    // The public half: copies of n and e.
    Pkcs1RsaPublicKey toPublicKey() const;

    // A foreign tag, a malformed INTEGER, a missing component or content
    // left in the SEQUENCE (the otherPrimeInfos of a multi-prime key)
    // raises ErrorCode::MALFORMED_DATA "Invalid PKCS#1 private key."; the
    // key then holds the components read before the failure. A shared
    // record is not copied: decoding starts from a fresh one.
    void fromBer(Asn1Parser& parser) override;
    // A secure buffer (wiped when released).
    Bytes toDer() const override;

private:
    // Stores value into the private component and marks it secure.
    static void storeSecure(BigInt& component, const BigInt& value);

    copy_on_writer<KeyParams> params;
};

} // namespace orrin

#endif
