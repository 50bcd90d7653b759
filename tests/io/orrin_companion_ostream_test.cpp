/*
 * Checks that CompanionOstream hands bytes to a TwoWaySession, keeps writing while it takes only
 * part of them, and passes flush and close through. It also checks that a session that stops
 * taking bytes becomes an exception and that a missing session is rejected.
 */
#include "orrin_companion_ostream.h"
#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

namespace {

// A session that takes at most `cap` bytes per write and then, after
// `closeAfter` bytes, behaves like a peer that closed (returns 0).
class FakeSession : public orrin::TwoWaySession {
public:
    void close(bool flag) override { closedWith = flag ? 1 : 0; }
    void shutdown() override {}
    uint32_t readOnce(uint8_t*, uint32_t, uint32_t*, STATUS*) override { return 0; }
    uint32_t writeOnce(const uint8_t*, uint32_t, uint32_t*, STATUS*) override { return 0; }
    void flushOnce(uint32_t*, STATUS*) override {}
    uint32_t read(uint8_t*, uint32_t) override { return 0; }
    uint32_t write(const uint8_t* buf, uint32_t len) override
    {
        ++writes;
        // Takes no more than the request, the cap, or what remains before closeAfter. Once taken
        // holds closeAfter bytes it returns 0, like a closed peer.
        uint32_t n = std::min<uint32_t>({len, cap, closeAfter - static_cast<uint32_t>(taken.size())});
        taken.append(reinterpret_cast<const char*>(buf), n);
        return n;
    }
    using orrin::TwoWaySession::write;
    void flush() override { ++flushes; }
    bool pryInfo(INFO, void*) const override { return false; }
    bool wait(uint32_t*, uint32_t) const override { return true; }

    uint32_t cap = 1000;
    uint32_t closeAfter = 1000000;
    std::string taken;
    int writes = 0;
    int flushes = 0;
    int closedWith = -1;
};

TEST(CompanionOstream, WritesFlushesAndClosesTheSession)
{
    // The raw pointer stays usable for inspection after the holder takes ownership.
    auto* session = new FakeSession;
    session->cap = 3;
    orrin::TwoWaySessionPtr holder(session);
    orrin::CompanionOstream out(holder);
    // A zero-length post never reaches the session.
    EXPECT_EQ(out.post(reinterpret_cast<const uint8_t*>("x"), 0), 0u);
    EXPECT_EQ(session->writes, 0);
    // With a cap of 3, the 8 formatted bytes need at least three session writes (3, 3, 2) to
    // arrive whole.
    EXPECT_EQ(out.writef("%s-%d", "hello", 12), 8u);
    EXPECT_EQ(session->taken, "hello-12");
    out.flush();
    EXPECT_EQ(session->flushes, 1);
    out.close();
    // Closing the stream closes the session with the flag true.
    EXPECT_EQ(session->closedWith, 1);
}

// A peer that closed takes nothing: writing the rest must fail rather than
// ask the session for ever.
TEST(CompanionOstream, PeerThatStopsTakingIsAWriteError)
{
    auto* session = new FakeSession;
    session->closeAfter = 4;
    orrin::CompanionOstream out{orrin::TwoWaySessionPtr(session)};
    // Four bytes are accepted, then the session returns 0 and the stream throws instead of asking
    // again.
    EXPECT_THROW(out.write("abcdefgh"), orrin::exception);
    EXPECT_EQ(session->taken, "abcd");
}

TEST(CompanionOstream, RequiresASession)
{
    try {
        // An empty pointer fails in the constructor itself with ARGUMENT_REQUIRED.
        orrin::CompanionOstream out{orrin::TwoWaySessionPtr()};
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
        EXPECT_STREQ(e.what(), "Two-way context is required.");
    }
}

} // namespace
