/*
 * Holds a PKI entity's private key, cipher key, public key, certificate, name, extensions and
 * attributes, with a bit in flags recording which have been set, and issues self-signed
 * certificates from them. generateKeyPair fills both forms of the private key and the public key.
 * createSelfSignedCertTemplate turns a validity string and those keys into a CRMF template, and
 * issueSelfSignedCert signs the template's fields with the cipher key into a new entity.
 * createSelfSignedEntity chains the two and copies the resulting certificate into a copy of this
 * entity. Extension requests carried in attributes are merged with the entity's own extensions
 * when a template is built.
 */
#include "orrin_intell_pki_entity.h"

#include "orrin_big_int.h"
#include "orrin_cipher_key_util.h"
#include "orrin_cstring_tokenizer.h"
#include "orrin_dh_util.h"
#include "orrin_dsa_util.h"
#include "orrin_pkcs8_dh2_private_key.h"
#include "orrin_pkcs8_dsa_private_key.h"
#include "orrin_pkcs8_rsa_private_key.h"
#include "orrin_pkcs9_extension_request.h"
#include "orrin_pkcs9_type.h"
#include "orrin_platform.h"
#include "orrin_rsa_parallel_key_generator.h"
#include "orrin_rsa_util.h"
#include "orrin_system.h"
#include "orrin_time.h"
#include "orrin_validity_period.h"
#include "orrin_x501_general_names.h"
#include "orrin_x509_authority_key_id_value.h"
#include "orrin_x509_cert_fields.h"
#include "orrin_x509_extension_type.h"
#include "orrin_x509_old_authority_key_id_value.h"
#include "orrin_x509_signed_cert_fields.h"
#include "orrin_x509_subject_key_id_value.h"
#include "orrin_xsystem.h"

#include <cstdint>
#include <cstring>

