// Issuing certificates from templates under the issue flags, and the
// extensions an entity carries into its template.

#include "orrin_intell_pki_entity.h"

#include "orrin_der_encoder.h"
#include "orrin_error_codes.h"
#include "orrin_pkcs9_extension_request.h"
#include "orrin_pkcs9_type.h"
#include "orrin_time.h"
#include "orrin_x509_authority_key_id_value.h"
#include "orrin_x509_extension_type.h"
#include "orrin_x509_subject_key_id_value.h"

#include "expect_raise.h"
#include "outside_tool.h"
#include "prerequisite.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using orrin::AlgId;
using orrin::Bytes;
using orrin::CrmfCertTemplate;
using orrin::CrmfOptionalValidity;
using orrin::IntellPkiEntity;
using orrin::X509CertFields;
using orrin::X509Extensions;
using test_support::expectRaise;

// DER pieces written out by hand, so that the inputs do not depend on the
// encoders under test.
std::string tlv(uint8_t tag, const std::string& content)
{
    // The DER length is written in short form below 128 octets. Otherwise it uses long form with
    // one (0x81) or two (0x82) length octets, so content must stay below 65536 octets. Example:
    // 200 octets of content give tag, 0x81, 0xC8.
    std::string out(1, static_cast<char>(tag));
    const size_t n = content.size();
    if (n < 0x80) {
        out += static_cast<char>(n);
    } else if (n < 0x100) {
        out += '\x81';
        out += static_cast<char>(n);
    } else {
        out += '\x82';
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xFF);
    }
    return out + content;
}

// Turns hand-built DER text into Bytes for the fromBer parsers, narrowing the length to uint32_t.
Bytes bytesOf(const std::string& s)
{
    return Bytes(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()));
}

// The reverse of bytesOf: turns encoded octets into a string so they can be written to files or
// compared.
std::string text(const orrin::cbytes& octets)
{
    return std::string(reinterpret_cast<const char*>(octets.data), octets.length);
}

// Extension { extnID 2.5.29.<last>, extnValue }.
std::string extension(uint8_t last, const std::string& value)
{
    // The critical flag is left out, so each extension takes the DER default of not critical.
    return tlv(0x30, tlv(0x06, std::string("\x55\x1D", 2) + static_cast<char>(last)) + tlv(0x04, value));
}

const std::string OLD_KEY_ID("\xDE\xAD\xBE\xEF", 4);
// SubjectKeyIdentifier with an arbitrary identifier.
const std::string SKI = extension(0x0E, tlv(0x04, OLD_KEY_ID));
// AuthorityKeyIdentifier with all three fields, each arbitrary.
const std::string AKI =
    extension(0x23, tlv(0x30, tlv(0x80, OLD_KEY_ID) + tlv(0xA1, tlv(0xA4, tlv(0x30, ""))) + tlv(0x82, "\x05")));
// Name: CN=Entity.
const std::string NAME = tlv(0x30, tlv(0x31, tlv(0x30, tlv(0x06, "\x55\x04\x03") + tlv(0x0C, "Entity"))));

// The extension list parser expects one outer SEQUENCE, so the extensions are wrapped here.
// Callers can therefore join extensions with + (e.g. SKI + AKI), and their order is kept.
X509Extensions extensionsOf(const std::string& der)
{
    X509Extensions list;
    list.fromBer(static_cast<orrin::cbytes>(bytesOf(tlv(0x30, der))));
    return list;
}

// Parses NAME anew on each call; the tests compare it to issued names with equalsExactly.
orrin::X501Dn entityName()
{
    orrin::X501Dn name;
    name.fromBer(static_cast<orrin::cbytes>(bytesOf(NAME)));
    return name;
}

// The key pair and name are made once, on first call, and the entity is shared by all tests.
// Because it is const, tests copy it before setting extensions or attributes.
const IntellPkiEntity& rsaEntity()
{
    static const IntellPkiEntity entity = [] {
        IntellPkiEntity made;
        made.generateKeyPair("RSA", 1024);
        made.setName(entityName());
        return made;
    }();
    return entity;
}

// Assigns the issued entity to the caller's object and returns a reference into its certificate.
// The reference stays valid only until that object is assigned again, so tests read it before
// issuing anew.
const X509CertFields& issue(const CrmfCertTemplate& tmpl, uint32_t flags, IntellPkiEntity& issued)
{
    issued = rsaEntity().issueSelfSignedCert(tmpl, flags);
    return issued.getCert().getCertFields();
}

