#include "orrin_base64_decoder.h"
#include "orrin_bin_to_hex.h"
#include "orrin_filter.h"

#include "codec_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using codec_test::expectRaise;

TEST(Filter, OneShotHelpersRunAWholeComputation)
{
    orrin::BinToHex encoder;
    const uint8_t data[] = {0xDE, 0xAD};
    EXPECT_EQ("dead", codec_test::toString(encoder.computeToBytes(data, 2, 64)));
    orrin::String text = encoder.computeToString(orrin::Bytes(data, 2));
    EXPECT_EQ("dead", std::string(text.c_str(), text.length()));
    // Empty input is init and finish only; null data is fine then.
    EXPECT_EQ("", codec_test::toString(encoder.computeToBytes(nullptr, 0)));
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { encoder.computeToBytes(nullptr, 1, 0); });
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { encoder.computeToString(nullptr, 1, 0); });

    // Each call starts afresh: a decoder left mid-group by a failed run
    // decodes the next text cleanly.
    orrin::Base64Decoder decoder;
    expectRaise(orrin::ErrorCode::MALFORMED_DATA, nullptr, [&] { decoder.computeToBytes(orrin::String("QUJ DRA==")); });
    EXPECT_EQ("ABCD", codec_test::toString(decoder.computeToBytes(orrin::String("QUJDRA=="))));
}

} // namespace
