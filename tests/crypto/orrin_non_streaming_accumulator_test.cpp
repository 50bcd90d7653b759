/*
 * Tests NonStreamingAccumulator through Reverser, a subclass whose process returns its input
 * reversed. update only collects the pieces, and finish hands all of them to process at once and
 * returns the result. After finish, both update and finish raise ILLEGAL_STATE until init is
 * called. A maximum total input length, which defaults to 0xFFFFFFFF and survives init, is checked
 * on each update and again at finish.
 */
#include "expect_raise.h"
#include "orrin_error_codes.h"
#include "orrin_non_streaming_accumulator.h"
#include "orrin_system.h"

#include <gtest/gtest.h>

#include <string>

namespace ErrorCode = orrin::ErrorCode;
using test_support::expectRaise;

namespace {

const char* const TOO_LARGE = "Input data length is too large.";

// Answers the input reversed, counting its calls; can be told to fail.
class Reverser : public orrin::NonStreamingAccumulator {
public:
    // Reversing the joined input shows both that every piece arrived and in what order. calls
    // shows when and how often process ran.
    orrin::Bytes process(const orrin::cbytes& input) override
    {
        ++calls;
        if (fail)
            ORRIN_RAISE(ErrorCode::MALFORMED_DATA, "processing failed");
        orrin::Bytes out;
        // Counts down from length to 1 and reads index i - 1, so the unsigned index never wraps
        // below zero.
        for (uint32_t i = input.length; i > 0; --i)
            out.append(input.data[i - 1]);
        return out;
    }
    int calls = 0;
    bool fail = false;
};

std::string text(const orrin::Bytes& b)
{
    return std::string(reinterpret_cast<const char*>(b.data()), b.length());
}

void feed(orrin::Accumulator& a, const std::string& s)
{
    a.update(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()));
}

} // namespace

TEST(NonStreamingAccumulator, CollectsEveryPieceAndProcessesThemOnceAtFinish)
{
    Reverser r;
    EXPECT_EQ(0xFFFFFFFFu, r.getMaxInputLength());
    r.init();
    feed(r, "abc");
    // An empty piece and a null pointer with length 0 are both accepted and add nothing.
    feed(r, "");
    r.update(nullptr, 0);
    feed(r, "def");
    EXPECT_EQ(0, r.calls);
    EXPECT_EQ("fedcba", text(r.finish()));
    EXPECT_EQ(1, r.calls);
}

TEST(NonStreamingAccumulator, FinishedStateRefusesUntilInit)
{
    Reverser r;
    // A fresh object takes updates without init being called first.
    feed(r, "xy");
    r.finish();
    expectRaise(ErrorCode::ILLEGAL_STATE, nullptr, [&] { feed(r, "z"); });
    expectRaise(ErrorCode::ILLEGAL_STATE, nullptr, [&] { r.finish(); });
    r.init();
    feed(r, "pq");
    EXPECT_EQ("qp", text(r.finish()));
}

TEST(NonStreamingAccumulator, AFailedProcessLeavesTheObjectFinished)
{
    Reverser r;
    r.fail = true;
    feed(r, "ab");
    expectRaise(ErrorCode::MALFORMED_DATA, "processing failed", [&] { r.finish(); });
    // After process fails, the object is still finished, so only init makes it usable again. The
    // later finish with nothing fed passes empty input and gets empty output.
    expectRaise(ErrorCode::ILLEGAL_STATE, nullptr, [&] { r.finish(); });
    r.fail = false;
    r.init();
    EXPECT_EQ("", text(r.finish()));
}

TEST(NonStreamingAccumulator, MaximumLengthBoundsTheInputAndARefusedPieceIsNotKept)
{
    Reverser r;
    r.setMaxInputLength(4);
    feed(r, "abc");
    // "abc" plus "de" would make 5 bytes against a limit of 4, so the piece is refused. "d" then
    // fills the limit exactly, and "e" is refused. Refused pieces are not kept, so finish gives
    // "dcba".
    expectRaise(ErrorCode::TOO_MANY, TOO_LARGE, [&] { feed(r, "de"); });
    feed(r, "d");
    expectRaise(ErrorCode::TOO_MANY, TOO_LARGE, [&] { feed(r, "e"); });
    EXPECT_EQ("dcba", text(r.finish()));

    // init keeps the maximum.
    r.init();
    EXPECT_EQ(4u, r.getMaxInputLength());
    expectRaise(ErrorCode::TOO_MANY, TOO_LARGE, [&] { feed(r, "12345"); });
}

TEST(NonStreamingAccumulator, LoweringTheMaximumBelowTheCollectedInputRefusesMoreAndFinish)
{
    Reverser r;
    feed(r, "abcdef");
    r.setMaxInputLength(3);
    // Nothing fits any more, not even an empty piece's worth of room.
    expectRaise(ErrorCode::TOO_MANY, TOO_LARGE, [&] { feed(r, "g"); });
    expectRaise(ErrorCode::TOO_MANY, TOO_LARGE, [&] { r.finish(); });
    EXPECT_EQ(0, r.calls);
    // The refused finish did not end the message: a higher limit lets it through.
    r.setMaxInputLength(6);
    EXPECT_EQ("fedcba", text(r.finish()));
}

TEST(NonStreamingAccumulator, NullDataWithALengthIsRefused)
{
    Reverser r;
    // A null pointer with a nonzero length is refused as a missing argument.
    expectRaise(ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { r.update(nullptr, 1); });
}