namespace orrin {

namespace {

// Certificate serial numbers stay within the 20 octets that relying parties
// must accept: the DER INTEGER is two's complement, so 160 random bits would
// need a 21st octet for the sign whenever the top bit came out set.
constexpr uint64_t SERIAL_NUMBER_BITS = 159;

// A freshly generated pair in the two forms the entity keeps.
struct GeneratedPair {
    Pkcs8PrivateKey pkcs8;
    SubjectPublicKeyInfo spki;
};

// Works for any typed key that offers toPkcs8 and toSpki, so each key family goes through the same
// path.
template <class TypedKey>
GeneratedPair toGeneratedPair(const TypedKey& key)
{
    return GeneratedPair{key.toPkcs8(), key.toSpki()};
}

Pkcs8RsaPrivateKey generateRsaKey(uint32_t bits)
{
    // With fewer than two processors the single-threaded generator is used; otherwise the shared
    // thread pool searches in parallel and is told the processor count.
    const uint32_t processors = Platform::getCpuCount();
    if (processors < 2)
        return RsaUtil::generateKeyPair(bits);
    smart_ptr<ThreadPool> pool = Xsystem::getThreadPool();
    RsaParallelKeyGenerator generator;
    generator.setBits(bits);
    return generator.generate(*pool.get(), processors);
}

GeneratedPair generatePair(const char* keyType, uint32_t bits)
{
    // keyType is matched exactly and case-sensitively, so "rsa" falls through to the unsupported
    // error.
    if (std::strcmp(keyType, "RSA") == 0)
        return toGeneratedPair(generateRsaKey(bits));
    if (std::strcmp(keyType, "DSA") == 0)
        return toGeneratedPair(DsaUtil::generateKeyPair(bits));
    if (std::strcmp(keyType, "DH") == 0)
        return toGeneratedPair(DhUtil::generateKeyPair(bits));
    // The raise leaves the function, so no pair exists for an unknown type.
    ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unsupported keyType: '%s'", keyType);
}

[[noreturn]] void raiseValiditySyntax(const char* text)
{
    ORRIN_RAISEF(ErrorCode::MALFORMED_TEXT, "Invalid validity syntax: '%s'", text);
}

// The fields of the start in the order they are written, each with the
// delimiters that may follow it; the last one may only be followed by the
// comma.
struct StartField {
    const char* delimiters;
    // lowest is the value a field keeps when the start ends before it. Month and day are 1 and the
    // time fields 0, so a start of just a year followed by a comma reads as the first day of that
    // year at midnight.
    int32_t lowest;
};
constexpr StartField START_FIELDS[] = {
    {"/,", 0}, // year
    {"/,", 1}, // month
    {" ,", 1}, // day
    {":,", 0}, // hour
    {":,", 0}, // minute
    {",", 0},  // second
};
constexpr size_t START_FIELD_COUNT = sizeof START_FIELDS / sizeof START_FIELDS[0];

// Reads the start up to and including its comma.
Time readStart(CstringTokenizer& tokenizer, const char* text)
{
    // A text that begins with the comma has no start, and now is used; the comma is consumed so
    // the duration parts follow.
    if (tokenizer.getRest().length > 0 && *tokenizer.getRest().data == ',') {
        tokenizer.getChar();
        return Time::now();
    }
    int32_t values[START_FIELD_COUNT];
    for (size_t i = 0; i < START_FIELD_COUNT; ++i)
        values[i] = START_FIELDS[i].lowest;
    for (size_t i = 0; i < START_FIELD_COUNT; ++i) {
        uint32_t value = 0;
        // readUintAndSkip consumes the number and the delimiter that ended it. A result of zero or
        // below means there was no number, or it was followed by none of this field's delimiters,
        // and the text is rejected.
        const int delimiter = tokenizer.readUintAndSkip(&value, START_FIELDS[i].delimiters);
        // Time takes signed fields: a larger number would wrap to another date.
        if (delimiter <= 0 || value > static_cast<uint32_t>(INT32_MAX))
            raiseValiditySyntax(text);
        values[i] = static_cast<int32_t>(value);
        // A comma ends the start early, and the later fields keep their lowest values; the second
        // accepts only the comma, so the loop never runs past it.
        if (delimiter == ',')
            break;
    }
    Time start;
    start.fromDateTime(values[0], values[1], values[2], values[3], values[4], values[5]);
    return start;
}

// Reads an optional "<count><unit>": 0, with nothing consumed, unless a
// number followed by the unit stands here. A number that ends the text is
// incomplete; one followed by another letter belongs to a later part.
uint32_t readDurationPart(CstringTokenizer& tokenizer, const char* unit, const char* text)
{
    uint32_t count = 0;
    // readUint leaves the unit in place, which is why getChar below consumes it.
    const int delimiter = tokenizer.readUint(&count, unit);
    if (delimiter < 0)
        return 0;
    // Zero means the number ran to the end of the text with no unit after it.
    if (delimiter == 0)
        raiseValiditySyntax(text);
    tokenizer.getChar();
    return count;
}

// The template's validity, its missing ends filled: notBefore now,
// notAfter one year after notBefore.
ValidityPeriod issuedValidity(const CrmfCertTemplate& tmpl)
{
    const CrmfOptionalValidity& asked = tmpl.getValidity();
    const bool given = tmpl.hasFields(CrmfCertTemplate::VALIDITY);
    // notBefore comes from the template only when the template has a validity and that validity
    // has a notBefore; otherwise it is now.
    const Time notBefore = given && asked.hasFields(CrmfOptionalValidity::NOT_BEFORE) ? asked.getNotBefore() : Time::now();
    Time notAfter = notBefore;
    if (given && asked.hasFields(CrmfOptionalValidity::NOT_AFTER))
        notAfter = asked.getNotAfter();
    else
        notAfter.addYears(1);
    ValidityPeriod period;
    period.setNotBefore(notBefore);
    period.setNotAfter(notAfter);
    return period;
}

// The template's version (raised to the required one when the flags ask),
// else the required one.
uint32_t issuedVersion(const CrmfCertTemplate& tmpl, uint32_t required, uint32_t issueFlags)
{
    if (!tmpl.hasFields(CrmfCertTemplate::VERSION))
        return required;
    const uint32_t asked = tmpl.getVersion();
    // With required 2 and asked 0, the result is 2 only when ISSUE_RAISE_VERSION is set; otherwise
    // 0 is used even though it is lower. An asked version above required is always kept.
    return (issueFlags & IntellPkiEntity::ISSUE_RAISE_VERSION) != 0 && asked < required ? required : asked;
}

} // namespace

IntellPkiEntity::IntellPkiEntity() : flags(0) {}

IntellPkiEntity::IntellPkiEntity(const IntellPkiEntity& other) = default;

// Copies the members one by one and does nothing on self-assignment.
IntellPkiEntity& IntellPkiEntity::operator=(const IntellPkiEntity& other)
{
    if (this != &other) {
        flags = other.flags;
        privateKey = other.privateKey;
        cipherKey = other.cipherKey;
        publicKey = other.publicKey;
        cert = other.cert;
        name = other.name;
        extensions = other.extensions;
        attributes = other.attributes;
    }
    return *this;
}

IntellPkiEntity::~IntellPkiEntity() = default;

bool IntellPkiEntity::hasExtensions() const
{
    // Extensions count as present when set directly, or when attributes were set and hold an
    // extension request.
    if ((flags & FLAG_EXTENSIONS) != 0)
        return true;
    return (flags & FLAG_ATTRIBUTES) != 0 && attributes.contains(Pkcs9Type::EXTENSION_REQUEST);
}

const SubjectPublicKeyInfo& IntellPkiEntity::getPublicKey() const
{
    if (!hasPublicKey())
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "This pki entity doesn't have public key.");
    return publicKey;
}

