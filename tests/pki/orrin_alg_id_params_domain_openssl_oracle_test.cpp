// Domain parameters that openssl generated: DSA, PKCS#3 and X9.42
// Diffie-Hellman parameter files decode to the numbers openssl prints and
// encode back to the very same octets; forms openssl's generator does not
// make (privateValueLength, j) come from its ASN.1 generator.

#include "orrin_alg_id_params_dh.h"
#include "orrin_alg_id_params_dh_domain.h"
#include "orrin_alg_id_params_dss.h"

#include "asn1_test_support.h"
#include "openssl_oracle.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

namespace {

using asn1_test::hexOf;
using asn1_test::hexOfValue;
using asn1_test::hexText;
using asn1_test::readFile;
using asn1_test::view;

// generate pipes genpkey's PEM parameters through the named converter to params.der, discarding
// genpkey's stderr. Every call overwrites the same file, which integers then reads.
class AlgIdParamsDomainOracle : public asn1_test::OpensslOracle {
protected:
    // Generated parameters of the algorithm, converted to DER by the
    // matching openssl command (the generator writes PEM only).
    std::string generate(const std::string& algorithm, const std::string& option, const std::string& converter)
    {
        openssl("openssl genpkey -genparam -algorithm " + algorithm + " -pkeyopt " + option +
                " 2>/dev/null | openssl " + converter + " -outform DER -out params.der");
        return readFile(dir.file("params.der"));
    }
};

TEST_F(AlgIdParamsDomainOracle, DsaParameters)
{
    const std::string der = generate("DSA", "dsa_paramgen_bits:1024", "dsaparam");
    ASSERT_FALSE(der.empty());
    orrin::AlgIdParamsDss params;
    params.fromBer(view(der));
    // openssl lists the DSA integers in the order p, q, g.
    const std::vector<std::string> expected = integers("params.der");
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(hexOfValue(params.getP()), expected[0]);
    EXPECT_EQ(hexOfValue(params.getQ()), expected[1]);
    EXPECT_EQ(hexOfValue(params.getG()), expected[2]);
    // 1024 requested bits give a p of 1024 / 8 = 128 octets.
    EXPECT_EQ(params.getP().getByteLength(false), 128u);
    EXPECT_EQ(hexOf(params.toDer()), hexText(der));
}

TEST_F(AlgIdParamsDomainOracle, Pkcs3DhParameters)
{
    const std::string der = generate("DH", "dh_paramgen_prime_len:512", "dhparam");
    ASSERT_FALSE(der.empty());
    orrin::AlgIdParamsDh params;
    params.fromBer(view(der));
    const std::vector<std::string> expected = integers("params.der");
    // PKCS#3 parameters from openssl carry only p and g, with no privateValueLength.
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(hexOfValue(params.getP()), expected[0]);
    EXPECT_EQ(hexOfValue(params.getG()), expected[1]);
    EXPECT_FALSE(params.hasFields(orrin::AlgIdParamsDh::FLAG_PRIVATE_VALUE_LENGTH));
    EXPECT_EQ(hexOf(params.toDer()), hexText(der));
}

TEST_F(AlgIdParamsDomainOracle, X942DhParameters)
{
    const std::string der = generate("DHX", "dh_paramgen_prime_len:512", "dhparam");
    ASSERT_FALSE(der.empty());
    orrin::AlgIdParamsDhDomain params;
    params.fromBer(view(der));
    const std::vector<std::string> expected = integers("params.der");
    // p, g, q, then the pgenCounter inside ValidationParms.
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(hexOfValue(params.getP()), expected[0]);
    EXPECT_EQ(hexOfValue(params.getG()), expected[1]);
    EXPECT_EQ(hexOfValue(params.getQ()), expected[2]);
    ASSERT_TRUE(params.hasFields(orrin::AlgIdParamsDhDomain::FLAG_VALIDATION_PARMS));
    EXPECT_FALSE(params.hasFields(orrin::AlgIdParamsDhDomain::FLAG_J));
    EXPECT_EQ(hexOfValue(params.getValidationParms().getPgenCounter()), expected[3]);

    // The seed as openssl's own text dump shows it.
    const std::string text = openssl("openssl dhparam -inform DER -in params.der -text -noout");
    // The seed hex is every hex digit between "SEED:" and "pcounter:". The +5 skips the "SEED:"
    // label, and colons, spaces and line breaks are dropped.
    const auto seedAt = text.find("SEED:");
    const auto counterAt = text.find("pcounter:");
    ASSERT_NE(seedAt, std::string::npos) << text;
    ASSERT_NE(counterAt, std::string::npos) << text;
    std::string seedHex;
    for (size_t i = seedAt + 5; i < counterAt; ++i)
        if (std::isxdigit(static_cast<unsigned char>(text[i])))
            seedHex += text[i];
    const orrin::Bits& seed = params.getValidationParms().getSeed();
    // Each hex digit is four bits, so the decoded seed's bit length must be four times the number
    // of digits.
    EXPECT_EQ(seed.getBitLength(), seedHex.size() * 4);
    std::vector<uint8_t> seedOctets(seed.getByteLength());
    seed.getAsn1Bytes(seedOctets.data());
    EXPECT_EQ(hexOf(seedOctets.data(), seedOctets.size()), hexOf(asn1_test::bytesOf(seedHex)));

    EXPECT_EQ(hexOf(params.toDer()), hexText(der));
}

TEST_F(AlgIdParamsDomainOracle, OptionalMembersOpensslDoesNotGenerate)
{
    // l = 4294967295 is 0xFFFFFFFF, the largest 32-bit value, and must come back as
    // privateValueLength unchanged.
    const std::string dh = fromConfig("asn1=SEQUENCE:dh\n"
                                      "[dh]\n"
                                      "p=INTEGER:0xF7E75FDC469067FFDC4E847C51F452DF\n"
                                      "g=INTEGER:2\n"
                                      "l=INTEGER:4294967295\n");
    orrin::AlgIdParamsDh pkcs3;
    pkcs3.fromBer(view(dh));
    EXPECT_EQ(hexOfValue(pkcs3.getP()), "F7E75FDC469067FFDC4E847C51F452DF");
    EXPECT_EQ(pkcs3.getPrivateValueLength(), 0xFFFFFFFFu);
    EXPECT_EQ(hexOf(pkcs3.toDer()), hexText(dh));

    // The X9.42 form here includes j and ValidationParms, whose seed is a BIT STRING with bits 0,
    // 2 and 9 set. The highest index is 9, so the seed is 10 bits long.
    const std::string domain = fromConfig("asn1=SEQUENCE:domain\n"
                                          "[domain]\n"
                                          "p=INTEGER:0xF7E75FDC469067FFDC4E847C51F452DF\n"
                                          "g=INTEGER:0x1234\n"
                                          "q=INTEGER:0xC773218C737EC8EE993B4F2DED30F48E\n"
                                          "j=INTEGER:0x13\n"
                                          "v=SEQUENCE:validation\n"
                                          "[validation]\n"
                                          "seed=FORMAT:BITLIST,BITSTRING:0,2,9\n"
                                          "counter=INTEGER:300\n");
    orrin::AlgIdParamsDhDomain x942;
    x942.fromBer(view(domain));
    EXPECT_EQ(hexOfValue(x942.getQ()), "C773218C737EC8EE993B4F2DED30F48E");
    EXPECT_EQ(hexOfValue(x942.getJ()), "13");
    EXPECT_EQ(x942.getValidationParms().getSeed().getBitLength(), 10u);
    EXPECT_EQ(hexOf(x942.toDer()), hexText(domain));
}

} // namespace
