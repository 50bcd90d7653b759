// Certificates that the openssl command line made (RSA and DSA keys,
// version 1 and version 3, with and without extensions) read to the fields
// that python's cryptography finds in them, and write back unchanged. So do
// every certificate of the system's CA bundle and certificates that python
// signed over what certificate writers rarely produce (a GeneralizedTime
// before 2050, a version 1 certificate with extensions): their TBS
// re-encodes to the bytes cryptography says were signed.

#include "orrin_alg_id.h"
#include "orrin_x509_cert.h"
#include "orrin_x509_cert_fields.h"
#include "orrin_x509_extensions.h"

#include "asn1_oracle_files.h"
#include "asn1_test_support.h"
#include "openssl_oracle.h"
#include "prerequisite.h"
#include "python_oracle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using asn1_test::fromString;
using asn1_test::hexOf;

// For each DER certificate file named on the input lines: version (the DER
// value), serial number, signature algorithm OID, TBSCertificate, issuer
// and subject DER, validity as POSIX seconds, public key information DER,
// the extensions as OID octets and criticality, and the signature.
const char* const CRYPTOGRAPHY_FIELDS = R"(
import sys, calendar
from cryptography import x509
from cryptography.hazmat.primitives import serialization
from pyasn1.codec.der import encoder
from pyasn1.type import univ
for path in sys.stdin.read().splitlines():
    cert = x509.load_der_x509_certificate(open(path, 'rb').read())
    print(cert.version.value)
    print(format(cert.serial_number, 'X'))
    print(cert.signature_algorithm_oid.dotted_string)
    print(cert.tbs_certificate_bytes.hex().upper())
    print(cert.issuer.public_bytes().hex().upper())
    print(cert.subject.public_bytes().hex().upper())
    print(calendar.timegm(cert.not_valid_before.utctimetuple()), calendar.timegm(cert.not_valid_after.utctimetuple()))
    print(cert.public_key().public_bytes(serialization.Encoding.DER,
          serialization.PublicFormat.SubjectPublicKeyInfo).hex().upper())
    print(' '.join(encoder.encode(univ.ObjectIdentifier(e.oid.dotted_string))[2:].hex().upper() + ':' +
                   str(e.critical) for e in cert.extensions))
    print(cert.signature.hex().upper())
)";

std::string compactHex(const orrin::Bytes& octets)
{
    // Gives our hex the same compact form as the uppercase hex strings the python script prints.
    return python_oracle::compact(hexOf(octets));
}

// The same lines from our decoding of the certificate.
std::string ourFields(const orrin::X509Cert& cert)
{
    const orrin::X509CertFields& fields = cert.getCertFields();
    // The signature algorithm is looked up by its OID. One missing from AlgId prints "unknown",
    // which cannot equal python's dotted string.
    const orrin::AlgId::MapEntry* alg = orrin::AlgId::findByOid(cert.getSignatureAlgorithm().getAlgOid());
    // Builds one "OID octets:True|False" item per extension, joined by single spaces, matching the
    // python join; no extensions gives an empty line, as python prints.
    std::string extensions;
    for (const orrin::X509Extension& extension : fields.getExtensions())
        extensions += (extensions.empty() ? "" : " ") + compactHex(extension.getExtnId()) + ":" +
                      (extension.isCritical() ? "True" : "False");
    const orrin::Bits& signature = cert.getSignedCertFields().getSignatureValue();
    orrin::Bytes signatureOctets;
    // The signature BIT STRING is copied into a buffer of getByteLength octets through
    // getAsn1Bytes, so it compares with python's raw signature bytes.
    signatureOctets.resize(signature.getByteLength());
    signature.getAsn1Bytes(signatureOctets.wdata());
    // getVersion counts from 1, so one is subtracted to match cryptography's version value: 0 for
    // version 1 and 2 for version 3. Each line ends in a newline, as print does.
    return std::to_string(fields.getVersion() - 1) + "\n" + asn1_test::hexOfValue(fields.getSerialNumber()) + "\n" +
           (alg != nullptr ? alg->dotted : "unknown") + "\n" + compactHex(fields.toDer()) + "\n" +
           compactHex(fields.getIssuer().toDer()) + "\n" + compactHex(fields.getSubject().toDer()) + "\n" +
           std::to_string(fields.getValidity().getNotBefore().getPosixTime()) + " " +
           std::to_string(fields.getValidity().getNotAfter().getPosixTime()) + "\n" +
           compactHex(fields.getSubjectPublicKeyInfo().toDer()) + "\n" + extensions + "\n" +
           compactHex(signatureOctets) + "\n";
}

