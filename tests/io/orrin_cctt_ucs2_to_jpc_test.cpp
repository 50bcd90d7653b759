#include "orrin_cctt_ucs2_to_jpc.h"

#include "jis_oracle.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using orrin::CcttUcs2ToJpc;

namespace {

TEST(CcttUcs2ToJpc, EncodesTheDocumentedCharacters)
{
    struct Case {
        uint32_t (*lookup)(uint32_t);
        uint32_t unit;
        uint32_t code;
    };
    const auto sjis = CcttUcs2ToJpc::fromUcs2ToSjis;
    const auto ms932 = CcttUcs2ToJpc::fromUcs2ToMs932;
    const auto euc = CcttUcs2ToJpc::fromUcs2ToEucJp;
    const auto jis = CcttUcs2ToJpc::fromUcs2ToJis;
    const Case cases[] = {
        {sjis, 0x3042, 0x82A0},
        {euc, 0x3042, 0xA4A2},
        {jis, 0x3042, 0x2422},
        {ms932, 0x3042, 0x82A0},
        {sjis, 0x005C, 0x815F},
        {ms932, 0x005C, 0x5C},
        {sjis, 0x00A5, 0x8148},
        {ms932, 0x00A5, 0x5C},
        {sjis, 0xFF3C, 0x8148},
        {ms932, 0xFF3C, 0x815F},
        {sjis, 0x301C, 0x8160},
        {sjis, 0xFF5E, 0x8160},
        {ms932, 0xFF5E, 0x8160},
        {sjis, 0x2212, 0x817C},
        {sjis, 0xFF0D, 0x817C},
        {sjis, 0xFF61, 0xA1},
        {jis, 0xFF61, 0xA1},
        {euc, 0xFF61, 0x8EA1},
        {euc, 0xFF9F, 0x8EDF},
        {sjis, 0x0041, 0x41},
        {euc, 0x0041, 0x41},
        {jis, 0x007F, 0x7F},
        {sjis, 0x3000, 0x8140},
        // Nothing maps to 0: U+0000 and the characters that JIS X 0208
        // lacks take the full-width question mark of the set.
        {sjis, 0x0000, 0x8148},
        {euc, 0x0000, 0xA1A9},
        {jis, 0x0000, 0x2129},
        {sjis, 0x2014, 0x8148},
        {sjis, 0x2225, 0x8148},
        {sjis, 0xFFE0, 0x8148},
        {sjis, 0xFFE2, 0x8148},
        {euc, 0x00A5, 0xA1A9},
        {jis, 0xFF3C, 0x2129},
        {sjis, 0xD800, 0x8148},
        {sjis, 0xFFFF, 0x8148},
        // Beyond U+FFFF there is no code, whatever the low 16 bits say.
        {sjis, 0x13042, 0x8148},
        {euc, 0x13042, 0xA1A9},
        {jis, 0x13042, 0x2129},
        {ms932, 0x1005C, 0x8148},
        {ms932, 0x100A5, 0x8148},
        {ms932, 0x1FF3C, 0x8148},
        {sjis, 0x10041, 0x8148},
        {jis, 0x1FF61, 0x2129},
        {euc, 0xFFFFFFFF, 0xA1A9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lookup(c.unit), c.code) << std::hex << c.unit;
}

// Units (first to last) where we encode differently from a judge: the
// judge's code (NONE for no code) and ours, which over a range grows with
// the unit.
struct Difference {
    uint32_t first;
    uint32_t last;
    int64_t judge;
    uint32_t ours;
};

bool ms932Extension(int64_t code)
{
    return code == 0xA0 || (code >= 0xFD && code <= 0xFF) || (code >= 0x8740 && code <= 0x879F) ||
           (code >= 0xED40 && code <= 0xEEFC) || (code >= 0xF040 && code <= 0xFC4B);
}

struct Judge {
    const char* name;
    std::string command;
    bool python;
    uint32_t (*lookup)(uint32_t);
    uint32_t fallback;
    bool iso2022;
    // Characters the judge takes from a repertoire we do not have (JIS X
    // 0212, MS932's NEC and IBM rows, user area and private single bytes, C1
    // controls): ours must be the fallback there.
    bool (*foreign)(uint32_t unit, int64_t code);
    std::vector<Difference> differences;
};

std::vector<Judge> judges()
{
    const auto none = [](uint32_t, int64_t) { return false; };
    const auto ms932 = [](uint32_t, int64_t code) { return ms932Extension(code); };
    const auto jisX0212 = [](uint32_t, int64_t code) { return code >= 0x8F0000; };
    const auto jisX0212OrC1 = [](uint32_t unit, int64_t code) {
        return code >= 0x8F0000 || (unit >= 0x80 && unit <= 0x9F && code == unit);
    };
    const int64_t NONE = jis_oracle::NONE;

    // Our Shift_JIS is JIS X 0208 over ASCII: REVERSE SOLIDUS is the JIS
    // character, YEN SIGN and OVERLINE (JIS X 0201 Roman) have no code, the
    // full-width hyphen-minus and tilde are second sources of 0x817C and 0x8160.
    std::vector<Difference> sjis = {
        {0x0000, 0x0000, 0x00, 0x8148},   {0x005C, 0x005C, 0x5C, 0x815F}, {0x00A5, 0x00A5, 0x5C, 0x8148},
        {0x203E, 0x203E, 0x7E, 0x8148},   {0xFF0D, 0xFF0D, NONE, 0x817C}, {0xFF3C, 0xFF3C, 0x815F, 0x8148},
        {0xFF5E, 0xFF5E, NONE, 0x8160},
    };
    std::vector<Difference> glibcSjis = sjis;
    // glibc also accepts the full-width cent, pound and not signs.
    glibcSjis.push_back({0xFFE0, 0xFFE0, 0x8191, 0x8148});
    glibcSjis.push_back({0xFFE1, 0xFFE1, 0x8192, 0x8148});
    glibcSjis.push_back({0xFFE2, 0xFFE2, 0x81CA, 0x8148});

    // Our MS932 is our Shift_JIS with the yen sign and both solidi changed.
    const std::vector<Difference> pythonMs932 = {
        {0x0000, 0x0000, 0x00, 0x8148},
        {0x0080, 0x0080, 0x80, 0x8148},
        {0x00A5, 0x00A5, NONE, 0x5C},
        {0x2225, 0x2225, 0x8161, 0x8148},
        {0xFFE0, 0xFFE0, 0x8191, 0x8148},
        {0xFFE1, 0xFFE1, 0x8192, 0x8148},
        {0xFFE2, 0xFFE2, 0x81CA, 0x8148},
    };
    const std::vector<Difference> glibcMs932 = {
        {0x0000, 0x0000, 0x00, 0x8148},   {0x2014, 0x2014, 0x815C, 0x8148}, {0x203E, 0x203E, 0x7E, 0x8148},
        {0x2225, 0x2225, 0x8161, 0x8148}, {0xFFE0, 0xFFE0, 0x8191, 0x8148}, {0xFFE1, 0xFFE1, 0x8192, 0x8148},
        {0xFFE2, 0xFFE2, 0x81CA, 0x8148},
    };

    std::vector<Difference> pythonEuc = {
        {0x0000, 0x0000, 0x00, 0xA1A9},   {0x005C, 0x005C, 0x5C, 0xA1C0}, {0x00A5, 0x00A5, 0x5C, 0xA1A9},
        {0x203E, 0x203E, 0x7E, 0xA1A9},   {0xFF0D, 0xFF0D, NONE, 0xA1DD}, {0xFF3C, 0xFF3C, 0xA1C0, 0xA1A9},
    };
    std::vector<Difference> glibcEuc = pythonEuc;
    pythonEuc.push_back({0xFF5E, 0xFF5E, NONE, 0xA1C1});
    // glibc takes the full-width tilde from JIS X 0212; ours is the wave dash.
    glibcEuc.push_back({0xFF5E, 0xFF5E, 0x8FA2B7, 0xA1C1});

    // ISO-2022-JP has no half-width katakana; our JIS set keeps them as the
    // single bytes 0xA1-0xDF.
    const std::vector<Difference> jis = {
        {0x0000, 0x0000, 0x00, 0x2129},   {0x005C, 0x005C, 0x5C, 0x2140}, {0x00A5, 0x00A5, 0x5C, 0x2129},
        {0x203E, 0x203E, 0x7E, 0x2129},   {0xFF0D, 0xFF0D, NONE, 0x215D}, {0xFF3C, 0xFF3C, 0x2140, 0x2129},
        {0xFF5E, 0xFF5E, NONE, 0x2141},   {0xFF61, 0xFF9F, NONE, 0xA1},
    };

    const std::string python = jis_oracle::PYTHON_ENCODE;
    return {
        {"python shift_jis", python + "shift_jis", true, CcttUcs2ToJpc::fromUcs2ToSjis, 0x8148, false, none, sjis},
        {"python cp932", python + "cp932", true, CcttUcs2ToJpc::fromUcs2ToMs932, 0x8148, false, ms932, pythonMs932},
        {"python euc_jp", python + "euc_jp", true, CcttUcs2ToJpc::fromUcs2ToEucJp, 0xA1A9, false, jisX0212, pythonEuc},
        {"python iso2022_jp", python + "iso2022_jp", true, CcttUcs2ToJpc::fromUcs2ToJis, 0x2129, true, none, jis},
        {"iconv SHIFT_JIS", "iconv -c -f UTF-32BE -t SHIFT_JIS", false, CcttUcs2ToJpc::fromUcs2ToSjis, 0x8148, false,
         none, glibcSjis},
        {"iconv CP932", "iconv -c -f UTF-32BE -t CP932", false, CcttUcs2ToJpc::fromUcs2ToMs932, 0x8148, false, ms932,
         glibcMs932},
        {"iconv EUC-JP", "iconv -c -f UTF-32BE -t EUC-JP", false, CcttUcs2ToJpc::fromUcs2ToEucJp, 0xA1A9, false,
         jisX0212OrC1, glibcEuc},
        {"iconv ISO-2022-JP", "iconv -c -f UTF-32BE -t ISO-2022-JP", false, CcttUcs2ToJpc::fromUcs2ToJis, 0x2129, true,
         none, jis},
    };
}

TEST(CcttUcs2ToJpc, AgreesWithOutsideJudgesOnEveryUnitApartFromListedDifferences)
{
    const bool python = jis_oracle::havePython();
    const bool iconv = jis_oracle::haveCommand("iconv");
    if (!python && !iconv)
        MISSING_PREREQUISITE() << "neither /usr/bin/python3 nor iconv is installed";
    for (const Judge& judge : judges()) {
        if (judge.python ? !python : !iconv)
            continue;
        SCOPED_TRACE(judge.name);
        // Every UTF-16 unit but LF (the line separator), the surrogates,
        // which are no characters on their own, and for ISO-2022-JP ESC,
        // which the scheme keeps for its shifts.
        std::vector<uint32_t> units;
        for (uint32_t u = 0; u <= 0xFFFF; ++u)
            if (u != 0x0A && (u < 0xD800 || u > 0xDFFF) && !(judge.iso2022 && u == 0x1B))
                units.push_back(u);
        const std::vector<int64_t> verdicts = jis_oracle::encode(judge.command, units, judge.iso2022);
        ASSERT_EQ(verdicts.size(), units.size());
        std::vector<bool> seen(judge.differences.size(), false);
        for (size_t i = 0; i < units.size(); ++i) {
            const uint32_t unit = units[i];
            const uint32_t ours = judge.lookup(unit);
            const int64_t verdict = verdicts[i];
            if (verdict == ours)
                continue;
            if (ours == judge.fallback && (verdict == jis_oracle::NONE || judge.foreign(unit, verdict)))
                continue;
            bool listed = false;
            for (size_t d = 0; d < judge.differences.size(); ++d) {
                const Difference& difference = judge.differences[d];
                if (unit >= difference.first && unit <= difference.last && difference.judge == verdict &&
                    difference.ours + (unit - difference.first) == ours)
                    listed = seen[d] = true;
            }
            EXPECT_TRUE(listed) << std::hex << "U+" << unit << ": judge " << verdict << ", ours " << ours;
        }
        for (size_t d = 0; d < seen.size(); ++d)
            EXPECT_TRUE(seen[d]) << std::hex << "listed difference at U+" << judge.differences[d].first
                                 << " no longer occurs";
    }
}

} // namespace
