/*
 * Checks that a ByteBuffer starts with no storage and is granted capacity as a 1 KB multiple less
 * 32. For example, 100 gives 992, 65642 + 32 rounds to 66560 and gives 66528, and 4096 gives 5088.
 * A smaller reserve keeps the capacity, growing keeps the content, and a length past capacity
 * raises.
 */
#include "orrin_byte_buffer.h"
#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using orrin::ByteBuffer;

TEST(ByteBuffer, CapacityIsGrantedIn1KStepsAndGrowingKeepsTheContent)
{
    ByteBuffer empty;
    EXPECT_EQ(empty.getData(), nullptr);
    EXPECT_EQ(empty.getCapacity(), 0u);

    ByteBuffer b(100);
    EXPECT_EQ(b.getCapacity(), 992u);
    std::memcpy(b.getData(), "frame", 5);
    b.setLength(5);
    b.reserve(500);
    EXPECT_EQ(b.getCapacity(), 992u);
    b.reserve(65642);
    EXPECT_EQ(b.getCapacity(), 66528u);
    EXPECT_EQ(b.getLength(), 5u);
    EXPECT_EQ(std::memcmp(b.getData(), "frame", 5), 0);

    empty.reserve(4096);
    EXPECT_EQ(empty.getCapacity(), 5088u);
    try {
        empty.setLength(5089);
        FAIL();
    } catch (const orrin::logic_exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::INDEX_OUT_OF_RANGE);
    }
}

} // namespace