TEST(IntellPkiEntityIssueTest, TemplateOfTheEntity)
{
    // Validity text is a start and a length separated by a comma. Other tests leave the start
    // empty (',1y'), and text without a comma is refused as malformed.
    const CrmfCertTemplate tmpl = rsaEntity().createSelfSignedCertTemplate("2020/1/1,1y");
    EXPECT_TRUE(tmpl.hasFields(CrmfCertTemplate::SERIAL_NUMBER | CrmfCertTemplate::SIGNING_ALG |
                               CrmfCertTemplate::ISSUER | CrmfCertTemplate::VALIDITY | CrmfCertTemplate::SUBJECT |
                               CrmfCertTemplate::PUBLIC_KEY));
    // The template sets no version and no extensions, and
    // SelfSignedEntityIsACopyWithTheCertificate shows the resulting certificate is version 1.
    for (uint32_t absent : {CrmfCertTemplate::VERSION, CrmfCertTemplate::ISSUER_UID, CrmfCertTemplate::SUBJECT_UID,
                            CrmfCertTemplate::EXTENSIONS})
        EXPECT_FALSE(tmpl.hasFields(absent)) << absent;
    EXPECT_EQ(AlgId::SHA1_WITH_RSA, tmpl.getSigningAlg().getAlg());
    EXPECT_TRUE(tmpl.getSubject().equalsExactly(entityName()));
    EXPECT_TRUE(tmpl.getIssuer().equalsExactly(entityName()));
    EXPECT_TRUE(tmpl.getPublicKey().equals(rsaEntity().getPublicKey()));
    // A positive serial of at most 159 bits fills at most 20 octets with the top bit clear, so its
    // DER INTEGER needs no extra sign octet.
    EXPECT_GT(tmpl.getSerialNumber().compare(0), 0);
    EXPECT_LE(tmpl.getSerialNumber().getCore().getBitLength(), 159u);
}

// A serial of 160 random bits would need a 21st DER octet for the sign about
// every second time; 64 fresh serials all staying within 20 octets (and all
// positive) would happen by chance with 160 bits once in 2^64.
TEST(IntellPkiEntityIssueTest, SerialNumbersArePositiveAndFitTwentyOctets)
{
    for (int i = 0; i < 64; ++i) {
        const orrin::BigInt serial = rsaEntity().createSelfSignedCertTemplate(",1y").getSerialNumber();
        EXPECT_GT(serial.compare(0), 0);
        orrin::DerEncoder encoder;
        encoder.addInteger(serial, 2);
        const orrin::Bytes der = encoder.getBytes();
        ASSERT_GE(der.length(), 2u);
        // Index 1 is the DER length octet. A length up to 20 is always in short form, while a
        // longer serial would need a length above 20, so the check fails either way.
        EXPECT_LE(der.data()[1], 20u) << "DER INTEGER content of " << der.length() - 2 << " octets";
    }
}

TEST(IntellPkiEntityIssueTest, TemplateAndIssueRefuseEntitiesWithoutKeys)
{
    IntellPkiEntity named;
    named.setName(entityName());
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, "Validity is required.",
                [&] { rsaEntity().createSelfSignedCertTemplate(nullptr); });
    // Errors name the entity by its name as text ('cn=Entity'), and an unnamed entity as ''.
    // Templating needs the whole key pair, while issuing reports the missing private key.
    expectRaise(orrin::ErrorCode::NOT_FOUND, "'cn=Entity' doesn't have keypair.",
                [&] { named.createSelfSignedCertTemplate(",1y"); });
    expectRaise(orrin::ErrorCode::NOT_FOUND, "'cn=Entity' doesn't have private key.",
                [&] { named.issueSelfSignedCert(CrmfCertTemplate(), 0); });
    expectRaise(orrin::ErrorCode::NOT_FOUND, "'' doesn't have keypair.",
                [&] { IntellPkiEntity().createSelfSignedEntity(",1y"); });
    // Text holding only a length, without the comma, is malformed.
    expectRaise(orrin::ErrorCode::MALFORMED_TEXT, "Invalid validity syntax: '1y'",
                [&] { rsaEntity().createSelfSignedEntity("1y"); });
}

