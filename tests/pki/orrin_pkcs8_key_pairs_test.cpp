// The typed PKCS#8 key pairs (RSA, DSA, PKCS#3 and X9.42 Diffie-Hellman)
// and the DSA and Diffie-Hellman private values: the algorithm checks, the
// PrivateKeyInfo and SubjectPublicKeyInfo they write, and the secure marks
// of the private parts.

#include "orrin_alg_id.h"
#include "orrin_dh_private_key.h"
#include "orrin_dsa_private_key.h"
#include "orrin_error_codes.h"
#include "orrin_pkcs8_dh2_private_key.h"
#include "orrin_pkcs8_dh_private_key.h"
#include "orrin_pkcs8_dsa_private_key.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_pkcs8_rsa_private_key.h"

#include "asn1_test_support.h"
#include "expect_raise.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using asn1_test::bytesOf;
using asn1_test::hexOf;
using orrin::AlgId;
using orrin::BigInt;
using orrin::Bytes;
using orrin::Pkcs8PrivateKey;
using test_support::expectRaise;

namespace ErrorCode = orrin::ErrorCode;

// The small domain parameters keep each INTEGER to three octets, so the expected encodings below
// can be checked by hand. The PKCS#3 set has two INTEGERs, and the X9.42 set has three, in the
// order p, g, q.
const std::string DSS_PARMS = "30 09 02 01 17 02 01 0B 02 01 04";   // p = 23, q = 11, g = 4
const std::string DH_PARAMS = "30 06 02 01 17 02 01 05";            // p = 23, g = 5
const std::string DH_DOMAIN = "30 09 02 01 17 02 01 04 02 01 0B";   // p = 23, g = 4, q = 11
// p = 61, q = 53: n = 3233, e = 17, d = 2753, dP = 53, dQ = 49, qInv = 38.
const std::string RSA_KEY = "30 1D 02 01 00 02 02 0C A1 02 01 11 02 02 0A C1 02 01 3D 02 01 35 02 01 35 02 01 31 "
                            "02 01 26";

// Turns a BigInt into a std::string of decimal digits for comparison with literals.
std::string dec(const BigInt& value)
{
    return value.toString().c_str();
}

// Wraps an algorithm identifier and a key's encoded octets into an untyped PrivateKeyInfo, which
// is the input every typed pair below is built from.
Pkcs8PrivateKey pkcs8Of(const AlgId& algorithm, const std::string& key)
{
    return Pkcs8PrivateKey(algorithm, bytesOf(key));
}

TEST(Pkcs8RsaPrivateKey, PrivateKeyInfoAndPublicHalf)
{
    // The typed pair decodes the PKCS#1 key carried in the PrivateKeyInfo's key octets.
    const orrin::Pkcs8RsaPrivateKey pair(pkcs8Of(AlgId(AlgId::RSA), RSA_KEY));
    EXPECT_EQ(dec(pair.getPrivateKey().getPrime1()), "61");
    const Bytes der = pair.toPkcs8().toDer();
    // Checking the length: the version is 3 octets, the algorithm identifier 15, the OCTET STRING
    // header 2, and the RSA key 31. That makes 51, written 30 33.
    EXPECT_EQ(hexOf(der), "30 33 02 01 00 30 0D 06 09 2A 86 48 86 F7 0D 01 01 01 05 00 04 1F " + RSA_KEY);
    // The PrivateKeyInfo contains the private key, so its DER carries the secure mark.
    EXPECT_TRUE(der.isSecure());
    // The public RSA key (9 octets) sits in a BIT STRING whose first octet 00 counts the unused
    // bits, giving 03 0A. With the 15-octet identifier that makes 27 octets, written 30 1B.
    EXPECT_EQ(hexOf(pair.toSpki().toDer()),
              "30 1B 30 0D 06 09 2A 86 48 86 F7 0D 01 01 01 05 00 03 0A 00 30 07 02 02 0C A1 02 01 11");

    // Absent parameters are accepted and written back as NULL.
    const orrin::Pkcs8RsaPrivateKey absent(pkcs8Of(AlgId(AlgId::RSA, Bytes()), RSA_KEY));
    EXPECT_EQ(hexOf(absent.toPkcs8().toDer()), hexOf(der));

    // A pair given only the private key must write the same PrivateKeyInfo, with the RSA
    // identifier and NULL parameters.
    orrin::Pkcs8RsaPrivateKey set;
    set.setPrivateKey(pair.getPrivateKey());
    EXPECT_EQ(hexOf(set.toPkcs8().toDer()), hexOf(der));
}

