// DSA and Diffie-Hellman domain parameters: the PKCS#3 and X9.42 forms,
// their optional members and the messages of malformed input.

#include "orrin_alg_id_params_dh.h"
#include "orrin_alg_id_params_dh_domain.h"
#include "orrin_alg_id_params_dh_validation.h"
#include "orrin_alg_id_params_dss.h"
#include "orrin_error_codes.h"

#include "asn1_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using asn1_test::bytesOf;
using asn1_test::describe;
using asn1_test::failureOf;
using asn1_test::hexOf;
using orrin::AlgIdParamsDh;
using orrin::AlgIdParamsDhDomain;
using orrin::AlgIdParamsDhValidation;
using orrin::AlgIdParamsDss;
using orrin::BigInt;

// Gives the decimal text of a BigInt so that expectations compare as plain strings; c_str turns
// whatever toString returns into a std::string.
std::string dec(const BigInt& value)
{
    return value.toString().c_str();
}

// The INTEGERs 0x17, 0x0B and 0x04 decode to p = 23, q = 11 and g = 4, and toDer must give back
// the same eleven octets.
TEST(AlgIdParamsDss, DecodesPqgAndEncodesBack)
{
    AlgIdParamsDss params;
    params.fromBer(bytesOf("30 09 02 01 17 02 01 0B 02 01 04"));
    EXPECT_EQ(dec(params.getP()), "23");
    EXPECT_EQ(dec(params.getQ()), "11");
    EXPECT_EQ(dec(params.getG()), "4");
    EXPECT_EQ(hexOf(params.toDer()), "30 09 02 01 17 02 01 0B 02 01 04");

    // A top bit set needs a leading zero octet to stay positive.
    AlgIdParamsDss built;
    // p takes two content octets, 00 80, which lifts the outer length from 09 to 0A; zero and 0x7F
    // each fit in one octet.
    built.setP(BigInt(0x80));
    built.setQ(BigInt(0));
    built.setG(BigInt(0x7F));
    EXPECT_EQ(hexOf(built.toDer()), "30 0A 02 02 00 80 02 01 00 02 01 7F");
    // A default object encodes all three members as a one-octet zero, so it can be encoded before
    // any setter is called.
    EXPECT_EQ(hexOf(AlgIdParamsDss().toDer()), "30 09 02 01 00 02 01 00 02 01 00");
}

// The third INTEGER is optional. FLAG_PRIVATE_VALUE_LENGTH tracks its presence, and when it is
// absent the getter reads 0 and toDer leaves it out.
TEST(AlgIdParamsDh, PrivateValueLengthIsOptional)
{
    AlgIdParamsDh params;
    params.fromBer(bytesOf("30 06 02 01 17 02 01 05"));
    EXPECT_EQ(dec(params.getP()), "23");
    EXPECT_EQ(dec(params.getG()), "5");
    EXPECT_FALSE(params.hasFields(AlgIdParamsDh::FLAG_PRIVATE_VALUE_LENGTH));
    EXPECT_EQ(params.getPrivateValueLength(), 0u);
    EXPECT_EQ(hexOf(params.toDer()), "30 06 02 01 17 02 01 05");

    // 0x40 decodes to 64 and sets the flag, so the member is encoded again.
    params.fromBer(bytesOf("30 09 02 01 17 02 01 05 02 01 40"));
    EXPECT_TRUE(params.hasFields(AlgIdParamsDh::FLAG_PRIVATE_VALUE_LENGTH));
    EXPECT_EQ(params.getPrivateValueLength(), 64u);
    EXPECT_EQ(hexOf(params.toDer()), "30 09 02 01 17 02 01 05 02 01 40");

    // Decoding again starts from no optional member.
    params.fromBer(bytesOf("30 06 02 01 17 02 01 05"));
    EXPECT_FALSE(params.hasFields(AlgIdParamsDh::FLAG_PRIVATE_VALUE_LENGTH));
    EXPECT_EQ(params.getPrivateValueLength(), 0u);

    AlgIdParamsDh built;
    built.setP(BigInt(23));
    built.setG(BigInt(2));
    // 0xFFFFFFFF has its top bit set, so it becomes five content octets, 00 FF FF FF FF, and the
    // outer length becomes 0D. The value one above it is refused in the malformed table.
    built.setPrivateValueLength(0xFFFFFFFFu);
    EXPECT_EQ(hexOf(built.toDer()), "30 0D 02 01 17 02 01 02 02 05 00 FF FF FF FF");
}

