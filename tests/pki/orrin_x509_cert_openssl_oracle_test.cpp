// Certificates that the openssl command line made (RSA and DSA keys,
// version 1 and version 3, with and without extensions) read to the fields
// that python's cryptography finds in them, and write back unchanged.

#include "orrin_alg_id.h"
#include "orrin_x509_cert.h"
#include "orrin_x509_cert_fields.h"
#include "orrin_x509_extensions.h"

#include "asn1_oracle_files.h"
#include "asn1_test_support.h"
#include "openssl_oracle.h"
#include "python_oracle.h"

#include <gtest/gtest.h>

#include <string>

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
    return python_oracle::compact(hexOf(octets));
}

// The same lines from our decoding of the certificate.
std::string ourFields(const orrin::X509Cert& cert)
{
    const orrin::X509CertFields& fields = cert.getCertFields();
    const orrin::AlgId::MapEntry* alg = orrin::AlgId::findByOid(cert.getSignatureAlgorithm().getAlgOid());
    std::string extensions;
    for (const orrin::X509Extension& extension : fields.getExtensions())
        extensions += (extensions.empty() ? "" : " ") + compactHex(extension.getExtnId()) + ":" +
                      (extension.isCritical() ? "True" : "False");
    const orrin::Bits& signature = cert.getSignedCertFields().getSignatureValue();
    orrin::Bytes signatureOctets;
    signatureOctets.resize(signature.getByteLength());
    signature.getAsn1Bytes(signatureOctets.wdata());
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
        openssl(std::string(c.commands) + " 2>/dev/null");
        const std::string file = dir.file(std::string(c.name) + ".der");
        const std::string der = asn1_test::readFile(file);
        const orrin::X509Cert cert(fromString(der));
        EXPECT_EQ(cert.getCertFields().getVersion(), c.version) << c.name;
        EXPECT_EQ(cert.getCertFields().getExtensions().size(), c.extensions) << c.name;
        EXPECT_EQ(hexOf(cert.getSignedCertFields().toDer()), asn1_test::hexText(der)) << c.name;
        EXPECT_EQ(hexOf(cert.getDer()), asn1_test::hexText(der)) << c.name;
        const auto run = python_oracle::run(CRYPTOGRAPHY_FIELDS, file + "\n");
        EXPECT_EQ(ourFields(cert), run.output) << c.name << "\n" << run.error;
    }
}

} // namespace
