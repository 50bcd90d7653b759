/*
 * Holds an RSA private key in a shared, reference-counted record reached through params, with
 * read() used for encoding and write() for every change. Public values are assigned plainly and
 * private ones through storeSecure, so their memory is marked secure. fromBer and toDer walk the
 * same nine INTEGERs in the same order, version first and coefficient last. toPublicKey copies
 * only the modulus and public exponent into a Pkcs1RsaPublicKey.
 */
#include "orrin_pkcs1_rsa_private_key.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

Pkcs1RsaPrivateKey::~Pkcs1RsaPrivateKey() = default;

void Pkcs1RsaPrivateKey::storeSecure(BigInt& component, const BigInt& value)
{
    // Marked before the copy too, so that a reallocation inside the
    // assignment wipes what it releases.
    component.setSecure(true);
    component = value;
    component.setSecure(true);
}

void Pkcs1RsaPrivateKey::setModulus(const BigInt& value)
{
    // A public value, so it is stored without secure marking.
    params.write().modulus = value;
}

void Pkcs1RsaPrivateKey::setPublicExponent(const BigInt& value)
{
    params.write().publicExponent = value;
}

void Pkcs1RsaPrivateKey::setPrivateExponent(const BigInt& value)
{
    storeSecure(params.write().privateExponent, value);
}

void Pkcs1RsaPrivateKey::setPrime1(const BigInt& value)
{
    storeSecure(params.write().prime1, value);
}

void Pkcs1RsaPrivateKey::setPrime2(const BigInt& value)
{
    storeSecure(params.write().prime2, value);
}

void Pkcs1RsaPrivateKey::setExponent1(const BigInt& value)
{
    storeSecure(params.write().exponent1, value);
}

void Pkcs1RsaPrivateKey::setExponent2(const BigInt& value)
{
    storeSecure(params.write().exponent2, value);
}

void Pkcs1RsaPrivateKey::setCoefficient(const BigInt& value)
{
    storeSecure(params.write().coefficient, value);
}

Pkcs1RsaPublicKey Pkcs1RsaPrivateKey::toPublicKey() const
{
    Pkcs1RsaPublicKey publicKey;
    publicKey.setModulus(getModulus());
    publicKey.setPublicExponent(getPublicExponent());
    return publicKey;
}

void Pkcs1RsaPrivateKey::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid PKCS#1 private key.", [&] {
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        // Every value is about to be replaced: a shared record is left to
        // its other holders instead of being copied.
        if (params.getRefCount() > 1)
            params.reset();
        KeyParams& key = params.write();
        // version is read as an unsigned number and written back by addInteger(uint32_t).
        key.version = parser.readIntegerToUint(TAG_INTEGER);
        key.modulus = parser.readInteger(TAG_INTEGER);
        key.publicExponent = parser.readInteger(TAG_INTEGER);
        // Private values come through readSecureInteger, matching the marking storeSecure gives
        // the setters.
        key.privateExponent = parser.readSecureInteger(TAG_INTEGER);
        key.prime1 = parser.readSecureInteger(TAG_INTEGER);
        key.prime2 = parser.readSecureInteger(TAG_INTEGER);
        key.exponent1 = parser.readSecureInteger(TAG_INTEGER);
        key.exponent2 = parser.readSecureInteger(TAG_INTEGER);
        key.coefficient = parser.readSecureInteger(TAG_INTEGER);
        parser.leave(level);
    });
}

Bytes Pkcs1RsaPrivateKey::toDer() const
{
    const KeyParams& key = params.read();
    DerEncoder encoder;
    // Set before any private value is added, so the buffer that holds them is marked from the
    // start.
    encoder.setSecure(true);
    encoder.addInteger(key.version, TAG_INTEGER);
    encoder.addInteger(key.modulus, TAG_INTEGER);
    encoder.addInteger(key.publicExponent, TAG_INTEGER);
    encoder.addInteger(key.privateExponent, TAG_INTEGER);
    encoder.addInteger(key.prime1, TAG_INTEGER);
    encoder.addInteger(key.prime2, TAG_INTEGER);
    encoder.addInteger(key.exponent1, TAG_INTEGER);
    encoder.addInteger(key.exponent2, TAG_INTEGER);
    encoder.addInteger(key.coefficient, TAG_INTEGER);
    // One wrap over all nine INTEGERs, in the order fromBer reads them.
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
