#include "orrin_nbt_header.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using orrin::NbtHeader;

// A broadcast name query response header: the NetBIOS flag names read the
// word that the DNS wire form carries.
TEST(NbtHeader, ReadsAndWritesTheDnsWireFormWithItsOwnFlags)
{
    const uint8_t wire[NbtHeader::SIZE] = {0x12, 0x34, 0x85, 0x10, 0, 1, 0, 2, 0, 3, 0, 4};
    NbtHeader header;
    EXPECT_EQ(header.parse(wire, sizeof(wire) - 1), 0u);
    ASSERT_EQ(header.parse(wire, sizeof(wire)), NbtHeader::SIZE);
    EXPECT_EQ(header.getId(), 0x1234);
    EXPECT_NE(header.getFlags() & NbtHeader::FLAG_R, 0);
    EXPECT_NE(header.getFlags() & NbtHeader::FLAG_B, 0);
    EXPECT_NE(header.getFlags() & NbtHeader::FLAG_AA, 0);
    EXPECT_EQ(header.getFlags() & NbtHeader::MASK_OPCODE, 0);
    EXPECT_EQ(header.getArcount(), 4);

    uint8_t out[NbtHeader::SIZE] = {};
    ASSERT_EQ(header.build(out), NbtHeader::SIZE);
    EXPECT_EQ(std::memcmp(out, wire, sizeof(wire)), 0);
    header.clear();
    EXPECT_EQ(header.getFlags(), 0);
}

} // namespace
