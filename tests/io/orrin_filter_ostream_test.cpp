#include "orrin_bin_to_hex.h"
#include "orrin_bytes_ostream.h"
#include "orrin_filter_ostream.h"

#include "codec_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using codec_test::expectRaise;
using orrin::FilterOstream;

// A hex encoder that counts its inits and finishes and emits "|" at each
// finish, so that tests see when and how often the stream asks for them.
class CountingHex : public orrin::BinToHex {
public:
    void init() override
    {
        inits++;
        BinToHex::init();
    }
    void finish(orrin::Ostream& out) override
    {
        finishes++;
        BinToHex::finish(out);
        out.write("|");
    }
    int inits = 0;
    int finishes = 0;
};

struct Fixture {
    Fixture(uint32_t flags)
        : sink(new orrin::BytesOstream()), keep(sink), filter(new CountingHex()),
          stream(keep, orrin::FilterPtr(filter), flags)
    {
    }
    std::string written() const
    {
        const orrin::Bytes* b = sink->getBytes();
        return std::string(reinterpret_cast<const char*>(b->data()), b->length());
    }
    orrin::BytesOstream* sink;
    // The test's own hold on the inner stream, which close() lets go of.
    orrin::OstreamPtr keep;
    CountingHex* filter;
    FilterOstream stream;
};

TEST(FilterOstream, WritesPassThroughTheFilterAndCloseFinishesOnce)
{
    Fixture f(0);
    EXPECT_EQ(1, f.filter->inits);
    EXPECT_EQ(3u, f.stream.write("\x01\x02\x03"));
    EXPECT_EQ("010203", f.written());
    f.stream.finish();
    EXPECT_EQ("010203|", f.written());
    // After finish the filter takes no input until init: a write raises
    // rather than spin on a filter that consumes nothing.
    expectRaise(orrin::ErrorCode::ILLEGAL_STATE, "Filter has already been finished.", [&] { f.stream.write("\x04"); });
    f.stream.init();
    f.stream.write("\x04");
    f.stream.close();
    EXPECT_EQ("010203|04|", f.written());
    EXPECT_EQ(2, f.filter->finishes);
    f.stream.close();
    EXPECT_EQ(2, f.filter->finishes);
}

TEST(FilterOstream, DeferredInitLeavesAnUnwrittenStreamUntouched)
{
    {
        Fixture f(FilterOstream::DEFERRED_INIT);
        f.stream.close();
        EXPECT_EQ(0, f.filter->inits);
        EXPECT_EQ(0, f.filter->finishes);
        EXPECT_EQ("", f.written());
    }
    {
        Fixture f(0);
        f.stream.close();
        EXPECT_EQ("|", f.written());
    }
    {
        Fixture f(FilterOstream::DEFERRED_INIT);
        EXPECT_EQ(0u, f.stream.post(nullptr, 0));
        EXPECT_EQ(1, f.filter->inits);
        f.stream.close();
        EXPECT_EQ("|", f.written());
    }
}

TEST(FilterOstream, ClosedStreamRaisesOnEveryOperationButClose)
{
    Fixture f(0);
    f.stream.close();
    const char* closed = "Output device already closed.";
    expectRaise(orrin::ErrorCode::ALREADY_CLOSED, closed, [&] { f.stream.write("x"); });
    expectRaise(orrin::ErrorCode::ALREADY_CLOSED, closed, [&] { f.stream.flush(); });
    expectRaise(orrin::ErrorCode::ALREADY_CLOSED, closed, [&] { f.stream.init(); });
    expectRaise(orrin::ErrorCode::ALREADY_CLOSED, closed, [&] { f.stream.finish(); });
    f.stream.close();
}

TEST(FilterOstream, EmptyPointersAreRefused)
{
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [] {
        FilterOstream s(orrin::OstreamPtr(), orrin::FilterPtr(new CountingHex()), 0);
    });
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [] {
        FilterOstream s(orrin::OstreamPtr(new orrin::BytesOstream()), orrin::FilterPtr(), 0);
    });
}

// Destroyed while active: the filter is finished once more, quietly.
TEST(FilterOstream, DestructorFinishesAnActiveStream)
{
    orrin::BytesOstream* sink = new orrin::BytesOstream();
    orrin::OstreamPtr keep(sink);
    {
        FilterOstream stream(keep, orrin::FilterPtr(new CountingHex()), 0);
        stream.write("\xAB");
    }
    EXPECT_EQ("ab|", std::string(reinterpret_cast<const char*>(sink->getBytes()->data()), sink->getBytes()->length()));
}

} // namespace
