// Python's codecs and iconv judge the Japanese encoding schemes over every
// character they map: each character is encoded alone by us and decoded by
// the judge, and encoded alone by the judge and decoded by us. Where the
// tables knowingly differ (the judges' other choices for the reverse
// solidus, minus sign, wave dash and similar), the difference is listed.

#include "orrin_cctt_ucs2_to_jpc.h"
#include "orrin_ces_eucjp.h"
#include "orrin_ces_jis.h"
#include "orrin_ces_ms932.h"
#include "orrin_ces_sjis.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "jis_oracle.h"
#include "prerequisite.h"

namespace {

// Every unit with a code in our tables, apart from the C0 controls: the
// judges read one line per character, and ISO-2022-JP gives ESC, SO and SI
// their own meaning.
std::vector<uint32_t> mappedUnits()
{
    std::vector<uint32_t> units;
    for (uint32_t u = 0x20; u <= 0xFFFF; ++u) {
        if (orrin::CcttUcs2ToJpc::entry(u) != 0)
            units.push_back(u);
    }
    return units;
}

// The judge's decoding of our bytes for each unit; NONE where it refuses.
std::vector<int64_t> judgeDecodes(const std::string& command, const orrin::CesTranslator& ces,
                                  const std::vector<uint32_t>& units)
{
    std::string input;
    for (uint32_t u : units) {
        const orrin::xchar_t unit = u;
        orrin::String bytes = ces.fromUcs2(&unit, 1);
        input.append(bytes.c_str(), bytes.length());
        input += '\n';
    }
    const std::string output = jis_oracle::run(command, input);
    std::vector<int64_t> result;
    std::vector<uint32_t> line;
    for (size_t i = 0; i + 4 <= output.size(); i += 4) {
        const uint32_t c = (uint32_t(uint8_t(output[i])) << 24) | (uint32_t(uint8_t(output[i + 1])) << 16) |
                           (uint32_t(uint8_t(output[i + 2])) << 8) | uint8_t(output[i + 3]);
        if (c == 0x0A) {
            result.push_back(line.size() == 1 ? int64_t(line[0]) : jis_oracle::NONE);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    return result;
}

// The judge's bytes for each unit, decoded by us; NONE where the judge
// cannot encode the unit.
std::vector<int64_t> oursOfJudgeBytes(const std::string& command, const orrin::CesTranslator& ces,
                                      const std::vector<uint32_t>& units)
{
    std::string input;
    for (uint32_t u : units) {
        jis_oracle::putUtf32(input, u);
        jis_oracle::putUtf32(input, 0x0A);
    }
    const std::string output = jis_oracle::run(command, input);
    std::vector<int64_t> result;
    size_t start = 0;
    for (size_t i = 0; i < output.size(); ++i) {
        if (output[i] != '\n')
            continue;
        if (i == start) {
            result.push_back(jis_oracle::NONE);
        } else {
            orrin::Xstring decoded(orrin::CharCoding::CCS::UCS2);
            ces.toUcs2(decoded, output.data() + start, uint32_t(i - start));
            result.push_back(decoded.length() == 1 ? int64_t(decoded.c_xstr()[0]) : jis_oracle::NONE);
        }
        start = i + 1;
    }
    return result;
}

typedef std::map<uint32_t, int64_t> Differences;

// Units where the judge's verdict is not the unit itself, with the verdict.
Differences disagreements(const std::vector<uint32_t>& units, const std::vector<int64_t>& verdicts)
{
    Differences out;
    for (size_t i = 0; i < units.size() && i < verdicts.size(); ++i) {
        if (verdicts[i] != int64_t(units[i]))
            out[units[i]] = verdicts[i];
    }
    return out;
}

std::string describe(const Differences& d)
{
    std::string s;
    char buf[40];
    for (const auto& e : d) {
        snprintf(buf, sizeof buf, "{0x%X, %lld}, ", e.first, static_cast<long long>(e.second));
        s += buf;
    }
    return s;
}

// A listed difference: the units first to last, where the judge gives
// verdict (for a single unit) or nothing at all (NONE).
struct Listed {
    uint32_t first;
    uint32_t last;
    int64_t verdict;
};

Differences expand(const std::vector<Listed>& listed)
{
    Differences out;
    for (const Listed& l : listed) {
        for (uint32_t u = l.first; u <= l.last; ++u)
            out[u] = l.verdict;
    }
    return out;
}

constexpr int64_t NONE = jis_oracle::NONE;

// Our Shift_JIS and EUC-JP tables take U+005C for 0x815F (A1C0) and give
// 0x817C and 0x8160 a second source (U+FF0D, U+FF5E); the judges read those
// codes as U+FF3C, U+2212 and U+301C and cannot encode U+FF0D and U+FF5E.
const std::vector<Listed> JIS_X_0208_DECODE = {{0x5C, 0x5C, 0xFF3C}, {0xFF0D, 0xFF0D, 0x2212}, {0xFF5E, 0xFF5E, 0x301C}};
const std::vector<Listed> JIS_X_0208_ENCODE = {{0xFF0D, 0xFF0D, NONE}, {0xFF5E, 0xFF5E, NONE}};
// The judge's ISO-2022-JP has no JIS X 0201 katakana.
const Listed NO_KATAKANA = {0xFF61, 0xFF9F, NONE};

struct Judge {
    const char* codec;
    const orrin::CesTranslator* ces;
    std::vector<Listed> decodeDifferences;
    std::vector<Listed> encodeDifferences;
};

TEST(JapaneseCesOracle, EveryMappedCharacterAgreesApartFromListedDifferences)
{
    if (!jis_oracle::havePython())
        MISSING_PREREQUISITE() << "/usr/bin/python3 is not installed";
    const orrin::CesSjis sjis;
    const orrin::CesMs932 ms932;
    const orrin::CesEucJp eucJp;
    const orrin::CesJis jis;
    const std::vector<uint32_t> units = mappedUnits();
    ASSERT_EQ(units.size(), 7070u - 0x1F);
    std::vector<Listed> isoDecode = JIS_X_0208_DECODE;
    isoDecode.push_back(NO_KATAKANA);
    std::vector<Listed> isoEncode = JIS_X_0208_ENCODE;
    isoEncode.push_back(NO_KATAKANA);
    const Judge judges[] = {
        {"shift_jis", &sjis, JIS_X_0208_DECODE, JIS_X_0208_ENCODE},
        // MS932 keeps the JIS X 0208 characters where the judge's cp932 has
        // the full-width forms, and reads 0x8160 and 0x817C as U+FF5E and
        // U+2212 where the judge writes U+301C and U+FF0D.
        {"cp932", &ms932,
         {{0xA2, 0xA2, 0xFFE0}, {0xA3, 0xA3, 0xFFE1}, {0xAC, 0xAC, 0xFFE2}, {0x2016, 0x2016, 0x2225},
          {0x2212, 0x2212, 0xFF0D}, {0x301C, 0x301C, 0xFF5E}},
         {{0x301C, 0x301C, 0xFF5E}, {0xFF0D, 0xFF0D, 0x2212}}},
        {"euc_jp", &eucJp, JIS_X_0208_DECODE, JIS_X_0208_ENCODE},
        {"iso2022_jp", &jis, isoDecode, isoEncode},
    };
    for (const Judge& judge : judges) {
        const std::vector<int64_t> decoded =
            judgeDecodes(std::string(jis_oracle::PYTHON_DECODE) + judge.codec, *judge.ces, units);
        ASSERT_EQ(decoded.size(), units.size()) << judge.codec;
        const std::vector<int64_t> ours =
            oursOfJudgeBytes(std::string(jis_oracle::PYTHON_ENCODE) + judge.codec, *judge.ces, units);
        ASSERT_EQ(ours.size(), units.size()) << judge.codec;
        EXPECT_EQ(describe(disagreements(units, decoded)), describe(expand(judge.decodeDifferences))) << judge.codec;
        EXPECT_EQ(describe(disagreements(units, ours)), describe(expand(judge.encodeDifferences))) << judge.codec;
    }
}

// iconv reads what our EUC-JP and Shift_JIS schemes write for every mapped
// character, apart from the same table choices.
TEST(JapaneseCesOracle, IconvReadsWhatWeWrite)
{
    if (!jis_oracle::haveCommand("iconv"))
        MISSING_PREREQUISITE() << "iconv is not installed";
    const orrin::CesSjis sjis;
    const orrin::CesEucJp eucJp;
    const std::vector<uint32_t> units = mappedUnits();
    // glibc's Shift_JIS reads 0x7E as the overline of JIS X 0201 Roman.
    std::vector<Listed> sjisDifferences = JIS_X_0208_DECODE;
    sjisDifferences.push_back({0x7E, 0x7E, 0x203E});
    const struct {
        const char* name;
        const orrin::CesTranslator* ces;
        std::vector<Listed> differences;
    } judges[] = {{"EUC-JP", &eucJp, JIS_X_0208_DECODE}, {"SHIFT_JIS", &sjis, sjisDifferences}};
    for (const auto& judge : judges) {
        const std::vector<int64_t> decoded =
            judgeDecodes(std::string("iconv -f ") + judge.name + " -t UTF-32BE", *judge.ces, units);
        ASSERT_EQ(decoded.size(), units.size()) << judge.name;
        EXPECT_EQ(describe(disagreements(units, decoded)), describe(expand(judge.differences))) << judge.name;
    }
}

} // namespace
