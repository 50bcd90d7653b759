/*
 * Checks FrameWriteCursor's all-or-nothing rule. Each put or take either fits wholly in the
 * remaining room and advances the offset by its size, or returns false and writes nothing. Each
 * step runs twice against a buffer filled with 0xEE: once one byte short, once with exact room.
 * Any stray write then shows as a changed sentinel.
 */
#include "orrin_frame_write_cursor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using orrin::FrameWriteCursor;

namespace {

// Each step, tried with one byte too little room, fails and leaves both the
// buffer and the offset alone; with exactly enough room it fills it.
TEST(FrameWriteCursor, StepsThatDoNotFitWriteNothing)
{
    const uint8_t data[5] = {1, 2, 3, 4, 5};
    struct Case {
        const char* name;
        // The step's byte count, also used as the room it is given.
        uint32_t size;
        std::function<bool(FrameWriteCursor&)> step;
        std::vector<uint8_t> wire;
    } cases[] = {
        {"u8", 1, [](FrameWriteCursor& c) { return c.putU8(0xAB); }, {0xAB}},
        {"be16", 2, [](FrameWriteCursor& c) { return c.putBe16(0x1234); }, {0x12, 0x34}},
        {"be32", 4, [](FrameWriteCursor& c) { return c.putBe32(0x01020304); }, {1, 2, 3, 4}},
        {"bytes", 5, [&](FrameWriteCursor& c) { return c.putBytes(data, 5); }, {1, 2, 3, 4, 5}},
        {"take",
         3,
         [](FrameWriteCursor& c) {
             // take reserves the span and hands back a pointer for the caller to fill.
             uint8_t* span = nullptr;
             if (!c.take(3, span))
                 return false;
             std::memset(span, 0x77, 3);
             return true;
         },
         {0x77, 0x77, 0x77}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        uint8_t buffer[8];
        std::memset(buffer, 0xEE, sizeof(buffer));
        // The cursor starts at buffer + 1 with room size. After one putU8 only size - 1 is left,
        // so the step is one byte short, and every byte from index 2 on must keep its fill.
        FrameWriteCursor tight(buffer + 1, k.size);
        ASSERT_TRUE(tight.putU8(0x00));
        EXPECT_FALSE(k.step(tight));
        EXPECT_EQ(1u, tight.offset());
        for (uint32_t i = 2; i < sizeof(buffer); ++i)
            EXPECT_EQ(0xEE, buffer[i]) << i;

        std::memset(buffer, 0xEE, sizeof(buffer));
        FrameWriteCursor exact(buffer, k.size);
        ASSERT_TRUE(k.step(exact));
        EXPECT_EQ(k.size, exact.offset());
        EXPECT_EQ(0u, exact.remaining());
        EXPECT_EQ(k.wire, std::vector<uint8_t>(buffer, buffer + k.size));
        EXPECT_EQ(0xEE, buffer[k.size]) << "nothing past the room";
    }
}

TEST(FrameWriteCursor, NullBufferHasNoRoomAndEmptyBytesAlwaysFit)
{
    // A null buffer reports no room despite its stated 100.
    FrameWriteCursor none(nullptr, 100);
    EXPECT_EQ(0u, none.remaining());
    EXPECT_FALSE(none.putU8(1));
    // Zero-length puts succeed with null data and no room. A null source with a nonzero length
    // fails without moving the offset.
    EXPECT_TRUE(none.putBytes(nullptr, 0));
    uint8_t buffer[4] = {};
    FrameWriteCursor cursor(buffer, sizeof(buffer));
    EXPECT_FALSE(cursor.putBytes(nullptr, 1));
    EXPECT_EQ(0u, cursor.offset());
}

} // namespace