// Each row gives one of the four combinations of the optional members j and ValidationParms, the
// flags it must set, and the text getJ must give.
TEST(AlgIdParamsDhDomain, OptionalMembersSetTheirFlags)
{
    const struct {
        const char* ber;
        bool j;
        bool validation;
        const char* jValue;
    } cases[] = {
        {"30 09 02 01 17 02 01 05 02 01 0B", false, false, "0"},
        {"30 0C 02 01 17 02 01 05 02 01 0B 02 01 02", true, false, "2"},
        {"30 12 02 01 17 02 01 05 02 01 0B 30 07 03 02 04 F0 02 01 07", false, true, "0"},
        {"30 15 02 01 17 02 01 05 02 01 0B 02 01 02 30 07 03 02 04 F0 02 01 07", true, true, "2"},
    };
    for (const auto& c : cases) {
        AlgIdParamsDhDomain params;
        // A previous decoding leaves nothing behind.
        params.setJ(BigInt(99));
        params.fromBer(bytesOf(c.ber));
        EXPECT_EQ(dec(params.getP()), "23") << c.ber;
        EXPECT_EQ(dec(params.getG()), "5") << c.ber;
        EXPECT_EQ(dec(params.getQ()), "11") << c.ber;
        EXPECT_EQ(params.hasFields(AlgIdParamsDhDomain::FLAG_J), c.j) << c.ber;
        EXPECT_EQ(params.hasFields(AlgIdParamsDhDomain::FLAG_VALIDATION_PARMS), c.validation) << c.ber;
        EXPECT_EQ(dec(params.getJ()), c.jValue) << c.ber;
        // The seed 03 02 04 F0 is a BIT STRING of one octet with four unused bits, so 8 - 4 = 4
        // bits remain, and pgenCounter is 7. With no ValidationParms both read as empty and zero.
        EXPECT_EQ(params.getValidationParms().getSeed().getBitLength(), c.validation ? 4u : 0u) << c.ber;
        EXPECT_EQ(dec(params.getValidationParms().getPgenCounter()), c.validation ? "7" : "0") << c.ber;
        // Passing the case text through bytesOf and hexOf normalises it, so the round trip must
        // reproduce the input octet for octet.
        EXPECT_EQ(hexOf(params.toDer()), hexOf(bytesOf(c.ber))) << c.ber;
    }
}

TEST(AlgIdParamsDhValidation, SeedKeepsItsBitLength)
{
    AlgIdParamsDhValidation params;
    params.fromBer(bytesOf("30 07 03 02 04 F0 02 01 07"));
    EXPECT_EQ(params.getSeed().getBitLength(), 4u);
    EXPECT_EQ(dec(params.getPgenCounter()), "7");
    EXPECT_EQ(hexOf(params.toDer()), "30 07 03 02 04 F0 02 01 07");

    // Unused bits that a sloppy encoder left set are not carried over.
    params.fromBer(bytesOf("30 07 03 02 04 FF 02 01 07"));
    // The low four bits of FF are cleared, leaving F0, so the re-encoding matches the first input.
    EXPECT_EQ(hexOf(params.toDer()), "30 07 03 02 04 F0 02 01 07");

    AlgIdParamsDhDomain domain;
    domain.setP(BigInt(23));
    domain.setG(BigInt(5));
    domain.setQ(BigInt(11));
    AlgIdParamsDhValidation built;
    const uint8_t seed[] = {0xAB, 0xC0};
    // Ten bits from two octets leave 16 - 10 = 6 unused bits, giving 03 03 06 AB C0; 300 = 0x012C
    // encodes as 02 02 01 2C.
    built.setSeed(orrin::Bits().setAsn1Bytes(seed, 10));
    built.setPgenCounter(BigInt(300));
    // Setting ValidationParms is enough for it to be encoded after q without j. The outer length
    // is 3 + 3 + 3 + 11 = 20 = 0x14.
    domain.setValidationParms(built);
    EXPECT_EQ(hexOf(domain.toDer()), "30 14 02 01 17 02 01 05 02 01 0B 30 09 03 03 06 AB C0 02 02 01 2C");
}