TEST(IntellPkiEntityIssueTest, SelfSignedEntityIsACopyWithTheCertificate)
{
    // Copied because rsaEntity() is const and createSelfSignedEntity is called on a mutable
    // entity.
    IntellPkiEntity entity = rsaEntity();
    const IntellPkiEntity issued = entity.createSelfSignedEntity(",1y");
    EXPECT_FALSE(entity.hasCert());
    EXPECT_TRUE(issued.hasCert());
    // Two separately issued copies return the same peek() value for their private key, as the
    // message says.
    EXPECT_EQ(entity.createSelfSignedEntity(",1y").getPrivateCert().getPrivateKey().peek(),
              issued.getPrivateCert().getPrivateKey().peek())
        << "copies share the cipher key";
    const X509CertFields& fields = issued.getCert().getCertFields();
    EXPECT_TRUE(fields.getSubject().equalsExactly(entityName()));
    EXPECT_TRUE(fields.getIssuer().equalsExactly(entityName()));
    EXPECT_TRUE(fields.getSubjectPublicKeyInfo().equals(entity.getPublicKey()));
    // Issued without extensions, the certificate stays at version 1.
    EXPECT_EQ(1u, fields.getVersion());
    EXPECT_TRUE(issued.getPrivateCert().getCert().getDer() == issued.getCert().getDer());
}

TEST(IntellPkiEntityIssueTest, EmptyTemplateIsFilledFromTheEntity)
{
    IntellPkiEntity issued;
    // before and after bracket the issue, so notBefore can be checked to be 'now' without a fixed
    // time.
    const int64_t before = orrin::Time::now().getJulianSecond();
    const X509CertFields& fields = issue(CrmfCertTemplate(), 0, issued);
    const int64_t after = orrin::Time::now().getJulianSecond();
    EXPECT_EQ(AlgId::SHA1_WITH_RSA, fields.getSignature().getAlg());
    // An empty template has no subject, so the certificate's subject is the empty name; the
    // issuer, though, comes from the entity.
    EXPECT_EQ(0u, fields.getSubject().size());
    EXPECT_TRUE(fields.getIssuer().equalsExactly(entityName()));
    EXPECT_TRUE(fields.getSubjectPublicKeyInfo().equals(rsaEntity().getPublicKey()));
    const int64_t start = fields.getValidity().getNotBefore().getJulianSecond();
    EXPECT_LE(before, start);
    EXPECT_GE(after, start);
    // With no end given, notAfter is notBefore plus one calendar year as addYears computes it.
    orrin::Time yearLater = fields.getValidity().getNotBefore();
    yearLater.addYears(1);
    EXPECT_EQ(yearLater.getJulianSecond(), fields.getValidity().getNotAfter().getJulianSecond());
    // The issued entity holds the certificate's subject and the keys, no
    // extensions.
    EXPECT_EQ(0u, issued.getName().size());
    EXPECT_TRUE(issued.hasPrivateKey());
    EXPECT_FALSE(issued.hasExtensions());
}

TEST(IntellPkiEntityIssueTest, ValidityWithOnlyNotBeforeLastsAYear)
{
    // The start is a leap day. The next year has no such day, so the expected end is the last day
    // of that February at the same hour.
    CrmfCertTemplate tmpl;
    CrmfOptionalValidity validity;
    orrin::Time start;
    start.fromDateTime(2024, 2, 29, 12, 0, 0);
    validity.setNotBefore(start);
    tmpl.setValidity(validity);
    IntellPkiEntity issued;
    const X509CertFields& fields = issue(tmpl, 0, issued);
    orrin::Time end;
    end.fromDateTime(2025, 2, 28, 12, 0, 0);
    EXPECT_EQ(start.getJulianSecond(), fields.getValidity().getNotBefore().getJulianSecond());
    EXPECT_EQ(end.getJulianSecond(), fields.getValidity().getNotAfter().getJulianSecond());
}

