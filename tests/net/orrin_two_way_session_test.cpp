/*
 * Tests the helpers that TwoWaySession builds on its virtual primitives, namely readFully, the
 * cbytes write, writeFully, getInfo, waitReadable and waitWritable. It uses ScriptedSession, which
 * serves reads from incoming, collects writes in outgoing, and records what the helpers ask for.
 * The short reads and capped writes force the helpers to loop, and a zero result shows how they
 * react when the peer ends.
 */
#include "orrin_exception.h"
#include "orrin_two_way_session.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <stdexcept>
#include <string>

namespace {

using orrin::TwoWaySession;

// Serves `incoming` a few bytes per read; takes at most `cap` bytes per
// write; answers pryInfo for INFO_PEER_PORT only; wait reports the asked
// events ready.
class ScriptedSession : public TwoWaySession {
public:
    void close(bool) override {}
    void shutdown() override {}
    uint32_t readOnce(uint8_t*, uint32_t, uint32_t*, STATUS*) override { return 0; }
    uint32_t writeOnce(const uint8_t*, uint32_t, uint32_t*, STATUS*) override { return 0; }
    void flushOnce(uint32_t*, STATUS*) override {}
    uint32_t read(uint8_t* buf, uint32_t len) override
    {
        ++reads;
        // Hands out at most 3 bytes per call, so a 5-byte readFully needs two reads (3 + 2).
        // Returns 0 once incoming is used up.
        uint32_t n = static_cast<uint32_t>(std::min<size_t>({incoming.size() - pos, len, size_t(3)}));
        std::copy(incoming.begin() + pos, incoming.begin() + pos + n, buf);
        pos += n;
        return n;
    }
    uint32_t write(const uint8_t* buf, uint32_t len) override
    {
        uint32_t n = std::min(len, cap);
        outgoing.append(reinterpret_cast<const char*>(buf), n);
        return n;
    }
    using TwoWaySession::write;
    void flush() override {}
    bool pryInfo(INFO key, void* out) const override
    {
        if (out == nullptr)
            throw std::logic_error("null out");
        if (key != INFO_PEER_PORT)
            return false;
        *static_cast<uint16_t*>(out) = 8080;
        return true;
    }
    // Records the requested events and time-out, and always reports them ready.
    bool wait(uint32_t* events, uint32_t timeoutMs) const override
    {
        lastEvents = *events;
        lastTimeout = timeoutMs;
        return true;
    }

    std::string incoming;
    size_t pos = 0;
    int reads = 0;
    uint32_t cap = 1000;
    std::string outgoing;
    mutable uint32_t lastEvents = 0;
    mutable uint32_t lastTimeout = 0;
};

TEST(TwoWaySession, ReadFullyCollectsOrRaisesWhenThePeerEnds)
{
    ScriptedSession s;
    s.incoming = "abcdefg";
    uint8_t buf[8];
    // A zero length is satisfied without a single read call.
    EXPECT_EQ(s.readFully(buf, 0), 0u);
    EXPECT_EQ(s.reads, 0);
    EXPECT_EQ(s.readFully(buf, 5), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 5), "abcde");
    try {
        // Only "fg" is left, so the second read returns 0 and END_OF_STREAM is raised; the two
        // bytes already read stay in buf.
        s.readFully(buf, 5);
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::END_OF_STREAM);
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 2), "fg");
}

TEST(TwoWaySession, WriteFullyContinuesAndRefusesAPeerThatTakesNothing)
{
    ScriptedSession s;
    s.cap = 2;
    // With cap 2, "hello" is delivered through writes of 2, 2 and 1 bytes.
    EXPECT_EQ(s.write(orrin::cbytes(reinterpret_cast<const uint8_t*>("hello"), 5)), 5u);
    EXPECT_EQ(s.outgoing, "hello");
    s.cap = 0;
    // A write that accepts 0 bytes makes writeFully raise instead of looping for ever.
    EXPECT_THROW(s.writeFully(reinterpret_cast<const uint8_t*>("x"), 1), orrin::exception);
}

TEST(TwoWaySession, GetInfoAndWaits)
{
    ScriptedSession s;
    uint16_t port = 0;
    s.getInfo(TwoWaySession::INFO_PEER_PORT, &port);
    EXPECT_EQ(port, 8080);
    try {
        // pryInfo answers false for key 9, and getInfo turns that into NOT_FOUND with the key in
        // the message.
        s.getInfo(static_cast<TwoWaySession::INFO>(9), &port);
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::NOT_FOUND);
        EXPECT_STREQ(e.what(), "Unable to find the session info: 9.");
    }
    EXPECT_TRUE(s.waitReadable(15));
    EXPECT_EQ(s.lastEvents, TwoWaySession::EVENT_READ);
    EXPECT_EQ(s.lastTimeout, 15u);
    EXPECT_TRUE(s.waitWritable(0xFFFFFFFF));
    EXPECT_EQ(s.lastEvents, TwoWaySession::EVENT_WRITE);
}

} // namespace
