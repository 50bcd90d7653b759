#include "orrin_char_coding.h"

#include <gtest/gtest.h>

#include <string>

using namespace orrin;

TEST(CharCoding, NamesOfSchemesAndSets)
{
    const char* ces[] = {"Unknown",  "US_ASCII", "SHIFT_JIS", "MS932",    "ISO_2022_JP", "EUC_JP",
                         "IMAP_UTF_7", "UTF_7N", "UTF_8",     "UTF_8N",   "UTF_16",      "UTF_16BE",
                         "UTF_16LE", "UTF_32",   "UTF_32BE",  "UTF_32LE", "Unknown"};
    for (uint32_t i = 0; i < sizeof(ces) / sizeof(ces[0]); ++i)
        EXPECT_STREQ(CharCoding::getCesName(static_cast<CharCoding::CES>(i)), ces[i]) << i;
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
