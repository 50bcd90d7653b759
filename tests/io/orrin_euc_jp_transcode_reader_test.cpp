/*
 * Tests the EUC-JP reader. A helper reads until isEnd and keeps two lists in step: each character
 * that read returns, and the raw EUC-JP code that read writes through its out-pointer. The test
 * compares both lists, then checks the reported coding identifiers, peek and reading with a null
 * code pointer.
 */
#include "orrin_euc_jp_transcode_reader.h"
#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "char_test_support.h"

namespace {

// Returns the characters and appends the matching raw codes to *codes in the same order. It never
// clears codes, so the caller clears it between runs.
std::vector<uint32_t> values(const std::string& bytes, std::vector<uint32_t>* codes)
{
    orrin::EucJpTranscodeReader reader(orrin::smart_ptr<char_test::ChunkIstream>::create(bytes, 1));
    std::vector<uint32_t> out;
    while (!reader.isEnd()) {
        uint32_t code;
        out.push_back(reader.read(&code));
        codes->push_back(code);
    }
    return out;
}

TEST(EucJpTranscodeReader, ReadsCodesAndCharacters)
{
    std::vector<uint32_t> codes;
    // The two bytes 8E B1 read as one code, 0x8EB1, that maps to 0xFF71, while 0x41 is both code
    // and character.
    EXPECT_EQ(values("\x8E\xB1\xA4\xA2\x41", &codes), (std::vector<uint32_t>{0xFF71, 0x3042, 0x41}));
    EXPECT_EQ(codes, (std::vector<uint32_t>{0x8EB1, 0xA4A2, 0x41}));
    codes.clear();
    // A lead that nothing continues stands alone, also before a delimiter,
    // and is no character (its code would alias a kanji in the tables).
    EXPECT_EQ(values("\xA4,\xA4", &codes), (std::vector<uint32_t>{0xFFFD, ',', 0xFFFD}));
    EXPECT_EQ(codes, (std::vector<uint32_t>{0xA4, ',', 0xA4}));
    orrin::EucJpTranscodeReader reader(orrin::smart_ptr<char_test::ChunkIstream>::create("\xA4\xA2"));
    EXPECT_EQ(reader.ccs(), orrin::CharCoding::CCS::EUC_JP);
    EXPECT_EQ(reader.ces(), orrin::CharCoding::CES::EUC_JP);
    char ascii = 0;
    // peek gives the code without consuming it, and for this two-byte code it sets the char to
    // 0xFF.
    EXPECT_EQ(reader.peek(&ascii), 0xA4A2u);
    EXPECT_EQ(ascii, static_cast<char>(0xFF));
    // read takes a null code pointer and still returns the character.
    EXPECT_EQ(reader.read(static_cast<uint32_t*>(nullptr)), 0x3042u);
    EXPECT_TRUE(reader.isEnd());
}

} // namespace
