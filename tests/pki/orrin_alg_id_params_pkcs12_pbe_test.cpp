/*
 * Tests PKCS#12 PBE parameters, a SEQUENCE of a salt OCTET STRING and an iteration INTEGER. The
 * constructor taking DER decodes them and toDer encodes them. Decoded cases must round-trip octet
 * for octet, and setters must be enough to build an encodable object. Every malformed layout must
 * fail with MALFORMED_DATA and one fixed message. SALT is hex text spliced into the cases, so each
 * case varies only the count or the framing.
 */
#include "orrin_alg_id_params_pkcs12_pbe.h"
#include "orrin_error_codes.h"

#include "asn1_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using asn1_test::bytesOf;
using asn1_test::failureOf;
using asn1_test::hexOf;

// Eight salt octets, matching the 08 length the cases put before them.
const char SALT[] = "01 02 03 04 05 06 07 08";

TEST(AlgIdParamsPkcs12Pbe, DecodesStoredCountsAndEncodesThemBack)
{
    struct Case {
        std::string der;
        uint32_t iterations;
    };
    // The outer length tracks the count's INTEGER, from 0D for one octet to 11 for five, where
    // 0xFFFFFFFF needs a leading 00. An empty salt, 04 00, is also accepted.
    const Case cases[] = {
        {std::string("30 0D 04 08 ") + SALT + " 02 01 01", 1},
        {std::string("30 0E 04 08 ") + SALT + " 02 02 08 00", 2048},
        {std::string("30 0F 04 08 ") + SALT + " 02 03 0F 42 40", 1000000},
        {std::string("30 11 04 08 ") + SALT + " 02 05 00 FF FF FF FF", 0xFFFFFFFFu},
        // No count is refused here: the key derivation decides what it uses.
        {std::string("30 0D 04 08 ") + SALT + " 02 01 00", 0},
        {"30 05 04 00 02 01 01", 1},
    };
    for (const Case& c : cases) {
        const orrin::Bytes der = bytesOf(c.der);
        const orrin::AlgIdParamsPkcs12Pbe params{orrin::cbytes(der)};
        EXPECT_EQ(params.getIterations(), c.iterations) << c.der;
        EXPECT_EQ(hexOf(params.toDer()), hexOf(der));
    }
    // The salt is checked once, from the first case, because every case with a salt uses the same
    // SALT.
    const orrin::AlgIdParamsPkcs12Pbe params{orrin::cbytes(bytesOf(cases[0].der))};
    EXPECT_EQ(hexOf(params.getSalt()), "01 02 03 04 05 06 07 08");
}

TEST(AlgIdParamsPkcs12Pbe, BuiltParametersEncode)
{
    orrin::AlgIdParamsPkcs12Pbe params;
    params.setSalt(bytesOf("AA BB"));
    // 2048 = 0x0800, so the count takes two octets and the outer length is 2 + 2 + 4 = 8.
    params.setIterations(2048);
    EXPECT_EQ(hexOf(params.toDer()), "30 08 04 02 AA BB 02 02 08 00");
}

TEST(AlgIdParamsPkcs12Pbe, MalformedParametersAreRefused)
{
    const std::string salt = std::string("04 08 ") + SALT;
    // Each case breaks exactly one rule of the layout; the last one is a bare NULL where a
    // SEQUENCE is required.
    const std::string cases[] = {
        "30 0D " + salt + " 02 01 FF",             // negative count
        "30 12 " + salt + " 02 06 01 00 00 00 00 00", // count beyond 32 bits
        "30 0A " + salt,                           // no count
        "30 0D 02 01 01 " + salt,                  // fields swapped
        "30 0F " + salt + " 02 01 01 05 00",       // extra element
        "31 0D " + salt + " 02 01 01",             // SET
        "05 00",
    };
    for (const std::string& hex : cases) {
        const orrin::Bytes der = bytesOf(hex);
        const auto failure = failureOf([&] { orrin::AlgIdParamsPkcs12Pbe params{orrin::cbytes(der)}; });
        EXPECT_EQ(failure.code, orrin::ErrorCode::MALFORMED_DATA) << hex << ": " << asn1_test::describe(failure);
        EXPECT_EQ(failure.message, "Invalid pkcs12-PbeParams.") << hex;
    }
}

} // namespace