TEST(Pkcs8DsaPrivateKey, PublicValueFromTheDomainParameters)
{
    // y = 4^3 mod 23 = 18.
    const orrin::Pkcs8DsaPrivateKey pair(pkcs8Of(AlgId(AlgId::DSA, bytesOf(DSS_PARMS)), "02 01 03"));
    // The domain parameters come from the algorithm identifier. The private value x comes from the
    // key octets, which hold a bare INTEGER.
    EXPECT_EQ(dec(pair.getParams().getQ()), "11");
    EXPECT_EQ(dec(pair.getPrivateKey().getX()), "3");
    // The public value 18 is computed by the pair, not read from the input. It is written as
    // INTEGER 02 01 12 inside a BIT STRING, after the 00 unused-bits octet.
    EXPECT_EQ(hexOf(pair.toSpki().toDer()),
              "30 1C 30 14 06 07 2A 86 48 CE 38 04 01 " + DSS_PARMS + " 03 04 00 02 01 12");
    EXPECT_EQ(hexOf(pair.toPkcs8().toDer()),
              "30 1E 02 01 00 30 14 06 07 2A 86 48 CE 38 04 01 " + DSS_PARMS + " 04 03 02 01 03");

    // A pair built from separate parameters and a separate x must write the same PrivateKeyInfo as
    // the decoded pair.
    orrin::Pkcs8DsaPrivateKey built;
    built.setParams(pair.getParams());
    orrin::DsaPrivateKey x;
    x.setX(BigInt(3));
    built.setPrivateKey(x);
    EXPECT_EQ(hexOf(built.toPkcs8().toDer()), hexOf(pair.toPkcs8().toDer()));
    // makePublicKey computes y = g^x mod p from the given parameters: 4^3 = 64 = 2*23 + 18.
    EXPECT_EQ(dec(x.makePublicKey(pair.getParams()).getY()), "18");
}

TEST(Pkcs8DhPrivateKeys, PublicValueFromTheDomainParameters)
{
    // PKCS#3: y = 5^6 mod 23 = 8; X9.42: y = 4^6 mod 23 = 2.
    const orrin::Pkcs8DhPrivateKey pkcs3(pkcs8Of(AlgId(AlgId::DH_KEY_AGREEMENT, bytesOf(DH_PARAMS)), "02 01 06"));
    // PKCS#3 parameters carry only p and g.
    EXPECT_EQ(dec(pkcs3.getParams().getG()), "5");
    EXPECT_EQ(hexOf(pkcs3.toSpki().toDer()),
              "30 1B 30 13 06 09 2A 86 48 86 F7 0D 01 03 01 " + DH_PARAMS + " 03 04 00 02 01 08");
    EXPECT_EQ(hexOf(pkcs3.toPkcs8().toDer()),
              "30 1D 02 01 00 30 13 06 09 2A 86 48 86 F7 0D 01 03 01 " + DH_PARAMS + " 04 03 02 01 06");

    // X9.42 parameters carry p, g and q in that order, under an algorithm identifier different
    // from PKCS#3's.
    const orrin::Pkcs8Dh2PrivateKey x942(pkcs8Of(AlgId(AlgId::DH_PUBLIC_NUMBER, bytesOf(DH_DOMAIN)), "02 01 06"));
    EXPECT_EQ(dec(x942.getParams().getQ()), "11");
    EXPECT_EQ(hexOf(x942.toSpki().toDer()),
              "30 1C 30 14 06 07 2A 86 48 CE 3E 02 01 " + DH_DOMAIN + " 03 04 00 02 01 02");
    EXPECT_EQ(hexOf(x942.toPkcs8().toDer()),
              "30 1E 02 01 00 30 14 06 07 2A 86 48 CE 3E 02 01 " + DH_DOMAIN + " 04 03 02 01 06");

    orrin::DhPrivateKey x;
    x.setX(BigInt(6));
    EXPECT_EQ(dec(x.makePublicKey(pkcs3.getParams()).getY()), "8");
    // The two-number form takes g first and p second. 4^6 mod 23 gives 2, while the reverse order
    // would give 23^6 mod 4 = 1.
    EXPECT_EQ(dec(x.makePublicKey(BigInt(4), BigInt(23)).getY()), "2");
}

