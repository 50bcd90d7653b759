#include "orrin_ces_ms932.h"
#include "orrin_ces_sjis.h"
#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orrin::xchar_t;

std::string bytesOf(const orrin::String& s) { return std::string(s.c_str(), s.length()); }

std::vector<uint32_t> codesOf(const orrin::Xstring& x) { return std::vector<uint32_t>(x.c_xstr(), x.c_xstr() + x.length()); }

std::vector<uint32_t> toUcs2(const orrin::CesTranslator& ces, const std::string& bytes)
{
    orrin::Xstring out(orrin::CharCoding::CCS::UCS2);
    ces.toUcs2(out, bytes.data(), uint32_t(bytes.size()));
    return codesOf(out);
}

std::vector<uint32_t> decode(const orrin::CesTranslator& ces, const std::string& bytes)
{
    return codesOf(ces.decodeToXstring(bytes.data(), uint32_t(bytes.size())));
}

TEST(CesSjis, CodesAndCharacters)
{
    orrin::CesSjis sjis;
    orrin::CesMs932 ms932;
    EXPECT_EQ(sjis.ccs(), orrin::CharCoding::CCS::SHIFT_JIS);
    EXPECT_EQ(ms932.ces(), orrin::CharCoding::CES::MS932);
    const xchar_t codes[] = {0x82A0, 0xB1, 0x41};
    EXPECT_EQ(bytesOf(sjis.encode(codes, 3)), "\x82\xA0\xB1\x41");
    EXPECT_EQ(decode(sjis, "\x82\xA0\xB1\x41"), (std::vector<uint32_t>{0x82A0, 0xB1, 0x41}));
    EXPECT_EQ(toUcs2(sjis, "\x82\xA0\xB1\x41"), (std::vector<uint32_t>{0x3042, 0xFF71, 0x41}));
    // A lead byte cut by the end.
    EXPECT_EQ(toUcs2(sjis, "\x41\x82"), (std::vector<uint32_t>{0x41, 0x3F}));
    EXPECT_EQ(decode(sjis, "\x41\x82"), (std::vector<uint32_t>{0x41, 0x82}));

    const xchar_t backslash[] = {0x5C};
    EXPECT_EQ(bytesOf(ms932.fromUcs2(backslash, 1)), "\x5C");
    EXPECT_EQ(bytesOf(sjis.fromUcs2(backslash, 1)), "\x81\x5F");
    EXPECT_EQ(toUcs2(ms932, "\x81\x60"), (std::vector<uint32_t>{0xFF5E}));
    EXPECT_EQ(toUcs2(sjis, "\x81\x60"), (std::vector<uint32_t>{0x301C}));

    // Outside the BMP each UTF-16 unit takes the fallback; U+0000 has no code.
    const xchar_t wide[] = {0x1F600, 0};
    EXPECT_EQ(bytesOf(sjis.fromUcs4(wide, 1)), "\x81\x48\x81\x48");
    EXPECT_EQ(bytesOf(sjis.fromUcs2(wide + 1, 1)), "\x81\x48");
    // A value above 0xFFFF is no code: never its low 16 bits.
    const xchar_t beyond[] = {0x182A0};
    EXPECT_EQ(bytesOf(sjis.encode(beyond, 1)), "\x81\x48");
    EXPECT_EQ(bytesOf(sjis.fromUcs2(beyond, 1)), "\x81\x48");
}

// A lead byte whose next byte cannot continue it stands alone: the ASCII
// delimiter after it is decoded in its own right.
TEST(CesSjis, BadLeadNeverSwallowsADelimiter)
{
    orrin::CesSjis sjis;
    EXPECT_EQ(decode(sjis, "\x82\"a"), (std::vector<uint32_t>{0x82, '"', 'a'}));
    EXPECT_EQ(toUcs2(sjis, "\x82\"a"), (std::vector<uint32_t>{0xFFFD, '"', 'a'}));
    EXPECT_EQ(toUcs2(sjis, "\x82\n\x82\xA0"), (std::vector<uint32_t>{0xFFFD, '\n', 0x3042}));
    orrin::Xstring points(orrin::CharCoding::CCS::UCS4);
    sjis.toUcs4(points, "\x81,\x82\xA0", 4);
    EXPECT_EQ(codesOf(points), (std::vector<uint32_t>{0xFFFD, ',', 0x3042}));
}

} // namespace
