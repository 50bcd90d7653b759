/*
 * Checks that CharWriter's repeating and array forms of write and writeCode fall back on the
 * single-character overrides, and how they treat a zero count and a null array.
 */
#include "orrin_char_writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "orrin_exception.h"

using namespace orrin;

namespace {

// Records what reaches the two single-character slots, so the base's
// repeating and array forms can be watched.
class Recorder : public CharWriter {
public:
    CharCoding::CCS ccs() const override { return CharCoding::CCS::UCS4; }
    // The using declarations keep the base's other write and writeCode overloads visible, which
    // these overrides would otherwise hide.
    void write(xchar_t code) override { codes.push_back(code); }
    using CharWriter::write;
    void writeCode(uint32_t codePoint) override { points.push_back(codePoint); }
    using CharWriter::writeCode;
    void flush() override {}
    CharCoding::CES ces() const override { return CharCoding::CES::UTF_8N; }
    void reset() override {}
    void finish() override {}

    std::vector<xchar_t> codes;
    std::vector<uint32_t> points;
};

} // namespace

TEST(CharWriter, DefaultsLoopOverTheSingleForms)
{
    Recorder r;
    // Each form returns how many items it wrote: here three copies of 7, then the two array
    // elements.
    EXPECT_EQ(r.write(static_cast<xchar_t>(7), 3), 3u);
    const xchar_t codes[] = {1, 2};
    EXPECT_EQ(r.write(codes, 2), 2u);
    EXPECT_EQ(r.writeCode(9, 2), 2u);
    const uint32_t points[] = {4, 5, 6};
    EXPECT_EQ(r.writeCodes(points, 3), 3u);
    EXPECT_EQ(r.write(static_cast<xchar_t>(8), 0), 0u);
    EXPECT_EQ(r.codes, (std::vector<xchar_t>{7, 7, 7, 1, 2}));
    EXPECT_EQ(r.points, (std::vector<uint32_t>{9, 9, 4, 5, 6}));
    // A null array is accepted with a zero count but throws with a count of one.
    EXPECT_EQ(r.write(static_cast<const xchar_t*>(nullptr), 0), 0u);
    EXPECT_THROW(r.write(static_cast<const xchar_t*>(nullptr), 1), orrin::exception);
    EXPECT_THROW(r.writeCodes(nullptr, 1), orrin::exception);
}