TEST(Pkcs8KeyPairs, ForeignAlgorithmIsRefusedAndChangesNothing)
{
    // There are four PrivateKeyInfos, one per algorithm. Each is accepted by its own pair type and
    // refused by the others.
    const Pkcs8PrivateKey rsa = pkcs8Of(AlgId(AlgId::RSA), RSA_KEY);
    const Pkcs8PrivateKey dsa = pkcs8Of(AlgId(AlgId::DSA, bytesOf(DSS_PARMS)), "02 01 03");
    const Pkcs8PrivateKey pkcs3 = pkcs8Of(AlgId(AlgId::DH_KEY_AGREEMENT, bytesOf(DH_PARAMS)), "02 01 06");
    const Pkcs8PrivateKey x942 = pkcs8Of(AlgId(AlgId::DH_PUBLIC_NUMBER, bytesOf(DH_DOMAIN)), "02 01 06");

    orrin::Pkcs8RsaPrivateKey rsaPair(rsa);
    // Giving a DSA key to an RSA pair raises INVALID_ARGUMENT naming the expected algorithm, and
    // the pair keeps the modulus it already held.
    expectRaise(ErrorCode::INVALID_ARGUMENT, "This key algorithm is not 'RSA'.", [&] { rsaPair.fromPkcs8(dsa); });
    EXPECT_EQ(dec(rsaPair.getPrivateKey().getModulus()), "3233");

    orrin::Pkcs8DsaPrivateKey dsaPair(dsa);
    // The DSA pair keeps both its private value and its domain parameters after refusing the RSA
    // key.
    expectRaise(ErrorCode::INVALID_ARGUMENT, "This key algorithm is not 'DSA'.", [&] { dsaPair.fromPkcs8(rsa); });
    EXPECT_EQ(dec(dsaPair.getPrivateKey().getX()), "3");
    EXPECT_EQ(dec(dsaPair.getParams().getP()), "23");

    // A constructor that gets the wrong algorithm raises in the same way. The PKCS#3 and X9.42
    // pairs refuse each other's keys, although both are Diffie-Hellman.
    expectRaise(ErrorCode::INVALID_ARGUMENT, "This key algorithm is not 'dhKeyAgreement'.",
                [&] { orrin::Pkcs8DhPrivateKey pair(x942); });
    orrin::Pkcs8Dh2PrivateKey x942Pair(x942);
    expectRaise(ErrorCode::INVALID_ARGUMENT, "This key algorithm is not 'X.942 dhKeyAgreement'.",
                [&] { x942Pair.fromPkcs8(pkcs3); });
    // The X9.42 pair still has its own q after refusing the PKCS#3 key.
    EXPECT_EQ(dec(x942Pair.getParams().getQ()), "11");
}

