// Block and key lengths of the symmetric ciphers by identifier, and the two
// table look-ups.

#include "crypto_test_support.h"
#include "expect_raise.h"
#include "orrin_alg_id_params_rc2_cbc.h"
#include "orrin_cipher_traits_util.h"
#include "orrin_error_codes.h"
#include "orrin_table_util.h"

#include <gtest/gtest.h>

#include <string>

using namespace orrin;
using test_support::expectRaise;

namespace {

// Decodes the hex DER and attaches it to the identifier as its parameters, so an RC5 case carries
// its block size in the parameters and not in a table row.
AlgId withParams(AlgId::ALG alg, const std::string& hexDer)
{
    const crypto_test::Data der = crypto_test::unhex(hexDer);
    return AlgId(alg, Bytes(der.data(), static_cast<uint32_t>(der.size())));
}

// RC5-CBC parameters: version 16, 12 rounds, the block size, a zero IV.
const std::string RC5_64 = "3013020110" "02010c" "020140" "0408" "0000000000000000";
// Same layout as RC5_64, but the block-size INTEGER is 0x0080 bits, with a leading zero byte so it
// stays positive, and the IV is 16 bytes; that grows the outer SEQUENCE from 0x13 (3 + 3 + 3 + 10
// = 19) to 0x1c (3 + 3 + 4 + 18 = 28).
const std::string RC5_128 = "301c020110" "02010c" "02020080" "0410" "00000000000000000000000000000000";

} // namespace

TEST(CipherTraitsUtil, BlockLengths)
{
    struct Case {
        AlgId id;
        bool fixed;
        uint32_t bytes;
    };
    // hasBlockLength and the byte count can disagree. RC4 and UNKNOWN report a fixed length of 0.
    // RC5 reports no fixed length, yet its size is read from the parameters: 0x40 bits gives 8
    // bytes, 0x0080 bits gives 16.
    const Case cases[] = {
        {AlgId(AlgId::DES_EDE3_CBC), true, 8},
        {AlgId(AlgId::RC2_CBC), true, 8},
        {AlgId(AlgId::RC4), true, 0},
        {AlgId(AlgId::UNKNOWN), true, 0},
        {AlgId(AlgId::PBE_WITH_SHA1_AND_40BIT_RC2_CBC), true, 8},
        {withParams(AlgId::RC5_CBC, RC5_64), false, 8},
        {withParams(AlgId::RC5_CBC_PAD, RC5_128), false, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.getAlgName());
        EXPECT_EQ(c.fixed, CipherTraitsUtil::hasBlockLength(c.id));
        EXPECT_EQ(c.bytes, CipherTraitsUtil::getBlockLengthInBytes(c.id));
    }
    // Walks the enum numerically, so every value from AES_ECB_128 through AES_CFB_256 must be an
    // AES identifier with 16-byte blocks.
    for (int alg = AlgId::AES_ECB_128; alg <= AlgId::AES_CFB_256; ++alg) {
        const AlgId aes(static_cast<AlgId::ALG>(alg));
        EXPECT_TRUE(CipherTraitsUtil::hasBlockLength(aes)) << alg;
        EXPECT_EQ(16u, CipherTraitsUtil::getBlockLengthInBytes(aes)) << alg;
    }
    // With no row and no parameters to read, the lookup raises UNSUPPORTED, and the message holds
    // the numeric enum value, not the name.
    for (AlgId::ALG alg : {AlgId::RSA, AlgId::PBE_WITH_SHA1_AND_128BIT_RC4, AlgId::SHA1}) {
        EXPECT_FALSE(CipherTraitsUtil::hasBlockLength(AlgId(alg))) << alg;
        expectRaise(ErrorCode::UNSUPPORTED,
                    ("Unknown block encryption algorithm: algId = " + std::to_string(static_cast<int>(alg)) + ".").c_str(),
                    [&] { CipherTraitsUtil::getBlockLengthInBytes(AlgId(alg)); });
    }
}

