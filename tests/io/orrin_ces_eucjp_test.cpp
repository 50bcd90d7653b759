/*
 * Checks the EUC-JP translator at two levels. At code level, encode and decodeToXstring treat a
 * two-byte code as its bytes read as one number. At character level, fromUcs2 and toUcs4 work with
 * Unicode. It also covers values that have no code and bytes that cannot form a pair.
 */
#include "orrin_ces_eucjp.h"
#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orrin::xchar_t;

std::string bytesOf(const orrin::String& s) { return std::string(s.c_str(), s.length()); }

std::vector<uint32_t> codesOf(const orrin::Xstring& x) { return std::vector<uint32_t>(x.c_xstr(), x.c_xstr() + x.length()); }

std::vector<uint32_t> toUcs4(const std::string& bytes)
{
    return codesOf(orrin::CesEucJp().toUcs4(bytes.data(), uint32_t(bytes.size())));
}

TEST(CesEucJp, CodesAndCharacters)
{
    orrin::CesEucJp euc;
    EXPECT_EQ(euc.ccs(), orrin::CharCoding::CCS::EUC_JP);
    const xchar_t units[] = {0x3042, 0xFF71, 0xA5, 0x41};
    // 0xA5 has no EUC-JP code here, so it becomes the same two-byte fallback that 0x1A4A2 and 0
    // produce below.
    EXPECT_EQ(bytesOf(euc.fromUcs2(units, 4)), "\xA4\xA2\x8E\xB1\xA1\xA9\x41");
    EXPECT_EQ(toUcs4("\xA4\xA2\x8E\xB1\x41"), (std::vector<uint32_t>{0x3042, 0xFF71, 0x41}));
    const xchar_t codes[] = {0xA4A2, 0x8EB1, 0x41, 0x1A4A2};
    EXPECT_EQ(bytesOf(euc.encode(codes, 4)), "\xA4\xA2\x8E\xB1\x41\xA1\xA9");
    EXPECT_EQ(codesOf(euc.decodeToXstring("\xA4\xA2\x8E\xB1\x41")), (std::vector<uint32_t>{0xA4A2, 0x8EB1, 0x41}));
    // A lead at the end gives '?'; JIS X 0212 sequences are not recognised.
    EXPECT_EQ(toUcs4("A\xA4"), (std::vector<uint32_t>{0x41, 0x3F}));
    EXPECT_EQ(codesOf(euc.decodeToXstring("\x8F\xB0\xA1")), (std::vector<uint32_t>{0x8FB0, 0xA1}));
    const xchar_t none[] = {0};
    EXPECT_EQ(bytesOf(euc.fromUcs2(none, 1)), "\xA1\xA9");
}

TEST(CesEucJp, BadLeadNeverSwallowsADelimiter)
{
    orrin::CesEucJp euc;
    // The bad lead 0xA4 before '"' gives U+FFFD and the quote still decodes, so the following pair
    // still lines up.
    EXPECT_EQ(toUcs4("\xA4\"\xA4\xA2"), (std::vector<uint32_t>{0xFFFD, '"', 0x3042}));
    EXPECT_EQ(codesOf(euc.decodeToXstring("\x8E\n")), (std::vector<uint32_t>{0x8E, '\n'}));
}

} // namespace