TEST(IntellPkiEntityIssueTest, FlagsDecideBetweenTemplateAndEntity)
{
    orrin::X501Dn other;
    // A second name, so the resulting issuer shows whether it came from the template or the
    // entity.
    other.fromBer(static_cast<orrin::cbytes>(
        bytesOf(tlv(0x30, tlv(0x31, tlv(0x30, tlv(0x06, "\x55\x04\x03") + tlv(0x0C, "Other")))))));
    IntellPkiEntity otherKey;
    // A different key, so the certificate's public key shows which source was used.
    otherKey.generateKeyPair("RSA", 512);

    CrmfCertTemplate tmpl;
    tmpl.setSigningAlg(AlgId(AlgId::DSA_WITH_SHA1));
    tmpl.setSerialNumber(orrin::BigInt(12345));
    tmpl.setIssuer(other);
    tmpl.setPublicKey(otherKey.getPublicKey());
    tmpl.setVersion(1);
    tmpl.setExtensions(extensionsOf(SKI));

    IntellPkiEntity issued;
    // With all five flags the algorithm becomes one the RSA key can sign with, and a new serial
    // replaces 12345. The issuer and public key come from the entity, and the template's version 1
    // is raised to 3 to carry the SKI extension.
    const uint32_t all = IntellPkiEntity::ISSUE_RAISE_VERSION | IntellPkiEntity::ISSUE_NEW_SERIAL |
                         IntellPkiEntity::ISSUE_CHECK_SIGNING_ALG | IntellPkiEntity::ISSUE_OWN_ISSUER |
                         IntellPkiEntity::ISSUE_OWN_PUBLIC_KEY;
    const X509CertFields& fields = issue(tmpl, all, issued);
    EXPECT_EQ(AlgId::SHA1_WITH_RSA, fields.getSignature().getAlg());
    EXPECT_NE(0, fields.getSerialNumber().compare(12345));
    EXPECT_TRUE(fields.getIssuer().equalsExactly(entityName()));
    EXPECT_TRUE(fields.getSubjectPublicKeyInfo().equals(rsaEntity().getPublicKey()));
    EXPECT_EQ(3u, fields.getVersion());
    EXPECT_EQ(1u, fields.getExtensions().size());

    // Without the flags the template stands, even where it does not fit the
    // key: an RSA key refuses to sign with dsa-with-sha1.
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, nullptr, [&] { rsaEntity().issueSelfSignedCert(tmpl, 0); });
    // With an algorithm the RSA key can use, all other template fields are kept, even a public key
    // that is not the signer's. The issued entity then holds otherKey's public key.
    tmpl.setSigningAlg(AlgId(AlgId::SHA2_256_WITH_RSA));
    const X509CertFields& kept = issue(tmpl, 0, issued);
    EXPECT_EQ(AlgId::SHA2_256_WITH_RSA, kept.getSignature().getAlg());
    EXPECT_EQ(0, kept.getSerialNumber().compare(12345));
    EXPECT_TRUE(kept.getIssuer().equalsExactly(other));
    EXPECT_TRUE(kept.getSubjectPublicKeyInfo().equals(otherKey.getPublicKey()));
    EXPECT_TRUE(issued.getPublicKey().equals(otherKey.getPublicKey()));
    // Version 1 is kept even though an extension is present, since ISSUE_RAISE_VERSION is off.
    EXPECT_EQ(1u, kept.getVersion());
}

TEST(IntellPkiEntityIssueTest, KeyIdentifierExtensionsAreRefreshedOnlyWhenAsked)
{
    CrmfCertTemplate tmpl = rsaEntity().createSelfSignedCertTemplate(",1y");
    tmpl.setExtensions(extensionsOf(SKI + AKI));
    const Bytes keyId = rsaEntity().getPublicKey().getPublicKeyId();

    // With flags 0 the extensions come back with the same DER as the template's.
    const X509Extensions kept = IntellPkiEntity::buildExtensions(tmpl, tmpl, 0);
    EXPECT_TRUE(kept.toDer() == tmpl.getExtensions().toDer());

    // The two key-identifier flags replace both identifiers with the entity key's id, and AKI gets
    // the template's serial and one issuer name. SKI stays first and AKI last.
    const X509Extensions refreshed = IntellPkiEntity::buildExtensions(
        tmpl, tmpl, IntellPkiEntity::ISSUE_SUBJECT_KEY_ID | IntellPkiEntity::ISSUE_AUTHORITY_KEY_ID);
    ASSERT_EQ(2u, refreshed.size());
    const orrin::X509SubjectKeyIdValue ski(static_cast<orrin::cbytes>(refreshed.front().getExtnValue()));
    EXPECT_TRUE(ski.getKeyIdentifier() == keyId);
    const orrin::X509AuthorityKeyIdValue aki(static_cast<orrin::cbytes>(refreshed.back().getExtnValue()));
    EXPECT_TRUE(aki.getKeyIdentifier() == keyId);
    EXPECT_EQ(0, aki.getAuthorityCertSerialNumber().compare(tmpl.getSerialNumber()));
    EXPECT_EQ(1u, aki.getAuthorityCertIssuer().size());
    // The template is unchanged.
    EXPECT_TRUE(tmpl.getExtensions().toDer() == extensionsOf(SKI + AKI).toDer());
}

