/*
 * Tests transcoding through the process-wide registry and through a private Iconv. It covers
 * transcoding bytes from one scheme to another, encoding an Xstring in a given character set into
 * a scheme, and UNSUPPORTED errors when no route exists. It also checks how registering a
 * converter again replaces the earlier one, how the secure flag carries through, and round trips
 * through each scheme of the registry. Names and numbers of sets and schemes appear in the error
 * messages checked here.
 */
#include "orrin_ccs_any_to_any.h"
#include "orrin_ces_ucs_utf.h"
#include "orrin_ces_us_ascii.h"
#include "orrin_exception.h"
#include "orrin_iconv.h"
#include "orrin_iconv_prov.h"
#include "orrin_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orrin::CharCoding;
using orrin::xchar_t;

// Copies exactly length() bytes, so embedded zero bytes survive.
std::string bytesOf(const orrin::String& s) { return std::string(s.c_str(), s.length()); }

// Wraps the given code values in an Xstring tagged with the character set ccs.
orrin::Xstring make(CharCoding::CCS ccs, const std::vector<xchar_t>& codes)
{
    orrin::Xstring x(ccs);
    x.assign(codes.data(), uint32_t(codes.size()));
    return x;
}

// Runs text through the shared registry from one scheme to another and returns the raw result
// bytes.
std::string transcode(CharCoding::CES from, CharCoding::CES to, const std::string& text)
{
    return bytesOf(orrin::System::getIconv()->transcode(from, to, orrin::cstring(text.data(), uint32_t(text.size()))));
}

TEST(Iconv, TranscodesThroughCodePoints)
{
    // UTF_8 to UTF_8 hands back even the bytes FF FE unchanged.
    EXPECT_EQ(transcode(CharCoding::CES::UTF_8, CharCoding::CES::UTF_8, "\xFF\xFE"), "\xFF\xFE");
    // Going to UTF_8N drops the leading EF BB BF, and coming from UTF_8N adds it, so the N scheme
    // is the one without those bytes.
    EXPECT_EQ(transcode(CharCoding::CES::UTF_8, CharCoding::CES::UTF_8N, "\xEF\xBB\xBF" "A"), "A");
    EXPECT_EQ(transcode(CharCoding::CES::UTF_8N, CharCoding::CES::UTF_8, "A"), "\xEF\xBB\xBF" "A");
    EXPECT_EQ(transcode(CharCoding::CES::UTF_8, CharCoding::CES::EUC_JP, "A\xE3\x81\x82\xC3\xA9"),
              "A\xA4\xA2\xA1\xA9");
    EXPECT_EQ(transcode(CharCoding::CES::SHIFT_JIS, CharCoding::CES::ISO_2022_JP, "\x82\xA0"), "\x1B$B$\"\x1B(B");
    // A UTF-16BE surrogate pair comes out as a single UTF-7 run between '+' and '-'.
    EXPECT_EQ(transcode(CharCoding::CES::UTF_16BE, CharCoding::CES::UTF_7N, std::string("\xD8\x3D\xDE\x00", 4)), "+2D3eAA-");
    // No route leaves UTF_16 or UTF_32, and the message shows each scheme's number and name.
    for (CharCoding::CES missing : {CharCoding::CES::UTF_16, CharCoding::CES::UTF_32}) {
        try {
            transcode(missing, CharCoding::CES::UTF_8, "A");
            FAIL();
        } catch (const orrin::exception& e) {
            EXPECT_EQ(e.getCode(), orrin::ErrorCode::UNSUPPORTED);
            EXPECT_EQ(std::string(e.what()), "Character code set convertion is unavailable. CES[" +
                                                 std::to_string(static_cast<uint32_t>(missing)) + "(" +
                                                 CharCoding::getCesName(missing) + ")] -> CES[8(UTF_8)].");
        }
    }
    // Passing true as the last argument gives a result marked secure.
    EXPECT_TRUE(orrin::System::getIconv()
                    ->transcode(CharCoding::CES::UTF_8, CharCoding::CES::EUC_JP, orrin::cstring("A", 1), true)
                    .isSecure());
}

