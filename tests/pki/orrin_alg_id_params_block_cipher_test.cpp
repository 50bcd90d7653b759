/*
 * Unit tests for block-cipher algorithm parameters: a plain IV OCTET STRING, DES and 3DES forms
 * that demand one 8-octet block, RC2-CBC with its version-to-key-bits table, and RC5-CBC with
 * version, rounds, block size and an optional IV. Each case decodes hand-written DER through
 * decode, compares fields, and re-encodes to the same hex. Refusals are caught with failureOf and
 * checked by both error code and message.
 */
#include "orrin_alg_id_params_des_cbc.h"
#include "orrin_alg_id_params_des_ede_cbc.h"
#include "orrin_alg_id_params_iv.h"
#include "orrin_alg_id_params_rc2_cbc.h"
#include "orrin_alg_id_params_rc5_cbc.h"
#include "orrin_error_codes.h"

#include "asn1_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using asn1_test::bytesOf;
using asn1_test::failureOf;
using asn1_test::hexOf;

// One 8-octet block, a 16-octet block, and the zero block that RC5 supplies when the IV is absent.
const char IV8[] = "01 02 03 04 05 06 07 08";
const char IV16[] = "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF";
const char ZEROS8[] = "00 00 00 00 00 00 00 00";

// The parsing happens in T's constructor, so malformed DER throws out of decode and failureOf can
// catch it.
template <class T>
T decode(const std::string& hex)
{
    const orrin::Bytes der = bytesOf(hex);
    return T(orrin::cbytes(der));
}

TEST(AlgIdParamsIv, AnyLengthIsKept)
{
    const orrin::AlgIdParamsIv aes = decode<orrin::AlgIdParamsIv>(std::string("04 10 ") + IV16);
    EXPECT_EQ(hexOf(aes.getIv()), IV16);
    EXPECT_EQ(hexOf(aes.toDer()), std::string("04 10 ") + IV16);
    // An empty OCTET STRING is accepted by the plain IV class and gives an empty IV.
    EXPECT_TRUE(decode<orrin::AlgIdParamsIv>("04 00").getIv().isEmpty());
    EXPECT_STREQ(orrin::AlgIdParamsIv().getName(), "InitialVector");
}

TEST(AlgIdParamsIv, DesFormsTakeOneEightOctetBlock)
{
    const std::string good = std::string("04 08 ") + IV8;
    EXPECT_EQ(hexOf(decode<orrin::AlgIdParamsDesCbc>(good).toDer()), good);
    EXPECT_EQ(hexOf(decode<orrin::AlgIdParamsDesEdeCbc>(good).getIv()), IV8);

    struct Case {
        std::string der;
        const char* name;
        bool des;
    };
    // In order: a 7-octet IV is too short for DES; 16 octets are too long for DES-EDE; a SEQUENCE
    // instead of an OCTET STRING is refused by the plain class; and a length of 9 with only 3
    // octets present is truncated. Each message names the class that refused.
    const Case cases[] = {
        {"04 07 01 02 03 04 05 06 07", "DES-CBC", true},
        {std::string("04 10 ") + IV16, "DES-EDE-CBC", false},
        {std::string("30 0A 04 08 ") + IV8, "InitialVector", false},
        {"04 09 01 02 03", "DES-CBC", true},
    };
    for (const Case& c : cases) {
        const auto failure = failureOf([&] {
            // The name and the des flag together choose which parameter class decodes the case.
            if (std::string(c.name) == "InitialVector")
                decode<orrin::AlgIdParamsIv>(c.der);
            else if (c.des)
                decode<orrin::AlgIdParamsDesCbc>(c.der);
            else
                decode<orrin::AlgIdParamsDesEdeCbc>(c.der);
        });
        EXPECT_EQ(failure.code, orrin::ErrorCode::MALFORMED_DATA) << c.der;
        EXPECT_EQ(failure.message, std::string("Invalid ") + c.name + " AlgorithmIdParameter") << c.der;
    }

    // A default DES-CBC object has no IV, so toDer refuses with INVALID_ARGUMENT. DES-EDE's setIv
    // checks the length at once, so a 16-octet IV never gets stored.
    const orrin::AlgIdParamsDesCbc unset;
    const auto noIv = failureOf([&] { unset.toDer(); });
    EXPECT_EQ(noIv.code, orrin::ErrorCode::INVALID_ARGUMENT);
    EXPECT_EQ(noIv.message, "Initial vector is not 8 bytes.");
    orrin::AlgIdParamsDesEdeCbc ede;
    EXPECT_EQ(failureOf([&] { ede.setIv(bytesOf(IV16)); }).message, "Initial vector is not 8 bytes.");
}

