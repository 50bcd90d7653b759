#ifndef ORRIN_INTELL_PKI_ENTITY_H
#define ORRIN_INTELL_PKI_ENTITY_H

#include "orrin_alg_id.h"
#include "orrin_cipher_key.h"
#include "orrin_crmf_cert_template.h"
#include "orrin_crmf_optional_validity.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_private_x509_cert.h"
#include "orrin_string.h"
#include "orrin_subject_public_key_info.h"
#include "orrin_x501_attributes.h"
#include "orrin_x501_dn.h"
#include "orrin_x509_cert.h"
#include "orrin_x509_extensions.h"

#include <cstdint>

namespace orrin {

// One PKI identity: a private key (as PKCS#8 and as a usable CipherKey), the
// matching public key, a certificate, the entity's own name and optional
// extensions and attributes, each with a presence flag. The entity makes its
// own key pair (RSA, DSA or X9.42 Diffie-Hellman) and issues itself
// certificates; the traffic engine keeps one, with an RSA-2048 pair and a
// one-year self-signed certificate, for every TLS server it runs.
//
// A plain value: copies share the cipher key and the copy-on-write name,
// extensions and attributes. Not synchronised: one thread changes an entity
// at a time, and an entity only read may be shared.
class IntellPkiEntity {
public:
    // Presence flags.
    static constexpr uint32_t FLAG_PRIVATE_KEY = 0x01; // the PKCS#8 key
    static constexpr uint32_t FLAG_CIPHER_KEY = 0x02;  // the usable key
    static constexpr uint32_t FLAG_PUBLIC_KEY = 0x04;
    static constexpr uint32_t FLAG_CERT = 0x08;
    static constexpr uint32_t FLAG_EXTENSIONS = 0x10;
    static constexpr uint32_t FLAG_ATTRIBUTES = 0x20;

    // Flags of issueSelfSignedCert.
    // A template version is raised to the version the fields require.
    static constexpr uint32_t ISSUE_RAISE_VERSION = 0x01;
    // A new random serial number even when the template has one.
    static constexpr uint32_t ISSUE_NEW_SERIAL = 0x02;
    // The template's signing algorithm is replaced by the key's default
    // when it does not fit the key.
    static constexpr uint32_t ISSUE_CHECK_SIGNING_ALG = 0x04;
    // The entity's own name is the issuer even when the template names one.
    static constexpr uint32_t ISSUE_OWN_ISSUER = 0x08;
    // The entity's own public key is certified even when the template has one.
    static constexpr uint32_t ISSUE_OWN_PUBLIC_KEY = 0x10;
    // Subject Key Identifier extensions get the template key's identifier.
    static constexpr uint32_t ISSUE_SUBJECT_KEY_ID = 0x20;
    // Authority Key Identifier extensions (new and old form) get the fields
    // they hold recomputed from the issuer.
    static constexpr uint32_t ISSUE_AUTHORITY_KEY_ID = 0x40;

    // Flags 0 and empty members.
    IntellPkiEntity();
    // Copies the flags and every member; the cipher key is shared.
    IntellPkiEntity(const IntellPkiEntity& other);
    IntellPkiEntity& operator=(const IntellPkiEntity& other);
    virtual ~IntellPkiEntity();

    bool hasPrivateKey() const noexcept { return (flags & FLAG_CIPHER_KEY) != 0; }
    bool hasPublicKey() const noexcept { return (flags & FLAG_PUBLIC_KEY) != 0; }
    bool hasKeyPair() const noexcept { return (flags & (FLAG_CIPHER_KEY | FLAG_PUBLIC_KEY)) != 0; }
    bool hasCert() const noexcept { return (flags & FLAG_CERT) != 0; }
    // Own extensions, or attributes holding at least one PKCS#9 extension
    // request.
    bool hasExtensions() const;

    // Raises ErrorCode::NOT_FOUND "This pki entity doesn't have public key."
    // without one.
    const SubjectPublicKeyInfo& getPublicKey() const;
    // Raises ErrorCode::NOT_FOUND "This pki entiry doesn't have the
    // certificate." without one.
    const X509Cert& getCert() const;
    const X501Dn& getName() const noexcept { return name; }
    // The name's one-line text form, for messages.
    String getNameText() const;
    // The certificate with a shared reference to the cipher key. Raises
    // ErrorCode::NOT_FOUND "This pki entity doesn't have private key."
    // without the key, then "This pki entity doesn't have the certificate."
    // without the certificate.
    PrivateX509Cert getPrivateCert() const;

    // The name the entity issues under and certifies.
    void setName(const X501Dn& value) { name = value; }
    // Store the list and set FLAG_EXTENSIONS or FLAG_ATTRIBUTES.
    void setExtensions(const X509Extensions& value);
    void setAttributes(const X501Attributes& value);

    // A new key pair of the type ("RSA", "DSA" or "DH", compared exactly)
    // and size in bits, replacing the keys held; the certificate and the
    // other members stay. RSA runs on the process thread pool with one
    // searcher per processor when there are two or more. A null type raises
    // ErrorCode::ARGUMENT_REQUIRED "KeyType is required.", another type
    // ErrorCode::UNSUPPORTED "Unsupported keyType: '%s'"; an empty pool
    // raises ErrorCode::ILLEGAL_STATE "Null pointer exception."; errors of
    // the generators and key structures pass through, leaving the entity
    // unchanged.
    void generateKeyPair(const char* keyType, uint32_t bits);

