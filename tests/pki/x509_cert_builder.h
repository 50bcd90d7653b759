#ifndef VEXAL_TESTS_PKI_X509_CERT_BUILDER_H
#define VEXAL_TESTS_PKI_X509_CERT_BUILDER_H

// Hex spellings of TBSCertificates and certificates written by hand: fixed
// elements for everything but the version and the optional elements, which
// each test chooses.

#include "orrin_x509_cert_fields.h"

#include "asn1_test_support.h"
#include "x501_name_builder.h"

#include <string>

namespace x509_test {

using x501_test::tlv;

// sha1WithRSAEncryption with NULL parameters.
inline std::string sha1WithRsa()
{
    return tlv("30", tlv("06", "2A 86 48 86 F7 0D 01 01 05") + " 05 00");
}

inline std::string issuerName()
{
    return x501_test::name({x501_test::rdn({x501_test::cn("issuer")})});
}

inline std::string subjectName()
{
    return x501_test::name({x501_test::rdn({x501_test::cn("subject")})});
}

// 2020-01-01 to 2030-01-01, both UTCTime.
inline std::string validity()
{
    return tlv("30", tlv("17", x501_test::text("200101000000Z")) + " " + tlv("17", x501_test::text("300101000000Z")));
}

// An rsaEncryption key of four octets: enough for the structure, which does
// not look inside the key.
inline std::string publicKeyInfo()
{
    return tlv("30", tlv("30", tlv("06", "2A 86 48 86 F7 0D 01 01 01") + " 05 00") + " " + tlv("03", "00 01 02 03"));
}

// [0] EXPLICIT INTEGER with the given content octets.
inline std::string versionElement(const std::string& integerContent)
{
    return tlv("A0", tlv("02", integerContent));
}

// TBSCertificate { version?, serial, sha1WithRSA, issuer, validity,
// subject, key, optional elements }.
inline std::string tbs(const std::string& version, const std::string& serial = "02 01 05",
                       const std::string& optional = "")
{
    return tlv("30", x501_test::joined({version, serial, sha1WithRsa(), issuerName(), validity(), subjectName(),
                                        publicKeyInfo(), optional}));
}

// Fields that encode: the elements above, no version element, serial 5.
inline orrin::X509CertFields encodableFields()
{
    return x501_test::decoded<orrin::X509CertFields>(tbs(""));
}

} // namespace x509_test

#endif
