// The DER encoder against OpenSSL's ASN.1 generator: the same structure
// described to `openssl asn1parse -genconf` must come out byte for byte.

#include "prerequisite.h"
#include "orrin_der_encoder.h"

#include "asn1_test_support.h"
#include "outside_tool.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using asn1_test::bytesOf;
using asn1_test::hexOf;
using orrin::DerEncoder;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The DER that openssl generates from the configuration.
std::string generate(const test_support::TempDir& dir, const std::string& config)
{
    const std::string conf = dir.file("gen.cnf");
    const std::string der = dir.file("gen.der");
    std::ofstream(conf) << config;
    const auto run = outside_tool::runCommand("openssl asn1parse -genconf " + conf + " -out " + der + " -noout", "");
    EXPECT_EQ(run.status, 0) << run.error;
    return readFile(der);
}

std::string hexText(const std::string& raw)
{
    return hexOf(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
}

class DerEncoderOpensslOracle : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!outside_tool::haveCommand("openssl"))
            MISSING_PREREQUISITE() << "openssl is not installed";
        ASSERT_FALSE(dir.path.empty());
    }
    test_support::TempDir dir;
};

TEST_F(DerEncoderOpensslOracle, PrimitiveTypesAndTags)
{
    const std::string longHex(600, 'A');
    const std::string config = "asn1=SEQUENCE:top\n"
                               "[top]\n"
                               "i0=INTEGER:0\n"
                               "i1=INTEGER:-129\n"
                               "i2=INTEGER:0x0102030405060708090A0B0C\n"
                               "i3=INTEGER:0xFFFFFFFF\n"
                               "i4=INTEGER:-0x8000000000000000\n"
                               "b1=BOOLEAN:TRUE\n"
                               "b0=BOOLEAN:FALSE\n"
                               "n=NULL\n"
                               "o1=OID:1.2.840.113549.1.1.11\n"
                               "o2=OID:2.999.1\n"
                               "u=UTCTIME:200421123456Z\n"
                               "g=GENTIME:20200421123456Z\n"
                               "os=FORMAT:HEX,OCTETSTRING:00FF\n"
                               "big=FORMAT:HEX,OCTETSTRING:" + longHex + "\n"
                               "bs=FORMAT:HEX,BITSTRING:ABCD\n"
                               "bl=FORMAT:BITLIST,BITSTRING:1,3\n"
                               "ia=IA5STRING:hello\n"
                               "im=IMPLICIT:1,INTEGER:5\n"
                               "ex=EXPLICIT:0,INTEGER:2\n"
                               "hi=IMPLICIT:200,OCTETSTRING:x\n"
                               "ap=IMPLICIT:7A,INTEGER:1\n"
                               "pr=IMPLICIT:31P,INTEGER:1\n"
                               "st=SET:inner\n"
                               "is=IMPLICIT:3,SEQUENCE:inner\n"
                               "es=EXPLICIT:5,SEQUENCE:inner\n"
                               "[inner]\n"
                               "a=INTEGER:300\n"
                               "b=UTF8String:abc\n";
    const std::string expected = generate(dir, config);
    ASSERT_FALSE(expected.empty());

    orrin::BigInt twelve;
    twelve.setUnsignedBeBytes(bytesOf("01 02 03 04 05 06 07 08 09 0A 0B 0C"));
    orrin::BigInt minInt64;
    minInt64.setBeBytes(bytesOf("80 00 00 00 00 00 00 00"));
    orrin::Bits fourBits;
    fourBits.setAsn1Bytes(bytesOf("50").data(), 4);
    const orrin::Time t = orrin::Time().fromDateTime(2020, 4, 21, 12, 34, 56);
    const orrin::Bytes big = bytesOf(longHex);
    const orrin::Bytes inner =
        DerEncoder().addInteger(300u, 2).addTlv(12, orrin::cstring("abc", 3)).getBytes();

    DerEncoder e;
    e.addInteger(0u, 2)
        .addInteger(orrin::BigInt(-129), 2)
        .addInteger(twelve, 2)
        .addInteger(0xFFFFFFFFu, 2)
        .addInteger(minInt64, 2)
        .addBoolean(true, 1)
        .addBoolean(false, 1)
        .addNull(5)
        .addObjectIdentifier(bytesOf("2A 86 48 86 F7 0D 01 01 0B"), 6)
        .addObjectIdentifier(bytesOf("88 37 01"), 6)
        .addUtcTime(t, 23)
        .addGeneralizedTime(t, 24)
        .addOctetString(bytesOf("00 FF"), 4)
        .addOctetString(big, 4)
        .addBitString(bytesOf("AB CD"), 3)
        .addBitString(fourBits, 3)
        .addIa5String(orrin::cstring("hello", 5), 22)
        .addInteger(5u, 0x80000001)
        .addExplicitInteger(0xA0000000, 2, 2)
        .addOctetString(orrin::cstring("x", 1), 0x80000000 | 200)
        .addInteger(1u, 0x40000007)
        .addInteger(1u, 0xC000001F)
        .append(DerEncoder().append(inner).wrapSet().getBytes())
        .append(DerEncoder().append(inner).wrap(0xA0000003).getBytes())
        .append(DerEncoder().append(inner).wrapSequence().wrap(0xA0000005).getBytes())
        .wrapSequence();
    EXPECT_EQ(hexOf(e.getBytes()), hexText(expected));
}

TEST_F(DerEncoderOpensslOracle, LongLengthForms)
{
    for (uint32_t size : {127u, 128u, 255u, 256u, 65535u, 65536u}) {
        const std::string hex(size * 2, '5');
        const std::string expected = generate(dir, "asn1=FORMAT:HEX,OCTETSTRING:" + hex + "\n");
        const orrin::Bytes value = bytesOf(hex);
        EXPECT_EQ(hexOf(DerEncoder().addOctetString(value, 4).getBytes()), hexText(expected)) << size;
    }
}

} // namespace
