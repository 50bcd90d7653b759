#include "orrin_cctt_jpc_to_ucs2.h"
#include "orrin_jis_code_util.h"

#include "jis_oracle.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using orrin::CcttJpcToUcs2;
using orrin::JisCodeUtil;

namespace {

TEST(CcttJpcToUcs2, DecodesTheDocumentedCharacters)
{
    struct Case {
        uint32_t (*lookup)(uint32_t);
        uint32_t code;
        uint32_t unit;
    };
    const Case cases[] = {
        {CcttJpcToUcs2::fromSjisToUcs2, 0x82A0, 0x3042},
        {CcttJpcToUcs2::fromEucJpToUcs2, 0xA4A2, 0x3042},
        {CcttJpcToUcs2::fromJisToUcs2, 0x2422, 0x3042},
        {CcttJpcToUcs2::fromSjisToUcs2, 0x815C, 0x2015},
        {CcttJpcToUcs2::fromSjisToUcs2, 0x815F, 0x005C},
        {CcttJpcToUcs2::fromSjisToUcs2, 0x8160, 0x301C},
        {CcttJpcToUcs2::fromMs932ToUcs2, 0x8160, 0xFF5E},
        {CcttJpcToUcs2::fromSjisToUcs2, 0x8161, 0x2016},
        {CcttJpcToUcs2::fromSjisToUcs2, 0x817C, 0x2212},
        {CcttJpcToUcs2::fromSjisToUcs2, 0x818F, 0xFFE5},
        {CcttJpcToUcs2::fromSjisToUcs2, 0x8191, 0x00A2},
        {CcttJpcToUcs2::fromSjisToUcs2, 0x8192, 0x00A3},
        {CcttJpcToUcs2::fromSjisToUcs2, 0x81CA, 0x00AC},
        {CcttJpcToUcs2::fromSjisToUcs2, 0x8140, 0x3000},
        {CcttJpcToUcs2::fromSjisToUcs2, 0xEAA4, 0x7199},
        {CcttJpcToUcs2::fromSjisToUcs2, 0x5C, 0x5C},
        {CcttJpcToUcs2::fromMs932ToUcs2, 0x5C, 0x5C},
        {CcttJpcToUcs2::fromMs932ToUcs2, 0x815F, 0x5C},
        {CcttJpcToUcs2::fromSjisToUcs2, 0xA1, 0xFF61},
        {CcttJpcToUcs2::fromSjisToUcs2, 0xDF, 0xFF9F},
        {CcttJpcToUcs2::fromJisToUcs2, 0xA1, 0xFF61},
        {CcttJpcToUcs2::fromEucJpToUcs2, 0x8EA1, 0xFF61},
        {CcttJpcToUcs2::fromEucJpToUcs2, 0x8EDF, 0xFF9F},
        // Empty positions inside the tables give U+3000; NEC row 13 is not
        // JIS X 0208, for MS932 as for Shift_JIS.
        {CcttJpcToUcs2::fromSjisToUcs2, 0x8740, 0x3000},
        {CcttJpcToUcs2::fromMs932ToUcs2, 0x8740, 0x3000},
        {CcttJpcToUcs2::fromSjisToUcs2, 0x817F, 0x3000},
        {CcttJpcToUcs2::fromSjisToUcs2, 0x9FFF, 0x3000},
        // Outside the tables the value is its own unit.
        {CcttJpcToUcs2::fromSjisToUcs2, 0xFA40, 0xFA40},
        {CcttJpcToUcs2::fromMs932ToUcs2, 0xED40, 0xED40},
        {CcttJpcToUcs2::fromSjisToUcs2, 0xF040, 0xF040},
        {CcttJpcToUcs2::fromSjisToUcs2, 0xEAA5, 0xEAA5},
        {CcttJpcToUcs2::fromSjisToUcs2, 0x80, 0x80},
        {CcttJpcToUcs2::fromSjisToUcs2, 0xA0, 0xA0},
        {CcttJpcToUcs2::fromSjisToUcs2, 0x813F, 0x813F},
        {CcttJpcToUcs2::fromEucJpToUcs2, 0x41, 0x41},
        {CcttJpcToUcs2::fromJisToUcs2, 0x7F, 0x7F},
        // Beyond 16 bits nothing is a code: no character through the low bits.
        {CcttJpcToUcs2::fromSjisToUcs2, 0x182A0, 0x182A0},
        {CcttJpcToUcs2::fromJisToUcs2, 0x12422, 0x12422},
        {CcttJpcToUcs2::fromEucJpToUcs2, 0x1A4A2, 0x1A4A2},
        {CcttJpcToUcs2::fromEucJpToUcs2, 0x18EA1, 0x18EA1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lookup(c.code), c.unit) << std::hex << c.code;
}

// Where we decode differently from a judge, and why.
struct Difference {
    uint32_t code;
    int64_t judge;
    uint32_t ours;
};

struct Judge {
    const char* name;
    std::string command;
    bool python;
    uint32_t (*lookup)(uint32_t);
    // The code form: 0 Shift_JIS, 1 EUC-JP, 2 JIS in ISO-2022-JP shifts.
    int form;
    // MS932 judges fill rows that JIS X 0208 leaves empty (NEC and IBM
    // extensions); we decode those positions to U+3000.
    bool vendorRows;
    std::vector<Difference> differences;
};

// Every code of the set that the tables cover, in the judge's form: ASCII
// (without LF, the line separator, and for ISO-2022-JP without ESC), the
// half-width katakana (not in ISO-2022-JP) and every double-byte position.
std::vector<uint32_t> codesOf(int form)
{
    std::vector<uint32_t> codes;
    for (uint32_t c = 0; c < 0x80; ++c)
        if (c != 0x0A && !(form == 2 && c == 0x1B))
            codes.push_back(c);
    if (form != 2)
        for (uint32_t c = 0xA1; c <= 0xDF; ++c)
            codes.push_back(form == 1 ? 0x8E00 | c : c);
    const uint32_t ranges[][2] = {{0x8140, 0x9FFF}, {0xE040, 0xEAA4}};
    for (const auto& range : ranges)
        for (uint32_t c = range[0]; c <= range[1]; ++c) {
            const uint32_t trail = c & 0xFF;
            if (trail < 0x40 || trail > 0xFC || trail == 0x7F)
                continue;
            codes.push_back(form == 0 ? c : form == 1 ? JisCodeUtil::sjisToEucJp(c) : JisCodeUtil::sjisToJis(c));
        }
    return codes;
}

std::vector<Judge> judges()
{
    const std::vector<Difference> reverseSolidus = {
        // JIS X 0208 row 1 cell 32 is REVERSE SOLIDUS; both judges give the
        // full-width form.
        {0x815F, 0xFF3C, 0x005C}};
    const std::vector<Difference> ms932 = {
        {0x815F, 0xFF3C, 0x005C},
        // MS932 differs from Shift_JIS only in 0x8160 on decoding; the other
        // full-width substitutions of the Windows table are not ours.
        {0x8161, 0x2225, 0x2016},
        {0x817C, 0xFF0D, 0x2212},
        {0x8191, 0xFFE0, 0x00A2},
        {0x8192, 0xFFE1, 0x00A3},
        {0x81CA, 0xFFE2, 0x00AC},
    };
    std::vector<Difference> glibcSjis = reverseSolidus;
    // glibc reads the single bytes as JIS X 0201 Roman; our ASCII is ASCII.
    glibcSjis.push_back({0x5C, 0x00A5, 0x005C});
    glibcSjis.push_back({0x7E, 0x203E, 0x007E});

    const std::string python = jis_oracle::PYTHON_DECODE;
    return {
        {"python shift_jis", python + "shift_jis", true, CcttJpcToUcs2::fromSjisToUcs2, 0, false, reverseSolidus},
        {"python cp932", python + "cp932", true, CcttJpcToUcs2::fromMs932ToUcs2, 0, true, ms932},
        {"python euc_jp", python + "euc_jp", true, CcttJpcToUcs2::fromEucJpToUcs2, 1, false,
         {{0xA1C0, 0xFF3C, 0x005C}}},
        {"python iso2022_jp", python + "iso2022_jp", true, CcttJpcToUcs2::fromJisToUcs2, 2, false,
         {{0x2140, 0xFF3C, 0x005C}}},
        {"iconv SHIFT_JIS", "iconv -c -f SHIFT_JIS -t UTF-32BE", false, CcttJpcToUcs2::fromSjisToUcs2, 0, false,
         glibcSjis},
        {"iconv CP932", "iconv -c -f CP932 -t UTF-32BE", false, CcttJpcToUcs2::fromMs932ToUcs2, 0, true, ms932},
        {"iconv EUC-JP", "iconv -c -f EUC-JP -t UTF-32BE", false, CcttJpcToUcs2::fromEucJpToUcs2, 1, false,
         {{0xA1C0, 0xFF3C, 0x005C}}},
        {"iconv ISO-2022-JP", "iconv -c -f ISO-2022-JP -t UTF-32BE", false, CcttJpcToUcs2::fromJisToUcs2, 2, false,
         {{0x2140, 0xFF3C, 0x005C}}},
    };
}

TEST(CcttJpcToUcs2, AgreesWithOutsideJudgesOnEveryCodeApartFromListedDifferences)
{
    const bool python = jis_oracle::havePython();
    const bool iconv = jis_oracle::haveCommand("iconv");
    if (!python && !iconv)
        MISSING_PREREQUISITE() << "neither /usr/bin/python3 nor iconv is installed";
    for (const Judge& judge : judges()) {
        if (judge.python ? !python : !iconv)
            continue;
        SCOPED_TRACE(judge.name);
        const std::vector<uint32_t> codes = codesOf(judge.form);
        const std::vector<int64_t> verdicts = jis_oracle::decode(judge.command, codes, judge.form == 2);
        ASSERT_EQ(verdicts.size(), codes.size());
        std::vector<bool> seen(judge.differences.size(), false);
        for (size_t i = 0; i < codes.size(); ++i) {
            const uint32_t code = codes[i];
            const uint32_t ours = judge.lookup(code);
            const int64_t verdict = verdicts[i];
            if (verdict == ours)
                continue;
            // An empty table position: the judge has no character there
            // (0x8140 itself is the ideographic space).
            const bool emptyPosition = ours == 0x3000 && code > 0xFF &&
                                       code != (judge.form == 0 ? 0x8140u : judge.form == 1 ? 0xA1A1u : 0x2121u);
            if (emptyPosition && (verdict == jis_oracle::NONE || judge.vendorRows))
                continue;
            bool listed = false;
            for (size_t d = 0; d < judge.differences.size(); ++d)
                if (judge.differences[d].code == code && judge.differences[d].judge == verdict &&
                    judge.differences[d].ours == ours) {
                    listed = seen[d] = true;
                }
            EXPECT_TRUE(listed) << std::hex << "code 0x" << code << ": judge " << verdict << ", ours " << ours;
        }
        for (size_t d = 0; d < seen.size(); ++d)
            EXPECT_TRUE(seen[d]) << std::hex << "listed difference at 0x" << judge.differences[d].code
                                 << " no longer occurs";
    }
}

} // namespace