TEST(AlgIdParamsRc2Cbc, VersionsAndBits)
{
    struct Case {
        uint32_t bits;
        uint32_t version;
    };
    // Bits 40, 64 and 128 map to versions 160, 120 and 58, while 256 and above map to themselves
    // (300 to 300). Both directions are checked for each pair.
    const Case cases[] = {{40, 160}, {64, 120}, {128, 58}, {256, 256}, {300, 300}, {1024, 1024}};
    for (const Case& c : cases) {
        EXPECT_EQ(orrin::AlgIdParamsRc2Cbc::toVersion(c.bits), c.version);
        EXPECT_EQ(orrin::AlgIdParamsRc2Cbc::toBits(c.version), c.bits);
    }
    // 80 bits is neither in the table nor at least 256, so it is unsupported; version 100 fails
    // the reverse mapping in the same way.
    const auto bits80 = failureOf([] { orrin::AlgIdParamsRc2Cbc::toVersion(80); });
    EXPECT_EQ(bits80.code, orrin::ErrorCode::UNSUPPORTED);
    EXPECT_EQ(bits80.message, "Unsupported RC2-CBC bits. specified = 80.");
    EXPECT_EQ(failureOf([] { orrin::AlgIdParamsRc2Cbc::toBits(100); }).message,
              "Unsupported RC2-CBC parameter version. specified = 100.");
}

TEST(AlgIdParamsRc2Cbc, DecodesAndEncodes)
{
    orrin::AlgIdParamsRc2Cbc built;
    EXPECT_EQ(built.getBits(), 40u);
    EXPECT_EQ(failureOf([&] { built.toDer(); }).message, "Initial vector is not 8 bytes.");
    built.setIv(bytesOf(IV8));
    // The default 40 bits is version 160 = 0xA0. Its high bit is set, so the INTEGER needs a
    // leading zero: 02 02 00 A0.
    EXPECT_EQ(hexOf(built.toDer()), std::string("30 0E 02 02 00 A0 04 08 ") + IV8);

    struct Case {
        std::string der;
        uint32_t bits;
    };
    // 0x3A = 58 decodes to 128 bits, 0x78 = 120 to 64, and 0x012C = 300 stays 300.
    const Case cases[] = {
        {std::string("30 0E 02 02 00 A0 04 08 ") + IV8, 40},
        {std::string("30 0D 02 01 3A 04 08 ") + IV8, 128},
        {std::string("30 0D 02 01 78 04 08 ") + IV8, 64},
        {std::string("30 0E 02 02 01 2C 04 08 ") + IV8, 300},
    };
    for (const Case& c : cases) {
        const orrin::AlgIdParamsRc2Cbc params = decode<orrin::AlgIdParamsRc2Cbc>(c.der);
        EXPECT_EQ(params.getBits(), c.bits) << c.der;
        EXPECT_EQ(hexOf(params.getIv()), IV8);
        EXPECT_EQ(hexOf(params.toDer()), c.der);
    }
}

TEST(AlgIdParamsRc2Cbc, MalformedParametersAreRefused)
{
    // FF is the one-octet encoding of -1, and version 100 has no mapping; both are refused with
    // the same message as the shape errors.
    const std::string cases[] = {
        std::string("30 0D 02 01 64 04 08 ") + IV8,    // version 100
        "30 0C 02 01 3A 04 07 01 02 03 04 05 06 07",   // short IV
        "30 03 02 01 3A",                              // no IV
        std::string("30 0A 04 08 ") + IV8,             // no version
        std::string("30 0D 02 01 FF 04 08 ") + IV8,    // negative version
    };
    for (const std::string& hex : cases) {
        const auto failure = failureOf([&] { decode<orrin::AlgIdParamsRc2Cbc>(hex); });
        EXPECT_EQ(failure.code, orrin::ErrorCode::MALFORMED_DATA) << hex << ": " << asn1_test::describe(failure);
        EXPECT_EQ(failure.message, "Invalid RC2-CBC Algorithm parameter.") << hex;
    }
}