const X509Cert& IntellPkiEntity::getCert() const
{
    if (!hasCert())
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "This pki entiry doesn't have the certificate.");
    return cert;
}

String IntellPkiEntity::getNameText() const
{
    return name.toString();
}

// Both the private key and the certificate must be present; the cipher key, not the PKCS#8 form,
// becomes the private key of the result.
PrivateX509Cert IntellPkiEntity::getPrivateCert() const
{
    if (!hasPrivateKey())
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "This pki entity doesn't have private key.");
    if (!hasCert())
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "This pki entity doesn't have the certificate.");
    PrivateX509Cert privateCert;
    privateCert.setCert(cert);
    privateCert.setPrivateKey(cipherKey);
    return privateCert;
}

void IntellPkiEntity::setExtensions(const X509Extensions& value)
{
    extensions = value;
    // The setters only raise flags; nothing here clears one.
    flags |= FLAG_EXTENSIONS;
}

void IntellPkiEntity::setAttributes(const X501Attributes& value)
{
    attributes = value;
    flags |= FLAG_ATTRIBUTES;
}

void IntellPkiEntity::generateKeyPair(const char* keyType, uint32_t bits)
{
    if (keyType == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "KeyType is required.");
    // The pair and its cipher key are fully built before any member is assigned, so an unsupported
    // type or a failed generation leaves the entity unchanged.
    const GeneratedPair pair = generatePair(keyType, bits);
    CipherKeyPtr key = CipherKeyUtil::createCipherKeyByPkcs8(pair.pkcs8);
    privateKey = pair.pkcs8;
    publicKey = pair.spki;
    cipherKey = key;
    flags |= FLAG_PRIVATE_KEY | FLAG_CIPHER_KEY | FLAG_PUBLIC_KEY;
}