    // A validity from its text: an optional start "year[/month[/day[
    // hour[:minute[:second]]]]]" (missing fields are their lowest value, no
    // start means now), a comma, then an optional "<n>y", "<n>m" and "<n>d"
    // in this order. notAfter is the start plus the days, then the years,
    // then the months. A null text raises ErrorCode::ARGUMENT_REQUIRED
    // "Validity string is required."; any syntax error, a number beyond 32
    // bits included, ErrorCode::MALFORMED_TEXT "Invalid validity syntax:
    // '%s'" with the whole text; a date Time refuses raises Time's error.
    static CrmfOptionalValidity buildValidityPeriod(const char* text);

    // The signature algorithm for the key: the wanted one (may be null) when
    // the key can sign with it, else the key's default with NULL parameters
    // (RSA: sha1WithRSAEncryption of the RSA signatures; DSA: dsaWithSHA1;
    // Diffie-Hellman: the proof-of-possession algorithm). A key of another
    // type raises ErrorCode::UNSUPPORTED "Unsupported private key: type =
    // %d.".
    static AlgId selectSignatureAlgorithm(CipherKey& key, const AlgId* wanted);

    // The own extensions followed by those of every extension-request
    // attribute, in order, duplicates kept. Raises ErrorCode::NOT_FOUND
    // "This entity doesn't have extension request." when hasExtensions is
    // false.
    X509Extensions mergeReqExtensions() const;

    // The template of a self-signed certificate: a random non-negative
    // serial of at most 160 bits, the key's default signature algorithm,
    // the validity of the text, the own name as subject and issuer, the own
    // public key and, when there are any, the merged extensions. Raises
    // ErrorCode::ARGUMENT_REQUIRED "Validity is required." for a null text,
    // ErrorCode::NOT_FOUND "'%s' doesn't have keypair." (the name's text)
    // without keys, ErrorCode::ILLEGAL_STATE "Null pointer exception." with
    // a public key but no cipher key; the validity text's errors pass.
    CrmfCertTemplate createSelfSignedCertTemplate(const char* validity) const;

    // A new entity holding the certificate issued from the template under
    // the ISSUE_ flags and signed with this entity's key, with the
    // certificate's subject and public key, and this entity's keys (no
    // extensions or attributes). Fields the template lacks are filled: a
    // random serial, the key's signature algorithm (the current
    // certificate's when it fits), a validity of one year from now, an empty
    // subject, the own name as issuer, the own public key, the version the
    // fields require. Raises ErrorCode::NOT_FOUND "'%s' doesn't have private
    // key." without the key and "'%s' doesn't have public key." when the own
    // public key is needed and absent; errors of the extensions, encoding
    // and signing pass through. This entity never changes.
    IntellPkiEntity issueSelfSignedCert(const CrmfCertTemplate& tmpl, uint32_t issueFlags) const;

    // A copy of this entity that also holds a new self-signed certificate
    // for the validity text (issued with flags 0); errors as
    // createSelfSignedCertTemplate and issueSelfSignedCert.
    IntellPkiEntity createSelfSignedEntity(const char* validity) const;

    // The certificate template's extensions with refreshed key identifiers
    // as ISSUE_SUBJECT_KEY_ID and ISSUE_AUTHORITY_KEY_ID ask; unchanged
    // without them. Self-issuing passes the same template twice. Decoding
    // errors of the identifier values pass through.
    static X509Extensions buildExtensions(const CrmfCertTemplate& certTemplate, const CrmfCertTemplate& issuerTemplate,
                                          uint32_t issueFlags);

private:
    // The name's text as the %s of a message.
    String messageName() const;
    // The cipher key; empty raises ErrorCode::ILLEGAL_STATE "Null pointer
    // exception.".
    CipherKeyPtr requireCipherKey() const;
    // A random positive serial number of at most 159 bits, so its DER
    // INTEGER never exceeds 20 octets.
    static BigInt randomSerialNumber();
    // Refreshed extension values, one per key-identifier kind.
    static void refreshSubjectKeyId(X509Extension& extension, const CrmfCertTemplate& certTemplate);
    static void refreshAuthorityKeyId(X509Extension& extension, const CrmfCertTemplate& certTemplate,
                                      const CrmfCertTemplate& issuerTemplate);
    static void refreshOldAuthorityKeyId(X509Extension& extension, const CrmfCertTemplate& certTemplate,
                                         const CrmfCertTemplate& issuerTemplate);
    // The key identifier an authority key identifier of the issuer carries.
    static Bytes authorityKeyId(const CrmfCertTemplate& certTemplate, const CrmfCertTemplate& issuerTemplate);

    uint32_t flags;
    Pkcs8PrivateKey privateKey;
    CipherKeyPtr cipherKey;
    SubjectPublicKeyInfo publicKey;
    X509Cert cert;
    X501Dn name;
    X509Extensions extensions;
    X501Attributes attributes;
};

} // namespace orrin

#endif
