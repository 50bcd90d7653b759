/*
 * Tests the accumulator filter, which hands out an accumulator's result, a hash digest here, only
 * at finish. A SHA-256 digest fed through a filter output stream in 777-byte pieces is compared
 * with sha256sum's printed hex. An MD5 digest is drawn out 10 bytes per finish call, and after
 * that finish yields nothing until init. A filter built without an accumulator raises on init and
 * on update.
 */
#include "orrin_accumulator_filter.h"
#include "orrin_bytes_ostream.h"
#include "orrin_filter_ostream.h"
#include "orrin_md5_hasher.h"
#include "orrin_sha2_hasher.h"

#include "codec_test_support.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using codec_test::expectRaise;
using orrin::AccumulatorFilter;

// Lowercase two-digit hex of each byte, high nibble first, so byte 0xA7 gives "a7"; this is the
// form sha256sum prints.
std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        out += digits[uint8_t(c) >> 4];
        out += digits[uint8_t(c) & 15];
    }
    return out;
}

// A digest fed through a filter stream in odd pieces equals sha256sum's.
TEST(AccumulatorFilter, DigestThroughAFilterStreamMatchesSha256sum)
{
    REQUIRE_PROGRAM("/usr/bin/sha256sum");
    std::string data = codec_test::randomBytes(10000, 3);
    // The raw pointer is kept only to read what arrived, since keep holds the same object for the
    // filter stream.
    orrin::BytesOstream* sink = new orrin::BytesOstream();
    orrin::OstreamPtr keep(sink);
    orrin::FilterPtr filter(new AccumulatorFilter(orrin::AccumulatorPtr(new orrin::Sha2Hasher(256))));
    orrin::FilterOstream stream(keep, filter, orrin::FilterOstream::DEFERRED_INIT);
    // 777 does not divide 10000, so twelve full writes cover 9324 bytes and the last write is 676
    // bytes.
    for (size_t pos = 0; pos < data.size(); pos += 777) {
        stream.write(data.data() + pos, uint32_t(std::min<size_t>(777, data.size() - pos)));
    }
    // Nothing reaches the sink before close, because the accumulator produces output only at
    // finish.
    EXPECT_EQ(0u, sink->getBytes()->length());
    stream.close();
    int status = -1;
    std::string judged = codec_test::runTool("/usr/bin/sha256sum", data, &status);
    ASSERT_EQ(0, status);
    // sha256sum prints 64 hex digits and then the file name, so only the first 64 characters are
    // compared.
    EXPECT_EQ(judged.substr(0, 64), hex(codec_test::toString(*sink->getBytes())));
}

TEST(AccumulatorFilter, ResultIsHandedOutInPiecesThenNothingUntilInit)
{
    AccumulatorFilter filter(orrin::AccumulatorPtr(new orrin::Md5Hasher()));
    filter.init();
    codec_test::TrickleIstream in("abc", 1);
    uint8_t out[16];
    // Preset to 9 so the check shows that update really wrote 0 rather than leaving the value
    // alone.
    uint32_t produced = 9;
    filter.update(out, sizeof out, &produced, in);
    EXPECT_EQ(0u, produced);
    EXPECT_TRUE(in.isEnd());
    std::string digest;
    // The 16-byte digest does not fit in 10 bytes of room: the first finish gives 10 bytes and
    // returns false, and the second gives the other 6 and returns true.
    EXPECT_FALSE(filter.finish(out, 10, &produced));
    digest.append(reinterpret_cast<char*>(out), produced);
    EXPECT_TRUE(filter.finish(out, 10, &produced));
    digest.append(reinterpret_cast<char*>(out), produced);
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", hex(digest));
    // Once the result has been handed out, finish keeps reporting done with nothing produced.
    EXPECT_TRUE(filter.finish(out, 10, &produced));
    EXPECT_EQ(0u, produced);
    filter.init();
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", hex(codec_test::toString(filter.computeToBytes(nullptr, 0))));
}

TEST(AccumulatorFilter, MissingAccumulatorRaises)
{
    // Braces are needed here, since parentheses would declare a function named filter.
    AccumulatorFilter filter{orrin::AccumulatorPtr()};
    expectRaise(orrin::ErrorCode::NOT_FOUND, "Accumulator is unavailable.", [&] { filter.init(); });
    uint8_t out[4];
    uint32_t produced = 0, consumed = 0;
    // After the failed init, update raises the null-pointer state error.
    expectRaise(orrin::ErrorCode::ILLEGAL_STATE, "Null pointer exception.", [&] { filter.update(out, 4, &produced, out, 4, &consumed); });
}

} // namespace