TEST(Iconv, EncodesAnXstringByTheFirstRoute)
{
    orrin::IconvPtr iconv = orrin::System::getIconv();
    // getIconv hands out the same shared instance on every call.
    EXPECT_EQ(iconv.get(), orrin::System::getIconv().get());
    struct Case {
        CharCoding::CCS ccs;
        std::vector<xchar_t> codes;
        CharCoding::CES ces;
        std::string bytes;
    } cases[] = {
        // Through StdCcsConverter (2, 5).
        {CharCoding::CCS::SHIFT_JIS, {0x82A0, 0xB1}, CharCoding::CES::EUC_JP, "\xA4\xA2\x8E\xB1"},
        {CharCoding::CCS::UCS4, {0x1F600}, CharCoding::CES::UTF_8N, "\xF0\x9F\x98\x80"},
        {CharCoding::CCS::UCS2, {0xD83D, 0xDE00}, CharCoding::CES::UTF_16LE, std::string("\x3D\xD8\x00\xDE", 4)},
        // Through CcsAnyToAny (1, 6), then encode.
        {CharCoding::CCS::US_ASCII, {0x41}, CharCoding::CES::UTF_8, "\xEF\xBB\xBF" "A"},
        // Through CcsAnyToAny (4, 1), copying the codes.
        {CharCoding::CCS::JIS, {0x41}, CharCoding::CES::US_ASCII, "A"},
        {CharCoding::CCS::EUC_JP, {0xA4A2}, CharCoding::CES::ISO_2022_JP, "\x1B$B$\"\x1B(B"},
        {CharCoding::CCS::MS932, {0x5C}, CharCoding::CES::UTF_8N, "\\"},
    };
    // Each case encodes its codes and names its character set if the bytes differ.
    for (const Case& c : cases)
        EXPECT_EQ(bytesOf(iconv->encodeX(c.ces, make(c.ccs, c.codes))), c.bytes) << CharCoding::getCcsName(c.ccs);

    orrin::Xstring secret = make(CharCoding::CCS::SHIFT_JIS, {0x82A0});
    secret.setSecure(true);
    // A secure Xstring gives a secure encoded result.
    EXPECT_TRUE(iconv->encodeX(CharCoding::CES::UTF_8N, secret).isSecure());
    try {
        // CCS value 0 is reported as Unknown and has no route.
        iconv->encodeX(CharCoding::CES::EUC_JP, make(static_cast<CharCoding::CCS>(0), {0x41}));
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::UNSUPPORTED);
        EXPECT_STREQ(e.what(), "Character code set convertion is unavailable. CCS[0(Unknown)] -> CES[5(EUC_JP)].");
    }
}

TEST(Iconv, RegistrationReplacesOnlyTheFirstEntryOfAKey)
{
    orrin::Iconv iconv;
    // The private Iconv is given a single translator, combining the UCS4 width with UTF_8N.
    auto ucs4 = orrin::smart_ptr<orrin::CesUcsUtf>::create(
        static_cast<orrin::CesUcsUtf::TYPE>(orrin::CesUcsUtf::WIDTH_UCS4 | orrin::CesUcsUtf::UTF_8N));
    iconv.addTranslator(ucs4);
    // Nothing is registered for UTF-16 yet, and no converter leaves SHIFT_JIS.
    try {
        // There is no translator for UTF_16BE and no converter out of SHIFT_JIS, so both encodes
        // raise UNSUPPORTED.
        iconv.encodeX(CharCoding::CES::UTF_16BE, make(CharCoding::CCS::UCS4, {0x41}));
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::UNSUPPORTED);
    }
    try {
        iconv.encodeX(CharCoding::CES::UTF_8N, make(CharCoding::CCS::SHIFT_JIS, {0x41}));
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::UNSUPPORTED);
    }
    auto any = orrin::smart_ptr<orrin::CcsAnyToAny>::create(CharCoding::CCS::SHIFT_JIS, CharCoding::CCS::UCS4);
    iconv.addConverter(any);
    EXPECT_EQ(iconv.findConverter(CharCoding::CCS::SHIFT_JIS, CharCoding::CCS::UCS4).get(), any.get());
    // Lookup needs the exact pair, so SHIFT_JIS to UCS2 finds nothing.
    EXPECT_TRUE(iconv.findConverter(CharCoding::CCS::SHIFT_JIS, CharCoding::CCS::UCS2).isNull());
    // Once a SHIFT_JIS to UCS4 converter is added, the encode runs through it and then through the
    // UCS4 translator.
    EXPECT_EQ(bytesOf(iconv.encodeX(CharCoding::CES::UTF_8N, make(CharCoding::CCS::SHIFT_JIS, {0x41}))), "A");
    auto again = orrin::smart_ptr<orrin::CcsAnyToAny>::create(CharCoding::CCS::SHIFT_JIS, CharCoding::CCS::UCS4);
    // Registering a second converter for the same pair makes lookup return the new one.
    iconv.addConverter(again);
    EXPECT_EQ(iconv.findConverter(CharCoding::CCS::SHIFT_JIS, CharCoding::CCS::UCS4).get(), again.get());

    orrin::String out;
    try {
        // Operation value 3 is rejected with INVALID_ARGUMENT, and the message gives the number.
        orrin::Iconv::encodeTranslation(out, orrin::cxstring(), static_cast<orrin::Iconv::TRANSOP>(3), *ucs4);
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::INVALID_ARGUMENT);
        EXPECT_STREQ(e.what(), "Invalid trans-operation: 3.");
    }
}

// Every scheme of the process registry reads back what it wrote, for the
// characters all of them carry.
TEST(Iconv, EverySchemeRoundTripsThroughTheRegistry)
{
    orrin::IconvPtr iconv = orrin::System::getIconv();
    const std::string text = "Hello, +&-~\\ world\n";
    // Every scheme number from 1 to 15, except 10 and 13, must return the text unchanged after
    // going out from UTF_8N and back.
    for (uint32_t ces = 1; ces <= 15; ++ces) {
        if (ces == 10 || ces == 13)
            continue;
        const auto scheme = static_cast<CharCoding::CES>(ces);
        // The text mixes characters such as '+', '&', '-', '~' and '\\' with a newline, and every
        // scheme tested must carry them all.
        const orrin::String encoded = iconv->transcode(CharCoding::CES::UTF_8N, scheme, orrin::cstring(text.data(), uint32_t(text.size())));
        // The Japanese schemes write U+005C as the full-width reverse solidus
        // of their tables and read it back as U+005C.
        EXPECT_EQ(bytesOf(iconv->transcode(scheme, CharCoding::CES::UTF_8N, encoded)), text) << ces;
    }
}

} // namespace
