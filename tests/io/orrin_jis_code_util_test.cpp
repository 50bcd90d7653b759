#include "orrin_jis_code_util.h"

#include <gtest/gtest.h>

using orrin::JisCodeUtil;

namespace {

TEST(JisCodeUtil, KnownCodesInAllThreeForms)
{
    struct Case {
        uint32_t jis;
        uint32_t sjis;
        uint32_t euc;
    };
    const Case cases[] = {
        {0x2121, 0x8140, 0xA1A1}, // first cell of the first row
        {0x2422, 0x82A0, 0xA4A2}, // HIRAGANA LETTER A
        {0x215F, 0x817E, 0xA1DF}, // last odd-row cell before the skipped 0x7F
        {0x2160, 0x8180, 0xA1E0}, // first odd-row cell after it
        {0x217E, 0x819E, 0xA1FE}, // last odd-row cell
        {0x2221, 0x819F, 0xA2A1}, // first even-row cell
        {0x5E7E, 0x9FFC, 0xDEFE}, // last row under the lead-byte gap
        {0x5F21, 0xE040, 0xDFA1}, // first row above it
        {0x7426, 0xEAA4, 0xF4A6}, // last JIS X 0208 character
        {0x7E7E, 0xEFFC, 0xFEFE}, // last cell of the grid
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JisCodeUtil::jisToSjis(c.jis), c.sjis) << std::hex << c.jis;
        EXPECT_EQ(JisCodeUtil::sjisToJis(c.sjis), c.jis) << std::hex << c.sjis;
        EXPECT_EQ(JisCodeUtil::jisToEucJp(c.jis), c.euc);
        EXPECT_EQ(JisCodeUtil::eucJpToJis(c.euc), c.jis);
        EXPECT_EQ(JisCodeUtil::sjisToEucJp(c.sjis), c.euc);
        EXPECT_EQ(JisCodeUtil::eucJpToSjis(c.euc), c.sjis);
    }
}

TEST(JisCodeUtil, EveryCellOfTheGridHasOneShiftJisCodeAndBack)
{
    uint32_t previous = 0;
    for (uint32_t j1 = 0x21; j1 <= 0x7E; ++j1)
        for (uint32_t j2 = 0x21; j2 <= 0x7E; ++j2) {
            const uint32_t jis = j1 << 8 | j2;
            const uint32_t sjis = JisCodeUtil::jisToSjis(jis);
            const uint32_t lead = sjis >> 8;
            const uint32_t trail = sjis & 0xFF;
            EXPECT_TRUE((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF)) << std::hex << jis;
            EXPECT_TRUE(trail >= 0x40 && trail <= 0xFC && trail != 0x7F) << std::hex << jis;
            // The order of the grid is kept, so no two cells share a code.
            EXPECT_GT(sjis, previous) << std::hex << jis;
            previous = sjis;
            EXPECT_EQ(JisCodeUtil::sjisToJis(sjis), jis) << std::hex << jis;
        }
}

} // namespace
