#ifndef ORRIN_PKCS8_PRIVATE_KEY_H
#define ORRIN_PKCS8_PRIVATE_KEY_H

#include "orrin_alg_id.h"
#include "orrin_asn1_archiver.h"
#include "orrin_x501_attributes.h"

#include <cstdint>

namespace orrin {

// A private key of any algorithm as PKCS#8 carries it: PrivateKeyInfo ::=
// SEQUENCE { version INTEGER, privateKeyAlgorithm AlgorithmIdentifier,
// privateKey OCTET STRING, attributes [0] IMPLICIT SET OF Attribute
// OPTIONAL }. The key octets are opaque here; the typed pairs
// (Pkcs8RsaPrivateKey, ...) decode them. They are always a secure value,
// and so is the encoding. The version is kept as read, not checked.
//
// Default: version 0, the default AlgId, no key octets, no attributes.
// Copies share storage copy-on-write.
class Pkcs8PrivateKey : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    // The attributes are present.
    static constexpr uint32_t FLAG_ATTRIBUTES = 0x1;

    Pkcs8PrivateKey() = default;
    // Version 0, no attributes, the algorithm and the key octets (marked
    // secure).
    Pkcs8PrivateKey(const AlgId& algorithm, const Bytes& privateKey);
    // Decodes one whole PrivateKeyInfo (errors as the block form of fromBer).
    explicit Pkcs8PrivateKey(const cbytes& der);
    Pkcs8PrivateKey(const Pkcs8PrivateKey& other) = default;
    Pkcs8PrivateKey& operator=(const Pkcs8PrivateKey& other) = default;
    ~Pkcs8PrivateKey() override;

    // Every bit of mask is set in the flags word.
    bool hasFields(uint32_t mask) const noexcept { return (flags & mask) == mask; }

    uint32_t getVersion() const noexcept { return version; }
    void setVersion(uint32_t value) { version = value; }
    const AlgId& getPrivateKeyAlgorithm() const noexcept { return privateKeyAlgorithm; }
    void setPrivateKeyAlgorithm(const AlgId& value) { privateKeyAlgorithm = value; }
    const Bytes& getPrivateKey() const noexcept { return privateKey; }
    // Stores the octets and marks them secure.
    void setPrivateKey(const Bytes& value);
    // Meaningful when FLAG_ATTRIBUTES is set.
    const X501Attributes& getAttributes() const noexcept { return attributes; }
    // Stores the attributes and sets FLAG_ATTRIBUTES.
    void setAttributes(const X501Attributes& value);
    // Drops the attributes and clears FLAG_ATTRIBUTES.
    void clearAttributes();

    // A foreign tag, a missing element, an element other than [0] after the
    // key octets or anything after the attributes (such as the [1] public
    // key of a version-2 OneAsymmetricKey) raises ErrorCode::MALFORMED_DATA
    // "Invalid PKCS#8 private key.".
    void fromBer(Asn1Parser& parser) override;
    // A secure buffer; the attributes in the DER order of their SET OF.
    // ErrorCode::NOT_FOUND "Algorithm is not found." without an algorithm.
    Bytes toDer() const override;

private:
    uint32_t flags = 0;
    uint32_t version = 0;
    AlgId privateKeyAlgorithm;
    Bytes privateKey;
    X501Attributes attributes;
};

} // namespace orrin

#endif