CrmfOptionalValidity IntellPkiEntity::buildValidityPeriod(const char* text)
{
    if (text == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Validity string is required.");
    CstringTokenizer tokenizer(cstring(text, static_cast<uint32_t>(std::strlen(text))), nullptr, nullptr);
    const Time start = readStart(tokenizer, text);
    const uint32_t years = readDurationPart(tokenizer, "y", text);
    const uint32_t months = readDurationPart(tokenizer, "m", text);
    const uint32_t days = readDurationPart(tokenizer, "d", text);
    // Parts must appear in y, m, d order. For "…,6m1y", the y read finds 6 followed by m and
    // consumes nothing, m reads 6, and d finds 1 followed by y. That leaves "1y" unread, and the
    // text is rejected.
    if (!tokenizer.isEnd())
        raiseValiditySyntax(text);
    Time end = start;
    // With no duration parts the end equals the start. Days are added first, then years, then
    // months.
    end.addDays(days).addYears(years).addMonths(months);
    CrmfOptionalValidity validity;
    validity.setNotBefore(start);
    validity.setNotAfter(end);
    return validity;
}

// A wanted algorithm is kept only when its ALG value lies between first and last in the AlgId
// enumeration. RSA keys accept the range from MD2_WITH_RSA to OIW_SHA1_WITH_RSA, while DSA and DH
// keys accept only their single algorithm. Anything else, including a null wanted, gives the
// fallback.
AlgId IntellPkiEntity::selectSignatureAlgorithm(CipherKey& key, const AlgId* wanted)
{
    AlgId::ALG first;
    AlgId::ALG last;
    AlgId::ALG fallback;
    switch (key.getKeyType()) {
    case CipherKey::RSA_PRIVATE:
        first = AlgId::MD2_WITH_RSA;
        last = AlgId::OIW_SHA1_WITH_RSA;
        fallback = AlgId::SHA1_WITH_RSA;
        break;
    case CipherKey::DSA_PRIVATE:
        first = last = fallback = AlgId::DSA_WITH_SHA1;
        break;
    case CipherKey::DH_PRIVATE:
        first = last = fallback = AlgId::DH_POP;
        break;
    default:
        // Any key type other than the three private kinds raises.
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unsupported private key: type = %d.", static_cast<int>(key.getKeyType()));
    }
    if (wanted != nullptr && wanted->getAlg() >= first && wanted->getAlg() <= last)
        return *wanted;
    return AlgId(fallback);
}

X509Extensions IntellPkiEntity::mergeReqExtensions() const
{
    if (!hasExtensions())
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "This entity doesn't have extension request.");
    // The entity's own extensions come first; they are empty when only attributes were set.
    X509Extensions merged = extensions;
    if ((flags & FLAG_ATTRIBUTES) == 0)
        return merged;
    for (const X501Attribute& attribute : attributes.select(Pkcs9Type::EXTENSION_REQUEST)) {
        const Pkcs9ExtensionRequest request(attribute);
        // While nothing has been merged yet, the request's set replaces the empty result;
        // afterwards each extension is passed to add one at a time.
        if (merged.empty()) {
            merged = request.getExtensions();
            continue;
        }
        for (const X509Extension& extension : request.getExtensions())
            merged.add(extension);
    }
    return merged;
}