TEST(CipherTraitsUtil, KeyLengths)
{
    // 128 effective bits give 16 bytes. This is the same as the table's answer, so the case below
    // shows that the parameters are accepted, not that they differ from the table.
    AlgIdParamsRc2Cbc rc2;
    rc2.setBits(128);
    rc2.setIv(Bytes(reinterpret_cast<const uint8_t*>("12345678"), 8));
    struct Case {
        AlgId id;
        uint32_t bytes;
    };
    const Case cases[] = {
        {AlgId(AlgId::DES_EDE3_CBC), 24},
        {AlgId(AlgId::DES_CBC), 8},
        {AlgId(AlgId::PBE_WITH_SHA1_AND_40BIT_RC2_CBC), 5},
        {AlgId(AlgId::PBE_WITH_SHA1_AND_40BIT_RC4), 5},
        {AlgId(AlgId::AES_CBC_128), 16},
        {AlgId(AlgId::AES_OFB_256), 32},
        // The RC2 parameters decide, not the table.
        {AlgId(AlgId::RC2_CBC, rc2.toDer()), 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.getAlgName());
        // The Calmly form returns the same length wherever one is known. It differs only for the
        // unknown ones below, where it gives 0 instead of raising.
        EXPECT_EQ(c.bytes, CipherTraitsUtil::getKeyLengthInBytes(c.id));
        EXPECT_EQ(c.bytes, CipherTraitsUtil::getKeyLengthInBytesCalmly(c.id));
    }
    // 40 bits is the 5 bytes of the byte table times 8.
    EXPECT_EQ(40u, CipherTraitsUtil::getKeyLengthInBits(AlgId(AlgId::PBE_WITH_SHA1_AND_40BIT_RC2_CBC)));
    // RC5 parameters carry no key length.
    const AlgId unknownLength[] = {AlgId(AlgId::RC4), AlgId(AlgId::UNKNOWN), AlgId(AlgId::RSA),
                                   withParams(AlgId::RC5_CBC, RC5_64)};
    // RC4, UNKNOWN and RSA have no key-length row, and the RC5 parameters hold rounds and block
    // size but no key size; each one raises UNSUPPORTED naming the numeric identifier.
    for (const AlgId& id : unknownLength) {
        SCOPED_TRACE(id.getAlgName());
        EXPECT_EQ(0u, CipherTraitsUtil::getKeyLengthInBytesCalmly(id));
        expectRaise(ErrorCode::UNSUPPORTED,
                    ("Unknown key length: algId = " + std::to_string(static_cast<int>(id.getAlg())) + ".").c_str(),
                    [&] { CipherTraitsUtil::getKeyLengthInBytes(id); });
    }
    // RC2 without its parameters cannot say.
    expectRaise(ErrorCode::MALFORMED_DATA, nullptr, [] { CipherTraitsUtil::getKeyLengthInBits(AlgId(AlgId::RC2_CBC)); });
}

TEST(TableUtil, FirstMatchingRowOrTheDefault)
{
    // The {0, nullptr} row ends the names table. The second 7 is never returned because the first
    // matching row wins, and key 0 gives the default rather than the terminator's empty name.
    const TableUtil::NameRow names[] = {{7, "seven"}, {3, "three"}, {7, "later seven"}, {0, nullptr}};
    EXPECT_STREQ("seven", TableUtil::findName(names, 7, "none"));
    EXPECT_STREQ("three", TableUtil::findName(names, 3, "none"));
    EXPECT_STREQ("none", TableUtil::findName(names, 0, "none"));
    EXPECT_STREQ("none", TableUtil::findName(nullptr, 7, "none"));

    // This table has no terminator, so the count passed with it is the only bound on the search.
    const TableUtil::ValueRow values[] = {{64, 3}, {672, 5}, {64, 9}, {1, 2}};
    EXPECT_EQ(3, TableUtil::findValue(values, 4, 64, -1));
    EXPECT_EQ(5, TableUtil::findValue(values, 4, 672, -1));
    // The count bounds the search.
    EXPECT_EQ(-1, TableUtil::findValue(values, 3, 1, -1));
    EXPECT_EQ(2, TableUtil::findValue(values, 4, 1, -1));
    EXPECT_EQ(-1, TableUtil::findValue(nullptr, 4, 64, -1));
}
