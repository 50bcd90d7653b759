/*
 * Tests an output stream into a caller's fixed buffer. A write that does not fit throws
 * INDEX_OUT_OF_RANGE and leaves the buffer untouched, while a write that fills it exactly
 * succeeds. Null buffers are rejected, and replace sends later output to a new buffer from its
 * start.
 */
#include "orrin_exception.h"
#include "orrin_pointer_ostream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

template <typename F>
int32_t thrownCode(F f)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        return e.getCode();
    }
    return -1;
}

TEST(PointerOstream, AllOrNothingIntoAFixedBuffer)
{
    uint8_t area[4] = {'-', '-', '-', '-'};
    orrin::PointerOstream out(area, 4);
    out.write("abc");
    try {
        out.write("de");
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::INDEX_OUT_OF_RANGE);
        EXPECT_STREQ(e.what(), "No enough output buffer.");
    }
    // The failed "de" wrote nothing, so the fourth byte is still '-'.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(area), 4), "abc-");

    uint8_t four[4];
    orrin::PointerOstream exact(four, 4);
    EXPECT_EQ(exact.write("wxyz"), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(four), 4), "wxyz");
    // The buffer is full, so even one more byte is out of range.
    EXPECT_EQ(thrownCode([&] { exact.writeUint8(1); }), orrin::ErrorCode::INDEX_OUT_OF_RANGE);
}

TEST(PointerOstream, ArgumentChecksAndReplace)
{
    EXPECT_EQ(thrownCode([] { orrin::PointerOstream bad(nullptr, 1); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    uint8_t a[2];
    orrin::PointerOstream out(a, 2);
    EXPECT_EQ(thrownCode([&] { out.post(nullptr, 1); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(thrownCode([&] { out.replace(nullptr, 1); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    uint8_t b[3];
    // After replace, writing starts at b[0].
    out.replace(b, 3);
    out.write("xyz");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 3), "xyz");
    EXPECT_EQ(out.seek(5, 0), 0u);
    // Whence 4 is not a seek mode.
    EXPECT_EQ(thrownCode([&] { out.seek(0, 4); }), orrin::ErrorCode::INVALID_ARGUMENT);
}

} // namespace