TEST(AlgIdParamsRc5Cbc, AbsentIvIsOneZeroBlockAndIsWritten)
{
    // Version 0x10 = 16, 0x0C = 12 rounds and 0x40 = 64-bit blocks, with no IV. The IV becomes 64
    // / 8 = 8 zero octets and is written out, so the SEQUENCE length grows from 0x09 to 0x13.
    const orrin::AlgIdParamsRc5Cbc params = decode<orrin::AlgIdParamsRc5Cbc>("30 09 02 01 10 02 01 0C 02 01 40");
    EXPECT_EQ(params.getVersion(), 16u);
    EXPECT_EQ(params.getRounds(), 12u);
    EXPECT_EQ(params.getBits(), 64u);
    EXPECT_EQ(hexOf(params.getIv()), ZEROS8);
    EXPECT_EQ(hexOf(params.toDer()), std::string("30 13 02 01 10 02 01 0C 02 01 40 04 08 ") + ZEROS8);

    // 127 rounds (0x7F) and 128-bit blocks (02 02 00 80) are accepted together with a 16-octet IV,
    // which matches the block size.
    const std::string wide = std::string("30 1C 02 01 10 02 01 7F 02 02 00 80 04 10 ") + IV16;
    const orrin::AlgIdParamsRc5Cbc wideParams = decode<orrin::AlgIdParamsRc5Cbc>(wide);
    EXPECT_EQ(wideParams.getBits(), 128u);
    EXPECT_EQ(hexOf(wideParams.toDer()), wide);
}

TEST(AlgIdParamsRc5Cbc, MalformedParametersAreRefused)
{
    // 12 and 127 rounds pass but 7 and 128 fail. Only version 16 and 64- or 128-bit blocks appear
    // accepted, and an IV must match the block size in octets.
    const std::string cases[] = {
        "30 09 02 01 10 02 01 07 02 01 40",                          // 7 rounds
        "30 0A 02 01 10 02 02 00 80 02 01 40",                       // 128 rounds
        "30 09 02 01 11 02 01 0C 02 01 40",                          // version 17
        "30 09 02 01 10 02 01 0C 02 01 60",                          // 96-bit blocks
        std::string("30 1B 02 01 10 02 01 0C 02 01 40 04 10 ") + IV16, // 16-octet IV, 64-bit blocks
        "30 06 02 01 10 02 01 0C",                                   // no block size
    };
    for (const std::string& hex : cases) {
        const auto failure = failureOf([&] { decode<orrin::AlgIdParamsRc5Cbc>(hex); });
        EXPECT_EQ(failure.code, orrin::ErrorCode::MALFORMED_DATA) << hex << ": " << asn1_test::describe(failure);
        EXPECT_EQ(failure.message, "Invalid RC5-CBC Algorithm parameter.") << hex;
    }
}

TEST(AlgIdParamsRc5Cbc, SettersRefuseUnsupportedValues)
{
    // Setters check values when called, while setBits(128) is accepted even though the decoded IV
    // is still 8 octets. The mismatch only surfaces at toDer.
    orrin::AlgIdParamsRc5Cbc params = decode<orrin::AlgIdParamsRc5Cbc>("30 09 02 01 10 02 01 0C 02 01 40");
    EXPECT_EQ(failureOf([&] { params.setVersion(17); }).message, "Unsupported version number. specified = 17.");
    EXPECT_EQ(failureOf([&] { params.setRounds(128); }).message, "Unsupported rounds. specified = 128.");
    EXPECT_EQ(failureOf([&] { params.setBits(96); }).code, orrin::ErrorCode::UNSUPPORTED);
    // A block size changed after decoding no longer fits the IV.
    params.setBits(128);
    const auto mismatch = failureOf([&] { params.toDer(); });
    EXPECT_EQ(mismatch.code, orrin::ErrorCode::MALFORMED_DATA);
    EXPECT_EQ(mismatch.message, "Invalid initial vector size.");
}

} // namespace