TEST(IntellPkiEntityIssueTest, ExtensionsOfTheEntityAndItsRequestsAreMerged)
{
    IntellPkiEntity entity = rsaEntity();
    // A fresh copy has no attributes, so there is no request to merge.
    expectRaise(orrin::ErrorCode::NOT_FOUND, "This entity doesn't have extension request.",
                [&] { entity.mergeReqExtensions(); });

    orrin::Pkcs9ExtensionRequest request;
    request.setExtensions(extensionsOf(AKI));
    orrin::X501Attributes attributes;
    // The request travels as a PKCS#9 attribute; once it is set, the entity counts its extensions
    // as present.
    attributes.add(request.toAttribute());
    entity.setAttributes(attributes);
    EXPECT_TRUE(entity.hasExtensions());
    EXPECT_EQ(1u, entity.mergeReqExtensions().size());

    entity.setExtensions(extensionsOf(SKI));
    // The entity's own SKI comes first and the request's AKI after it.
    const X509Extensions merged = entity.mergeReqExtensions();
    ASSERT_EQ(2u, merged.size());
    EXPECT_TRUE(merged.front().getExtnId() == orrin::X509ExtensionType::SUBJECT_KEY_ID);
    EXPECT_TRUE(merged.back().getExtnId() == orrin::X509ExtensionType::AUTHORITY_KEY_ID);
    EXPECT_TRUE(entity.createSelfSignedCertTemplate(",1y").hasFields(CrmfCertTemplate::EXTENSIONS));
    // The merged extensions reach the template, and the issued certificate is version 3.
    EXPECT_EQ(3u, entity.createSelfSignedEntity(",1y").getCert().getCertFields().getVersion());

    IntellPkiEntity withoutRequest = rsaEntity();
    // Empty attributes drop the request, and this copy has no extensions of its own.
    withoutRequest.setAttributes(orrin::X501Attributes());
    EXPECT_FALSE(withoutRequest.hasExtensions());
}

// openssl and python's cryptography judge a version 3 certificate whose key
// identifiers the issue recomputed: both must be the SHA-1 identifier of the
// certified key, and the authority fields must name the issuer.
TEST(IntellPkiEntityIssueTest, OutsideToolsAcceptRefreshedKeyIdentifiers)
{
    if (!outside_tool::haveCommand("openssl"))
        MISSING_PREREQUISITE() << "openssl is not installed";
    REQUIRE_PYTHON();
    IntellPkiEntity entity = rsaEntity();
    entity.setExtensions(extensionsOf(SKI + AKI));
    // Both flags recompute the arbitrary SKI and AKI the entity carries, which the checks below
    // compare with the key's real identifier.
    const IntellPkiEntity issued = entity.issueSelfSignedCert(
        entity.createSelfSignedCertTemplate(",1y"),
        IntellPkiEntity::ISSUE_SUBJECT_KEY_ID | IntellPkiEntity::ISSUE_AUTHORITY_KEY_ID);
    test_support::TempDir directory;
    ASSERT_TRUE(directory.write("c.der", text(issued.getCert().getDer())));
    const std::string program = R"(import sys
from cryptography import x509
from cryptography.hazmat.primitives.asymmetric import padding
def verify_self_signed(cert):
    # verify_directly_issued_by for versions of the module that lack it
    assert cert.issuer == cert.subject
    cert.public_key().verify(cert.signature, cert.tbs_certificate_bytes, padding.PKCS1v15(),
                             cert.signature_hash_algorithm)
cert = x509.load_der_x509_certificate(open(sys.argv[1], 'rb').read())
verify_self_signed(cert)
expected = x509.SubjectKeyIdentifier.from_public_key(cert.public_key()).digest
ski = cert.extensions.get_extension_for_class(x509.SubjectKeyIdentifier).value
aki = cert.extensions.get_extension_for_class(x509.AuthorityKeyIdentifier).value
print(cert.version.name, ski.digest == expected, aki.key_identifier == expected,
      aki.authority_cert_serial_number == cert.serial_number,
      [n.value for n in aki.authority_cert_issuer] == [cert.issuer])
)";
    ASSERT_TRUE(directory.write("check.py", program));
    const auto python = outside_tool::runCommand(
        std::string(outside_tool::PYTHON) + " " + directory.file("check.py") + " " + directory.file("c.der") + " 2>&1",
        "");
    // Python prints the version and four comparisons. Its error output is merged into the captured
    // output, so any failed assertion or traceback makes this line differ.
    EXPECT_EQ("v3 True True True True\n", python.output);
    // The DER is converted to PEM, and the certificate is verified with itself as the only CA.
    // -auth_level 0 keeps the security level from rejecting the signature's digest.
    const auto openssl = outside_tool::runCommand("openssl x509 -inform DER -in " + directory.file("c.der") +
                                                      " -out " + directory.file("c.pem") +
                                                      " && openssl verify -auth_level 0 -no-CApath -CAfile " +
                                                      directory.file("c.pem") + " " + directory.file("c.pem") + " 2>&1",
                                                  "");
    EXPECT_EQ(0, openssl.status) << openssl.output;
}

} // namespace
