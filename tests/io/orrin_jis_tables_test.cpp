/*
 * Checks the generated JIS conversion tables in three ways. The committed table source must match
 * what the Python generator prints. The UCS-2 to Shift_JIS table must be the exact inverse of the
 * Shift_JIS to UCS-2 table, plus ASCII and two second sources. High bytes without characters must
 * share a page of zeros. assigned picks out the forward-table codes that carry a character.
 */
#include "orrin_cctt_jpc_to_ucs2.h"
#include "orrin_cctt_ucs2_to_jpc.h"

#include "jis_oracle.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using orrin::CcttJpcToUcs2;
using orrin::CcttUcs2ToJpc;

namespace {

TEST(JisTables, CommittedSourceIsWhatTheGeneratorWrites)
{
    if (!jis_oracle::havePython())
        MISSING_PREREQUISITE() << "/usr/bin/python3 is not installed";
    // Byte-for-byte comparison; a missing committed file reads as empty and fails the same way.
    const std::string generated =
        jis_oracle::run(std::string("/usr/bin/python3 ") + VEXAL_SOURCE_DIR "/tools/gen_jis_tables.py", "");
    std::ifstream f(VEXAL_SOURCE_DIR "/orrin/io/orrin_jis_tables.cpp", std::ios::binary);
    const std::string committed((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(generated.empty());
    EXPECT_TRUE(generated == committed) << "regenerate orrin/io/orrin_jis_tables.cpp with tools/gen_jis_tables.py";
}

// Every position of the forward tables with a character: JIS X 0208 in
// Shift_JIS form (0x8140 is U+3000 itself) and the half-width katakana.
bool assigned(uint32_t code)
{
    // The forward table gives U+3000 for codes without a character, so 0x8140, whose character is
    // U+3000 itself, has to be named explicitly.
    return code == 0x8140 || (code >= 0xA1 && code <= 0xDF) || CcttJpcToUcs2::fromSjisToUcs2(code) != 0x3000;
}

TEST(JisTables, ReverseTableIsTheInverseOfTheForwardTablesPlusAsciiAndTwoSecondSources)
{
    uint32_t characters = 0;
    for (uint32_t code = 0x8140; code <= 0xEAA4; ++code) {
        // Lead bytes 0xA0 to 0xDF are not Shift_JIS double-byte leads, so codes 0xA000 to 0xE03F
        // are skipped.
        if ((code > 0x9FFF && code < 0xE040) || !assigned(code))
            continue;
        ++characters;
        EXPECT_EQ(CcttUcs2ToJpc::entry(CcttJpcToUcs2::fromSjisToUcs2(code)), code) << std::hex << code;
    }
    EXPECT_EQ(characters, 6879u);
    for (uint32_t code = 0xA1; code <= 0xDF; ++code)
        EXPECT_EQ(CcttUcs2ToJpc::entry(CcttJpcToUcs2::fromSjisToUcs2(code)), code);

    uint32_t entries = 0;
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const uint32_t code = CcttUcs2ToJpc::entry(unit);
        if (code == 0)
            continue;
        ++entries;
        if (unit == 0xFF0D || unit == 0xFF5E)
            EXPECT_EQ(code, unit == 0xFF0D ? 0x817Cu : 0x8160u);
        else if (unit <= 0x7F && unit != 0x5C)
            EXPECT_EQ(code, unit);
        else
            EXPECT_EQ(CcttJpcToUcs2::fromSjisToUcs2(code), unit) << std::hex << unit;
    }
    // 7070 = 6879 double-byte codes (U+005C is among them, since it takes a double-byte code) + 63
    // katakana + 126 ASCII units 0x01-0x7F other than 0x5C + the two second sources; unit 0 is
    // never counted because 0 means no entry.
    EXPECT_EQ(entries, 7070u);
}

TEST(JisTables, EmptyPageServesEveryHighByteWithoutCharacters)
{
    // The first 256 entries form a page without codes, and every high byte without characters
    // points to it with offset 0.
    for (uint32_t low = 0; low < 256; ++low)
        EXPECT_EQ(CcttUcs2ToJpc::FROM_UCS2[low], 0);
    // Hangul, the surrogates and the private use area have no JIS code.
    EXPECT_EQ(CcttUcs2ToJpc::FROM_UCS2_PAGE[0xAC], 0);
    EXPECT_EQ(CcttUcs2ToJpc::FROM_UCS2_PAGE[0xD8], 0);
    EXPECT_EQ(CcttUcs2ToJpc::FROM_UCS2_PAGE[0xE0], 0);
}

} // namespace