TEST(Pkcs8KeyPairs, ErrorsOfTheInnerStructuresPassUnchanged)
{
    struct Case {
        const char* what;
        std::function<void()> decode;
        const char* message;
    };
    // Every case passes the algorithm check, so the failure comes from the parameters or the key
    // octets themselves. For example, DSA refuses both absent and NULL parameters, and RSA refuses
    // INTEGER parameters.
    const Case cases[] = {
        {"RSA with INTEGER parameters",
         [] { orrin::Pkcs8RsaPrivateKey(pkcs8Of(AlgId(AlgId::RSA, bytesOf("02 01 00")), RSA_KEY)); },
         "Invalid RSA AlgorithmIdParameter"},
        {"RSA key octets that are an INTEGER",
         [] { orrin::Pkcs8RsaPrivateKey(pkcs8Of(AlgId(AlgId::RSA), "02 01 03")); }, "Invalid PKCS#1 private key."},
        {"DSA without parameters",
         [] { orrin::Pkcs8DsaPrivateKey(pkcs8Of(AlgId(AlgId::DSA, Bytes()), "02 01 03")); }, "Invalid DSS-params."},
        {"DSA with NULL parameters",
         [] { orrin::Pkcs8DsaPrivateKey(pkcs8Of(AlgId(AlgId::DSA), "02 01 03")); }, "Invalid DSS-params."},
        {"DSA key octets that are a SEQUENCE",
         [] { orrin::Pkcs8DsaPrivateKey(pkcs8Of(AlgId(AlgId::DSA, bytesOf(DSS_PARMS)), "30 03 02 01 03")); },
         "Invalid DSA private key."},
        {"PKCS#3 key octets that are an OCTET STRING",
         [] { orrin::Pkcs8DhPrivateKey(pkcs8Of(AlgId(AlgId::DH_KEY_AGREEMENT, bytesOf(DH_PARAMS)), "04 01 06")); },
         "Invalid Diffie-Hellman private key."},
        {"X9.42 with PKCS#3 parameters",
         [] { orrin::Pkcs8Dh2PrivateKey(pkcs8Of(AlgId(AlgId::DH_PUBLIC_NUMBER, bytesOf(DH_PARAMS)), "02 01 06")); },
         "Invalid DomainParameters."},
        {"X9.42 key octets with a trailing octet",
         [] {
             orrin::Pkcs8Dh2PrivateKey(pkcs8Of(AlgId(AlgId::DH_PUBLIC_NUMBER, bytesOf(DH_DOMAIN)), "02 01 06 00"));
         },
         "Incomplete ASN.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const asn1_test::Failure failure = asn1_test::failureOf(c.decode);
        // A nonzero code other than INVALID_ARGUMENT shows the inner error came through as raised,
        // not turned into an algorithm mismatch. The message must also match exactly.
        EXPECT_NE(failure.code, 0u);
        EXPECT_NE(failure.code, ErrorCode::INVALID_ARGUMENT);
        EXPECT_EQ(failure.message, c.message);
    }
}

TEST(Pkcs8KeyPairs, PublicValueOfBadNumbersIsRefusedAsBadInput)
{
    // Numbers a PrivateKeyInfo may carry but no key has: a prime that is 0
    // or negative, a negative private value (0 to that power has no inverse).
    struct Case {
        const char* what;
        std::function<void()> derive;
        const char* message;
    };
    // Decoding accepts these numbers. Only computing the public value, in toSpki, checks them and
    // raises INVALID_ARGUMENT.
    const char* badPrime = "The prime p is not positive.";
    const char* badValue = "The private value x is negative.";
    const Case cases[] = {
        {"DSA, p = 0",
         [] {
             // Here p = 0 replaces 23 in the DSS_PARMS layout.
             orrin::Pkcs8DsaPrivateKey(pkcs8Of(AlgId(AlgId::DSA, bytesOf("30 09 02 01 00 02 01 0B 02 01 04")), "02 01 03"))
                 .toSpki();
         },
         badPrime},
        {"DSA, g = 0 and x < 0",
         [] {
             // The INTEGER 83 is one octet with the top bit set, so x = -125, and g is 0.
             orrin::Pkcs8DsaPrivateKey(pkcs8Of(AlgId(AlgId::DSA, bytesOf("30 09 02 01 17 02 01 0B 02 01 00")), "02 01 83"))
                 .toSpki();
         },
         badValue},
        {"PKCS#3, p < 0",
         [] {
             // The INTEGER E9 is one octet with the top bit set, so p = -23.
             orrin::Pkcs8DhPrivateKey(pkcs8Of(AlgId(AlgId::DH_KEY_AGREEMENT, bytesOf("30 06 02 01 E9 02 01 05")), "02 01 06"))
                 .toSpki();
         },
         badPrime},
        {"X9.42, x < 0",
         [] {
             // The INTEGER FA is x = -6, with the X9.42 parameters otherwise valid.
             orrin::Pkcs8Dh2PrivateKey(pkcs8Of(AlgId(AlgId::DH_PUBLIC_NUMBER, bytesOf(DH_DOMAIN)), "02 01 FA")).toSpki();
         },
         badValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRaise(ErrorCode::INVALID_ARGUMENT, c.message, c.derive);
    }
}

TEST(Pkcs8KeyPairs, PrivateValuesAndTheirEncodingsAreSecure)
{
    const orrin::Pkcs8DsaPrivateKey dsa(pkcs8Of(AlgId(AlgId::DSA, bytesOf(DSS_PARMS)), "02 01 03"));
    const orrin::Pkcs8DhPrivateKey dh(pkcs8Of(AlgId(AlgId::DH_KEY_AGREEMENT, bytesOf(DH_PARAMS)), "02 01 06"));
    orrin::DsaPrivateKey setDsa;
    setDsa.setX(BigInt(3));
    orrin::DhPrivateKey setDh;
    setDh.setX(BigInt(6));
    // The private value x is secure whether it was decoded from a PrivateKeyInfo or set directly,
    // and so is its big-endian byte form.
    for (const BigInt* x : {&dsa.getPrivateKey().getX(), &dh.getPrivateKey().getX(), &setDsa.getX(), &setDh.getX()}) {
        EXPECT_TRUE(x->getCore().isSecure());
        EXPECT_TRUE(x->toBeBytes().isSecure());
    }
    // Every encoding that contains x must be marked secure, from the bare INTEGER up to the whole
    // PrivateKeyInfo and its key octets.
    for (const Bytes& der : {dsa.getPrivateKey().toDer(), dh.getPrivateKey().toDer(), setDsa.toDer(), setDh.toDer(),
                             dsa.toPkcs8().toDer(), dh.toPkcs8().toDer(), dsa.toPkcs8().getPrivateKey()})
        EXPECT_TRUE(der.isSecure());
}

TEST(DsaAndDhPrivateKey, MalformedInputIsRefused)
{
    // Both private-value types accept only a bare INTEGER. A SEQUENCE, an OCTET STRING, an INTEGER
    // with no content octets and empty input are all refused with the type's own error.
    for (const char* der : {"30 03 02 01 03", "04 01 03", "02 00", ""}) {
        SCOPED_TRACE(der);
        expectRaise(ErrorCode::MALFORMED_DATA, "Invalid DSA private key.",
                    [&] { orrin::DsaPrivateKey().fromBer(bytesOf(der)); });
        expectRaise(ErrorCode::MALFORMED_DATA, "Invalid Diffie-Hellman private key.",
                    [&] { orrin::DhPrivateKey().fromBer(bytesOf(der)); });
    }
    // A trailing octet after a valid INTEGER is refused by the ASN.1 layer instead, with its own
    // code.
    expectRaise(ErrorCode::ASN1_MALFORMED, "Incomplete ASN.1", [] { orrin::DsaPrivateKey().fromBer(bytesOf("02 01 03 00")); });
}

} // namespace