class X509CertOpensslOracle : public asn1_test::OpensslOracle {
protected:
    // The openssl fixture's own setup runs first; then the test is marked as missing a
    // prerequisite when the python modules are absent.
    void SetUp() override
    {
        asn1_test::OpensslOracle::SetUp();
        if (!python_oracle::has("cryptography, pyasn1"))
            MISSING_PREREQUISITE() << "python3-cryptography or python3-pyasn1 is not installed";
    }
};

TEST_F(X509CertOpensslOracle, ReadsOpensslCertificatesAsCryptographyDoes)
{
    struct Case {
        const char* name;
        const char* commands;
        uint32_t version;
        size_t extensions;
    };
    // The second and third commands reuse rsa.pem written by the first, so the cases must run in
    // this order. rsa-v3-sha1 also covers a negative serial number.
    const Case cases[] = {
        {"rsa-v3", "openssl req -x509 -newkey rsa:2048 -nodes -keyout rsa.pem -subj '/C=DE/O=Vexal/CN=rsa v3' "
                   "-days 30 -outform DER -out rsa-v3.der",
         3, 3},
        {"rsa-v3-sha1", "openssl req -x509 -key rsa.pem -sha1 -subj '/CN=rsa sha1/emailAddress=a@b.test' -days 400 "
                        "-addext subjectAltName=DNS:a.test,IP:127.0.0.1 -addext keyUsage=critical,keyCertSign "
                        "-set_serial -1234 -outform DER -out rsa-v3-sha1.der",
         3, 5},
        {"rsa-v1", "openssl req -new -key rsa.pem -subj '/CN=rsa v1' -out v1.csr && openssl x509 -req -in v1.csr "
                   "-signkey rsa.pem -days 10 -set_serial 0 -outform DER -out rsa-v1.der",
         1, 0},
        {"dsa-v3", "openssl dsaparam -out dsa.param 1024 && openssl req -x509 -newkey dsa:dsa.param -nodes -sha1 "
                   "-keyout dsa.pem -subj '/CN=dsa v3' -days 3650 -addext basicConstraints=critical,CA:TRUE "
                   "-outform DER -out dsa-v3.der",
         3, 3},
    };
    for (const Case& c : cases) {
        // openssl's diagnostics are discarded; a failed command shows up as an unreadable file or
        // mismatching fields.
        openssl(std::string(c.commands) + " 2>/dev/null");
        const std::string file = dir.file(std::string(c.name) + ".der");
        const std::string der = asn1_test::readFile(file);
        const orrin::X509Cert cert(fromString(der));
        EXPECT_EQ(cert.getCertFields().getVersion(), c.version) << c.name;
        EXPECT_EQ(cert.getCertFields().getExtensions().size(), c.extensions) << c.name;
        // Both the signed fields and the certificate's stored DER must equal the file octet for
        // octet.
        EXPECT_EQ(hexOf(cert.getSignedCertFields().toDer()), asn1_test::hexText(der)) << c.name;
        EXPECT_EQ(hexOf(cert.getDer()), asn1_test::hexText(der)) << c.name;
        // The script reads file paths from stdin, one per line, so a single path goes in with its
        // newline.
        const auto run = python_oracle::run(CRYPTOGRAPHY_FIELDS, file + "\n");
        // On mismatch, python's stderr is printed next to the case name.
        EXPECT_EQ(ourFields(cert), run.output) << c.name << "\n" << run.error;
    }
}

// Prints "DER TBS" in hex for each certificate of the PEM bundle read
// from the input, TBS as cryptography finds it ("-" where cryptography
// refuses the certificate).
const char* const CRYPTOGRAPHY_BUNDLE = R"(
import ssl, sys
from cryptography import x509
END = '-----END CERTIFICATE-----'
text = sys.stdin.read()
for block in text.split(END)[:-1]:
    der = ssl.PEM_cert_to_DER_cert(block[block.index('-----BEGIN CERTIFICATE-----'):] + END + '\n')
    try:
        tbs = x509.load_der_x509_certificate(der).tbs_certificate_bytes.hex().upper()
    except ValueError:
        tbs = '-'
    print(der.hex().upper(), tbs)
)";