CrmfCertTemplate IntellPkiEntity::createSelfSignedCertTemplate(const char* validity) const
{
    if (validity == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Validity is required.");
    if (!hasKeyPair())
        ORRIN_RAISEF(ErrorCode::NOT_FOUND, "'%s' doesn't have keypair.", messageName().c_str());
    CrmfCertTemplate tmpl;
    // Each call draws a new random serial, so two templates never share one by construction.
    tmpl.setSerialNumber(randomSerialNumber());
    // A null wanted algorithm yields the key type's fallback algorithm.
    tmpl.setSigningAlg(selectSignatureAlgorithm(*requireCipherKey(), nullptr));
    tmpl.setValidity(buildValidityPeriod(validity));
    tmpl.setSubject(name);
    // Subject and issuer are both the entity's name, which makes authorityKeyId treat the template
    // as self-issued.
    tmpl.setIssuer(name);
    tmpl.setPublicKey(getPublicKey());
    if (hasExtensions())
        tmpl.setExtensions(mergeReqExtensions());
    return tmpl;
}

IntellPkiEntity IntellPkiEntity::issueSelfSignedCert(const CrmfCertTemplate& tmpl, uint32_t issueFlags) const
{
    if (!hasPrivateKey())
        ORRIN_RAISEF(ErrorCode::NOT_FOUND, "'%s' doesn't have private key.", messageName().c_str());
    // Signing uses the cipher key, and requireCipherKey raises if it is null even when the
    // private-key flag is set.
    const CipherKeyPtr key = requireCipherKey();
    X509CertFields fields;

    // The template's serial is kept unless ISSUE_NEW_SERIAL is set or the template has none.
    const bool keepSerial = tmpl.hasFields(CrmfCertTemplate::SERIAL_NUMBER) && (issueFlags & ISSUE_NEW_SERIAL) == 0;
    fields.setSerialNumber(keepSerial ? tmpl.getSerialNumber() : randomSerialNumber());

    // With no template algorithm, the current certificate's algorithm is reused if it suits the
    // key. With ISSUE_CHECK_SIGNING_ALG, the template's algorithm is checked against the key's
    // range and replaced by the fallback if it does not fit. Otherwise the template's algorithm is
    // used unchecked.
    if (!tmpl.hasFields(CrmfCertTemplate::SIGNING_ALG))
        fields.setSignature(selectSignatureAlgorithm(*key, hasCert() ? &cert.getSignatureAlgorithm() : nullptr));
    else if ((issueFlags & ISSUE_CHECK_SIGNING_ALG) != 0)
        fields.setSignature(selectSignatureAlgorithm(*key, &tmpl.getSigningAlg()));
    else
        fields.setSignature(tmpl.getSigningAlg());
    fields.setValidity(issuedValidity(tmpl));

    if (tmpl.hasFields(CrmfCertTemplate::SUBJECT))
        fields.setSubject(tmpl.getSubject());
    // The entity's own name is the issuer when ISSUE_OWN_ISSUER is set or the template names no
    // issuer.
    const bool ownIssuer = (issueFlags & ISSUE_OWN_ISSUER) != 0 || !tmpl.hasFields(CrmfCertTemplate::ISSUER);
    fields.setIssuer(ownIssuer ? name : tmpl.getIssuer());
    if ((issueFlags & ISSUE_OWN_PUBLIC_KEY) != 0 || !tmpl.hasFields(CrmfCertTemplate::PUBLIC_KEY)) {
        if (!hasPublicKey())
            ORRIN_RAISEF(ErrorCode::NOT_FOUND, "'%s' doesn't have public key.", messageName().c_str());
        fields.setSubjectPublicKeyInfo(publicKey);
    } else {
        fields.setSubjectPublicKeyInfo(tmpl.getPublicKey());
    }
    if (tmpl.hasFields(CrmfCertTemplate::ISSUER_UID))
        fields.setIssuerUniqueId(tmpl.getIssuerUID());
    if (tmpl.hasFields(CrmfCertTemplate::SUBJECT_UID))
        fields.setSubjectUniqueId(tmpl.getSubjectUID());
    if (tmpl.hasFields(CrmfCertTemplate::EXTENSIONS))
        fields.setExtensions(buildExtensions(tmpl, tmpl, issueFlags));

    // The version is set last so that getRequiredVersion sees the finished fields.
    fields.setVersion(issuedVersion(tmpl, fields.getRequiredVersion(), issueFlags));

    X509SignedCertFields signedFields;
    signedFields.sign(fields, *key);

    // The issued entity receives the certificate, public key and name from the signed fields;
    // extensions and attributes are not carried over.
    IntellPkiEntity issued;
    issued.cert = X509Cert(signedFields.toDer());
    issued.publicKey = fields.getSubjectPublicKeyInfo();
    issued.name = fields.getSubject();
    issued.flags = FLAG_PUBLIC_KEY | FLAG_CERT;
    if ((flags & FLAG_PRIVATE_KEY) != 0) {
        issued.privateKey = privateKey;
        issued.flags |= FLAG_PRIVATE_KEY;
    }
    // The cipher key is carried over and flagged; it is non-null here because requireCipherKey
    // passed above.
    issued.cipherKey = cipherKey;
    issued.flags |= FLAG_CIPHER_KEY;
    return issued;
}

IntellPkiEntity IntellPkiEntity::createSelfSignedEntity(const char* validity) const
{
    // Starting from a full copy keeps this entity's keys, extensions and attributes; only the
    // certificate, public key and name come from the issued entity. With issueFlags 0, the built
    // template's serial, algorithm, issuer and public key are used as they are.
    IntellPkiEntity copy(*this);
    const IntellPkiEntity issued = issueSelfSignedCert(createSelfSignedCertTemplate(validity), 0);
    copy.cert = issued.getCert();
    copy.publicKey = issued.getPublicKey();
    copy.name = issued.getName();
    copy.flags |= FLAG_PUBLIC_KEY | FLAG_CERT;
    return copy;
}

X509Extensions IntellPkiEntity::buildExtensions(const CrmfCertTemplate& certTemplate,
                                                const CrmfCertTemplate& issuerTemplate, uint32_t issueFlags)
{
    // The template's extensions are returned untouched unless a key-id flag is set; otherwise the
    // matching extensions are rewritten inside this copy.
    X509Extensions result = certTemplate.getExtensions();
    if ((issueFlags & (ISSUE_SUBJECT_KEY_ID | ISSUE_AUTHORITY_KEY_ID)) == 0)
        return result;
    for (X509Extension& extension : result) {
        const Bytes& type = extension.getExtnId();
        if ((issueFlags & ISSUE_SUBJECT_KEY_ID) != 0 && type == X509ExtensionType::SUBJECT_KEY_ID)
            refreshSubjectKeyId(extension, certTemplate);
        else if ((issueFlags & ISSUE_AUTHORITY_KEY_ID) != 0 && type == X509ExtensionType::AUTHORITY_KEY_ID)
            refreshAuthorityKeyId(extension, certTemplate, issuerTemplate);
        else if ((issueFlags & ISSUE_AUTHORITY_KEY_ID) != 0 && type == X509ExtensionType::OLD_AUTHORITY_KEY_ID)
            refreshOldAuthorityKeyId(extension, certTemplate, issuerTemplate);
    }
    return result;
}

String IntellPkiEntity::messageName() const
{
    String text = getNameText();
    // A null name text becomes an empty string, so the "%s" in the error messages never receives a
    // null pointer.
    return text.c_str() == nullptr ? String("") : text;
}

CipherKeyPtr IntellPkiEntity::requireCipherKey() const
{
    if (cipherKey.isNull())
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Null pointer exception.");
    return cipherKey;
}

BigInt IntellPkiEntity::randomSerialNumber()
{
    // Serial numbers are positive: a draw of all zero bits is drawn again.
    BigInt serial;
    do
        serial.getCore().randBits(SERIAL_NUMBER_BITS).abs();
    while (serial.compare(0) == 0);
    return serial;
}

void IntellPkiEntity::refreshSubjectKeyId(X509Extension& extension, const CrmfCertTemplate& certTemplate)
{
    // The existing value is parsed and only its key identifier is replaced, by the template public
    // key's id, before being re-encoded.
    X509SubjectKeyIdValue value(static_cast<cbytes>(extension.getExtnValue()));
    value.setKeyIdentifier(certTemplate.getPublicKey().getPublicKeyId());
    extension.setExtnValue(value.toDer());
}

void IntellPkiEntity::refreshAuthorityKeyId(X509Extension& extension, const CrmfCertTemplate& certTemplate,
                                            const CrmfCertTemplate& issuerTemplate)
{
    X509AuthorityKeyIdValue value(static_cast<cbytes>(extension.getExtnValue()));
    // Only fields already present in the extension are refreshed; absent ones stay absent. The
    // issuer name and serial come from the issuer template.
    if (value.hasFields(X509AuthorityKeyIdValue::KEY_IDENTIFIER))
        value.setKeyIdentifier(authorityKeyId(certTemplate, issuerTemplate));
    if (value.hasFields(X509AuthorityKeyIdValue::AUTHORITY_CERT_ISSUER)) {
        X501GeneralNames issuerNames;
        issuerNames.addDirectoryName(issuerTemplate.getSubject());
        value.setAuthorityCertIssuer(issuerNames);
    }
    if (value.hasFields(X509AuthorityKeyIdValue::AUTHORITY_CERT_SERIAL_NUMBER))
        value.setAuthorityCertSerialNumber(issuerTemplate.getSerialNumber());
    extension.setExtnValue(value.toDer());
}

void IntellPkiEntity::refreshOldAuthorityKeyId(X509Extension& extension, const CrmfCertTemplate& certTemplate,
                                               const CrmfCertTemplate& issuerTemplate)
{
    X509OldAuthorityKeyIdValue value(static_cast<cbytes>(extension.getExtnValue()));
    if (value.hasFields(X509OldAuthorityKeyIdValue::KEY_IDENTIFIER))
        value.setKeyIdentifier(authorityKeyId(certTemplate, issuerTemplate));
    // The old form takes the issuer's name directly, not wrapped in general names.
    if (value.hasFields(X509OldAuthorityKeyIdValue::CERT_ISSUER))
        value.setAuthorityCertIssuer(issuerTemplate.getSubject());
    if (value.hasFields(X509OldAuthorityKeyIdValue::CERT_SERIAL_NUMBER))
        value.setAuthorityCertSerialNumber(issuerTemplate.getSerialNumber());
    extension.setExtnValue(value.toDer());
}

Bytes IntellPkiEntity::authorityKeyId(const CrmfCertTemplate& certTemplate, const CrmfCertTemplate& issuerTemplate)
{
    // When the subjects match exactly, the certificate's own key is the authority key; otherwise
    // the issuer template's key is used.
    const bool selfIssued = issuerTemplate.getSubject().equalsExactly(certTemplate.getSubject());
    return (selfIssued ? certTemplate : issuerTemplate).getPublicKey().getPublicKeyId();
}

} // namespace orrin
