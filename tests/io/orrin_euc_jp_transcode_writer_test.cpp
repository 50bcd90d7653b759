/*
 * Writes characters and raw codes through the EUC-JP writer into a recording sink and compares
 * every byte after finish.
 */
#include "orrin_euc_jp_transcode_writer.h"
#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <string>

#include "char_test_support.h"

namespace {

TEST(EucJpTranscodeWriter, WritesCharactersAndCodes)
{
    auto sink = orrin::smart_ptr<char_test::RecordingOstream>::create();
    orrin::EucJpTranscodeWriter writer(sink);
    EXPECT_EQ(writer.ccs(), orrin::CharCoding::CCS::EUC_JP);
    EXPECT_EQ(writer.ces(), orrin::CharCoding::CES::EUC_JP);
    const orrin::xchar_t units[] = {0x3042, 0xFF71, 0x41, 0x1F600};
    // All four units count as written, and the expected bytes show 0x1F600 coming out as A1 A9,
    // the same pair that writeCode later emits for 0x1A4A2.
    EXPECT_EQ(writer.write(units, 4), 4u);
    writer.writeCode(0x8EA1);
    writer.writeCode(0x1A4A2);
    writer.finish();
    EXPECT_EQ(sink->bytes, "\xA4\xA2\x8E\xB1\x41\xA1\xA9\x8E\xA1\xA1\xA9");
}

} // namespace