// Prints "DER TBS" in hex for two self-signed certificates that python
// writes and signs itself: one whose notBefore is a GeneralizedTime in 2020,
// one of version 1 that carries an extension.
const char* const CRYPTOGRAPHY_RARE_FORMS = R"(
import datetime
from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from pyasn1.codec.der import decoder, encoder
from pyasn1.type import univ, useful
from pyasn1_modules import rfc5280
key = ec.generate_private_key(ec.SECP256R1())
name = x509.Name([x509.NameAttribute(x509.NameOID.COMMON_NAME, 'rare forms')])
for form in ('generalized', 'v1'):
    made = (x509.CertificateBuilder().subject_name(name).issuer_name(name).public_key(key.public_key())
            .serial_number(7).not_valid_before(datetime.datetime(2020, 1, 1))
            .not_valid_after(datetime.datetime(2030, 1, 1))
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
            .sign(key, hashes.SHA256()))
    cert, rest = decoder.decode(made.public_bytes(serialization.Encoding.DER), asn1Spec=rfc5280.Certificate())
    tbs = cert['tbsCertificate']
    if form == 'generalized':
        time = rfc5280.Time()
        time['generalTime'] = useful.GeneralizedTime('20200101000000Z')
        tbs['validity']['notBefore'] = time
    else:
        tbs['version'] = 'v1'
    signature = key.sign(encoder.encode(tbs), ec.ECDSA(hashes.SHA256()))
    cert['signature'] = univ.BitString.fromOctetString(signature)
    der = encoder.encode(cert)
    back = x509.load_der_x509_certificate(der)
    key.public_key().verify(back.signature, back.tbs_certificate_bytes, ec.ECDSA(hashes.SHA256()))
    print(der.hex().upper(), back.tbs_certificate_bytes.hex().upper())
)";

// Holds one certificate decoded by us, plus the outcome of the two re-encoding checks for it.
struct ReEncoded {
    orrin::X509Cert cert;
    bool tbsSame;
    bool whole;
};

// Our decoding of a "DER TBS" line, and whether the TBS and the whole
// certificate re-encode to those bytes.
ReEncoded reEncode(const std::string& line)
{
    // Each line is "DER TBS". The split is at the first space, since hex contains none.
    const size_t space = line.find(' ');
    const orrin::Bytes der = asn1_test::bytesOf(line.substr(0, space));
    const std::string tbs = line.substr(space + 1);
    const orrin::X509Cert cert(der);
    // A "-" means cryptography refused the certificate, so the TBS check counts as passed; the
    // whole certificate must still re-encode to its DER.
    return {cert, tbs == "-" || compactHex(cert.getCertFields().toDer()) == tbs,
            cert.getSignedCertFields().toDer() == der};
}

TEST(X509CertReEncoding, EveryCertificateOfTheCaBundleWritesBackItsSignedBytes)
{
    const char* const bundle = "/etc/ssl/certs/ca-certificates.crt";
    std::ifstream in(bundle);
    // The test is skipped rather than failed when the bundle file or the python module is absent.
    if (!in)
        MISSING_PREREQUISITE() << bundle << " is missing (ca-certificates is not installed)";
    if (!python_oracle::has("cryptography"))
        MISSING_PREREQUISITE() << "python3-cryptography is not installed";
    const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto run = python_oracle::run(CRYPTOGRAPHY_BUNDLE, pem);
    ASSERT_EQ(run.status, 0) << run.error;
    const std::vector<std::string> lines = outside_tool::splitLines(run.output);
    // An empty output would let every check pass unseen, so at least one certificate is required.
    ASSERT_FALSE(lines.empty());
    size_t same = 0;
    for (const std::string& line : lines) {
        const ReEncoded result = reEncode(line);
        // The subject's string form names the failing certificate in the failure message.
        const orrin::String subject = result.cert.getCertFields().getSubject().toString();
        EXPECT_TRUE(result.tbsSame && result.whole) << std::string(subject.c_str(), subject.length());
        same += result.tbsSame && result.whole ? 1 : 0;
    }
    // The count must equal the number of lines, so every certificate of the bundle passed both
    // checks.
    EXPECT_EQ(same, lines.size());
}

TEST(X509CertReEncoding, RareFormsWriteBackTheirSignedBytes)
{
    if (!python_oracle::has("cryptography, pyasn1_modules"))
        MISSING_PREREQUISITE() << "python3-cryptography or python3-pyasn1-modules is not installed";
    const auto run = python_oracle::run(CRYPTOGRAPHY_RARE_FORMS, "");
    ASSERT_EQ(run.status, 0) << run.error;
    const std::vector<std::string> lines = outside_tool::splitLines(run.output);
    // The script prints one line per form, in the order "generalized" then "v1".
    ASSERT_EQ(lines.size(), 2u);

    const ReEncoded generalized = reEncode(lines[0]);
    EXPECT_TRUE(generalized.tbsSame);
    EXPECT_TRUE(generalized.whole);
    // The notBefore read from the GeneralizedTime must give the POSIX seconds of the instant
    // python wrote.
    EXPECT_EQ(generalized.cert.getCertFields().getValidity().getNotBefore().getPosixTime(), 1577836800);

    const ReEncoded version1 = reEncode(lines[1]);
    EXPECT_TRUE(version1.tbsSame);
    EXPECT_TRUE(version1.whole);
    // The version 1 certificate keeps its one extension and its version on reading, and still
    // re-encodes to the signed bytes.
    EXPECT_EQ(version1.cert.getCertFields().getVersion(), 1u);
    EXPECT_EQ(version1.cert.getCertFields().getExtensions().size(), 1u);
}

} // namespace