// Every malformed form must surface as MALFORMED_DATA with the message of the structure being
// decoded, whatever check fails inside. The ValidationParms message appears only when that
// structure is decoded on its own.
TEST(AlgIdParamsDomain, MalformedInputRaisesTheStructuresMessage)
{
    // Each helper returns a closure holding the text, so the decoding runs inside failureOf rather
    // than while the table is built.
    const auto dss = [](const char* ber) { return [ber] { AlgIdParamsDss().fromBer(bytesOf(ber)); }; };
    const auto dh = [](const char* ber) { return [ber] { AlgIdParamsDh().fromBer(bytesOf(ber)); }; };
    const auto domain = [](const char* ber) { return [ber] { AlgIdParamsDhDomain().fromBer(bytesOf(ber)); }; };
    const auto validation = [](const char* ber) { return [ber] { AlgIdParamsDhValidation().fromBer(bytesOf(ber)); }; };
    const char* const dssMessage = "Invalid DSS-params.";
    const char* const dhMessage = "Invalid DHParameter.";
    const char* const domainMessage = "Invalid DomainParameters.";
    const struct {
        std::function<void()> call;
        const char* message;
        const char* what;
    } cases[] = {
        {dss("30 0C 02 01 17 02 01 0B 02 01 04 02 01 01"), dssMessage, "fourth INTEGER"},
        {dss("30 06 02 01 17 02 01 0B"), dssMessage, "g missing"},
        {dss("31 09 02 01 17 02 01 0B 02 01 04"), dssMessage, "SET for SEQUENCE"},
        {dss("30 09 02 01 17 02 00 02 01 04"), dssMessage, "empty INTEGER"},
        {dss("30 0A 02 01 17 02 01 0B 02 01 04"), dssMessage, "truncated"},
        {dh("30 08 02 01 17 02 01 05 04 00"), dhMessage, "OCTET STRING third"},
        {dh("30 0D 02 01 17 02 01 05 02 05 01 00 00 00 00"), dhMessage, "privateValueLength above 32 bits"},
        {dh("30 09 02 01 17 02 01 05 02 01 FF"), dhMessage, "negative privateValueLength"},
        {dh("30 0C 02 01 17 02 01 05 02 01 40 02 01 01"), dhMessage, "fourth INTEGER"},
        {dh("30 03 02 01 17"), dhMessage, "base missing"},
        {domain("30 06 02 01 17 02 01 05"), domainMessage, "q missing"},
        {domain("30 12 02 01 17 02 01 05 02 01 0B 30 07 04 02 04 F0 02 01 07"), domainMessage,
         "OCTET STRING seed"},
        {domain("30 0F 02 01 17 02 01 05 02 01 0B 30 04 03 02 04 F0"), domainMessage, "pgenCounter missing"},
        {domain("30 0E 02 01 17 02 01 05 02 01 0B 02 01 02 01 01 FF"), domainMessage, "BOOLEAN after j"},
        {domain("30 15 02 01 17 02 01 05 02 01 0B 30 07 03 02 04 F0 02 01 07 02 01 02"), domainMessage,
         "j after ValidationParms"},
        {validation("30 07 03 02 08 F0 02 01 07"), "Invalid ValidationParms.", "eight unused bits"},
        {validation("30 03 02 01 07"), "Invalid ValidationParms.", "seed missing"},
    };
    // describe puts the whole captured failure into the log when the code differs.
    for (const auto& c : cases) {
        const auto failure = failureOf(c.call);
        EXPECT_EQ(failure.code, orrin::ErrorCode::MALFORMED_DATA) << c.what << ": " << describe(failure);
        EXPECT_EQ(failure.message, c.message) << c.what;
    }
}

TEST(AlgIdParamsDomain, BytesAfterTheStructureAreIncomplete)
{
    // A complete DSS-params followed by a stray 00 is refused with ASN1_MALFORMED rather than the
    // structure's message, so leftover octets are checked apart from the structure's own decoding.
    const auto failure = failureOf([] { AlgIdParamsDss().fromBer(bytesOf("30 09 02 01 17 02 01 0B 02 01 04 00")); });
    EXPECT_EQ(failure.code, orrin::ErrorCode::ASN1_MALFORMED) << describe(failure);
    EXPECT_EQ(failure.message, "Incomplete ASN.1");
}

TEST(AlgIdParamsDomain, CopiesAreIndependent)
{
    AlgIdParamsDhDomain original;
    original.fromBer(bytesOf("30 15 02 01 17 02 01 05 02 01 0B 02 01 02 30 07 03 02 04 F0 02 01 07"));
    // The copy owns its members: changing its q leaves the original at 11.
    AlgIdParamsDhDomain copy(original);
    copy.setQ(BigInt(13));
    EXPECT_EQ(dec(original.getQ()), "11");
    AlgIdParamsDhDomain& alias = copy;
    // Self-assignment through a reference must keep every member, j and ValidationParms included,
    // so only q's octet changes from 0B to 0D.
    copy = alias;
    EXPECT_EQ(dec(copy.getQ()), "13");
    EXPECT_EQ(hexOf(copy.toDer()), "30 15 02 01 17 02 01 05 02 01 0D 02 01 02 30 07 03 02 04 F0 02 01 07");
}

} // namespace
