/*
 * Checks the name tables for schemes and sets, the byte-order-mark constants, and the mapping from
 * locale codeset names to schemes. It also checks that the local scheme and set follow the locale
 * named by the environment.
 */
#include "orrin_char_coding.h"

#include <gtest/gtest.h>

#include <langinfo.h>
#include <locale.h>

#include <string>

using namespace orrin;

TEST(CharCoding, NamesOfSchemesAndSets)
{
    // Indexed by enum value; the last "Unknown" is one value past the final scheme, so a value out
    // of range gets that name.
    const char* ces[] = {"Unknown",  "US_ASCII", "SHIFT_JIS", "MS932",    "ISO_2022_JP", "EUC_JP",
                         "IMAP_UTF_7", "UTF_7N", "UTF_8",     "UTF_8N",   "UTF_16",      "UTF_16BE",
                         "UTF_16LE", "UTF_32",   "UTF_32BE",  "UTF_32LE", "Unknown"};
    for (uint32_t i = 0; i < sizeof(ces) / sizeof(ces[0]); ++i)
        EXPECT_STREQ(CharCoding::getCesName(static_cast<CharCoding::CES>(i)), ces[i]) << i;
    // CLOCALE reports the name EUC_JP.
    EXPECT_STREQ(CharCoding::getCesName(CharCoding::CES::CLOCALE), "EUC_JP");
    EXPECT_STREQ(CharCoding::getCesName(static_cast<CharCoding::CES>(0xFFFFFFFF)), "Unknown");
    const char* ccs[] = {"Unknown", "US_ASCII", "SHIFT_JIS", "MS932", "JIS", "EUC_JP", "UCS2", "UCS4", "Unknown"};
    for (uint32_t i = 0; i < sizeof(ccs) / sizeof(ccs[0]); ++i)
        EXPECT_STREQ(CharCoding::getCcsName(static_cast<CharCoding::CCS>(i)), ccs[i]) << i;
    EXPECT_STREQ(CharCoding::getCcsName(CharCoding::CCS::CLOCALE), "EUC_JP");
}

TEST(CharCoding, ByteOrderMarks)
{
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CharCoding::BOM_UTF8), 3), "\xEF\xBB\xBF");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CharCoding::BOM_UTF16BE), 2), "\xFE\xFF");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CharCoding::BOM_UTF16LE), 2), "\xFF\xFE");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CharCoding::BOM_UTF32BE), 4), std::string("\0\0\xFE\xFF", 4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CharCoding::BOM_UTF32LE), 4), std::string("\xFF\xFE\0\0", 4));
}

TEST(CharCoding, CodesetNamesGiveTheirSchemes)
{
    // Only recognised spellings map to their scheme. ASCII, Latin-1, the empty name, null and an
    // overlong repetition all fall back to UTF_8N.
    struct Case {
        const char* codeset;
        CharCoding::CES ces;
    } cases[] = {
        {"UTF-8", CharCoding::CES::UTF_8N},      {"utf8", CharCoding::CES::UTF_8N},
        {"EUC-JP", CharCoding::CES::EUC_JP},     {"eucJP", CharCoding::CES::EUC_JP},
        {"SHIFT_JIS", CharCoding::CES::SHIFT_JIS}, {"SJIS", CharCoding::CES::SHIFT_JIS},
        {"CP932", CharCoding::CES::MS932},       {"WINDOWS-31J", CharCoding::CES::MS932},
        {"ANSI_X3.4-1968", CharCoding::CES::UTF_8N}, {"ISO-8859-1", CharCoding::CES::UTF_8N},
        {"", CharCoding::CES::UTF_8N},           {nullptr, CharCoding::CES::UTF_8N},
        {"EUC-JP-EUC-JP-EUC-JP-EUC-JP-EUC-JP-EUC-JP", CharCoding::CES::UTF_8N},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharCoding::findCesOfCodeset(c.codeset), c.ces) << (c.codeset ? c.codeset : "null");
}

// The local scheme is that of the locale the environment names, since the
// test program keeps the "C" locale itself.
TEST(CharCoding, LocalSchemeFollowsTheLocale)
{
    // newlocale with "" builds a locale from the environment without changing the program's own.
    // When it fails, the expectation is UTF_8N.
    locale_t environment = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    const CharCoding::CES expected =
        environment == static_cast<locale_t>(0) ? CharCoding::CES::UTF_8N
                                                : CharCoding::findCesOfCodeset(nl_langinfo_l(CODESET, environment));
    if (environment != static_cast<locale_t>(0))
        freelocale(environment);
    EXPECT_EQ(CharCoding::getLocalCes(), expected);
    // For any other scheme the expected set is the scheme's value cast to CCS. This relies on the
    // shared numbering seen in the name tables, where values 1 to 3 and 5 name the same encodings
    // in both enums.
    EXPECT_EQ(CharCoding::getLocalCcs(),
              expected == CharCoding::CES::UTF_8N ? CharCoding::CCS::UCS4 : static_cast<CharCoding::CCS>(expected));
}
