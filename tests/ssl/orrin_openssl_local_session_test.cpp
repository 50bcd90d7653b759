/*
 * Tests of OpensslLocalSession, which runs a server connection made from a server context and a
 * client connection against it, passing each side's bytes to the other and reporting each write,
 * with its side, to a TwoWayIoWatcher. The tests follow the session through STATE_NEW,
 * STATE_ESTABLISHED and STATE_CLOSED and check that writes arrive as whole records of the writing
 * side. They cover argument and state errors, a single closing alert, exceptions thrown by the
 * watcher, OpenSSL reasons carried in messages, and sides that wait on each other.
 * RecordingWatcher keeps every write, and its failAt names the index of the write at which it
 * throws, with -1 meaning never.
 */
#include "orrin_openssl_local_session.h"

#include "expect_raise.h"
#include "tls_test_support.h"

#include <gtest/gtest.h>

#include <openssl/err.h>

#include <stdexcept>
#include <string>
#include <vector>

using orrin::ErrorCode::ARGUMENT_REQUIRED;
using orrin::ErrorCode::ILLEGAL_STATE;
using orrin::ErrorCode::TLS_PROTOCOL_ERROR;
using orrin::OpensslDefs;
using orrin::OpensslLocalSession;
using test_support::expectRaise;
using tlstest::recordTypes;
using tlstest::RecordingWatcher;

namespace {

// TLS record content types, as found in the first byte of each record header.
constexpr int HANDSHAKE = 22;
constexpr int ALERT = 21;
constexpr int APPLICATION_DATA = 23;

class LocalSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh watcher for each test, so that recorded writes never carry over between tests.
        orrin::OpensslSystem::initialize();
        watcher = orrin::smart_ptr<RecordingWatcher>::create();
    }

    // SERVER_TLS is the default; the cases below treat it as the TLS 1.3 one.
    orrin::smart_ptr<OpensslLocalSession> makeSession(OpensslDefs::SERVER_METHOD method = OpensslDefs::SERVER_TLS)
    {
        return orrin::smart_ptr<OpensslLocalSession>::create(tlstest::makeServerContext(method));
    }

    // The directions of the runs of writes: consecutive writes of one side
    // count once.
    std::vector<bool> turns() const
    {
        // For example, writes from the client, client, server, client give {true, false, true}.
        std::vector<bool> sides;
        for (const tlstest::Write& write : watcher->writes)
            if (sides.empty() || sides.back() != write.fromClient)
                sides.push_back(write.fromClient);
        return sides;
    }

    // Expects that the call raises code with a message that starts with
    // start; returns the message.
    template <class F>
    static std::string expectRaiseStarting(uint32_t code, const std::string& start, F&& action)
    {
        try {
            action();
            ADD_FAILURE() << "nothing raised, expected " << start;
        } catch (const orrin::exception& e) {
            // Codes are compared as int32_t, the type getCode returns.
            EXPECT_EQ(static_cast<int32_t>(code), e.getCode()) << e.what();
            EXPECT_EQ(start, std::string(e.what()).substr(0, start.size())) << e.what();
            // The message is returned so that callers can look further into it; an empty string
            // comes back when nothing was raised.
            return e.what();
        }
        return std::string();
    }

    orrin::smart_ptr<RecordingWatcher> watcher;
};

TEST_F(LocalSessionTest, TheHandshakeReachesTheWatcherSideBySideInWholeRecords)
{
    const struct {
        OpensslDefs::SERVER_METHOD method;
        std::vector<bool> turns;
    } cases[] = {
        // ClientHello; ServerHello to Finished; Finished; session tickets.
        {OpensslDefs::SERVER_TLS, {true, false, true, false}},
        // ClientHello; ServerHello to ServerHelloDone; key exchange to
        // Finished; session ticket to Finished.
        {OpensslDefs::SERVER_TLS1_2, {true, false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        watcher->writes.clear();
        orrin::smart_ptr<OpensslLocalSession> session = makeSession(c.method);
        session->setWatcher(watcher);
        session->handshake();
        EXPECT_EQ(OpensslLocalSession::STATE_ESTABLISHED, session->getState());
        // Both versions give four turns, starting with the client.
        EXPECT_EQ(c.turns, turns());
        for (const tlstest::Write& write : watcher->writes) {
            const std::vector<int> types = recordTypes(write.bytes);
            ASSERT_FALSE(types.empty());
            // recordTypes marks a record cut short with -1, so any -1 means a write ended inside a
            // record.
            EXPECT_EQ(types.end(), std::find(types.begin(), types.end(), -1)) << "a record cut between writes";
        }
        // The first records: a ClientHello and a ServerHello.
        const std::vector<uint8_t> client = watcher->stream(true);
        const std::vector<uint8_t> server = watcher->stream(false);
        ASSERT_GT(client.size(), 5u);
        ASSERT_GT(server.size(), 5u);
        // Byte 0 is the record type, and byte 5, just past the 5-byte record header, is the first
        // handshake message type: 1 is ClientHello and 2 is ServerHello.
        EXPECT_EQ(HANDSHAKE, client[0]);
        EXPECT_EQ(1, client[5]);
        EXPECT_EQ(HANDSHAKE, server[0]);
        EXPECT_EQ(2, server[5]);
    }
}

TEST_F(LocalSessionTest, EachWriteBecomesApplicationDataOfItsSideOnly)
{
    orrin::smart_ptr<OpensslLocalSession> session = makeSession();
    session->setWatcher(watcher);
    session->handshake();
    // A record carries at most 16384 bytes of plaintext, so 16385 bytes need 2 records and 100000
    // bytes need 7, since 6 records hold only 98304.
    const struct {
        bool fromClient;
        uint32_t length;
        size_t records;
    } cases[] = {
        {true, 5, 1}, {false, 1, 1}, {false, 16384, 1}, {true, 16385, 2}, {false, 100000, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        watcher->writes.clear();
        const std::vector<uint8_t> data(c.length, 0x5A);
        const uint32_t written = c.fromClient ? session->writeFromClient(data.data(), c.length)
                                              : session->writeFromServer(data.data(), c.length);
        EXPECT_EQ(c.length, written);
        // The reading side wrote nothing back.
        EXPECT_EQ(std::vector<bool>{c.fromClient}, turns());
        // Every record of the writing side is application data.
        EXPECT_EQ(std::vector<int>(c.records, APPLICATION_DATA), recordTypes(watcher->stream(c.fromClient)));
    }
}

TEST_F(LocalSessionTest, EmptyAndNullWritesAndCallsOutOfState)
{
    orrin::smart_ptr<OpensslLocalSession> session = makeSession();
    session->setWatcher(watcher);
    const uint8_t byte = 1;
    // Before the handshake, writes raise ILLEGAL_STATE, while shutdowns do nothing: the state
    // stays STATE_NEW and the watcher gets no bytes.
    expectRaise(ILLEGAL_STATE, "SSL/TLS handshake incompleted.", [&] { session->writeFromServer(&byte, 1); });
    expectRaise(ILLEGAL_STATE, "SSL/TLS handshake incompleted.", [&] { session->writeFromClient(&byte, 1); });
    session->shutdownFromClient();
    session->shutdownFromServer();
    EXPECT_EQ(OpensslLocalSession::STATE_NEW, session->getState());
    EXPECT_TRUE(watcher->writes.empty());

    session->handshake();
    expectRaise(ILLEGAL_STATE, "SSL/TLS handshake already completed.", [&] { session->handshake(); });
    watcher->writes.clear();
    // A zero length returns 0 even with a null pointer, but a null pointer with a non-zero length
    // raises ARGUMENT_REQUIRED; neither case writes anything.
    EXPECT_EQ(0u, session->writeFromClient(nullptr, 0));
    EXPECT_EQ(0u, session->writeFromServer(&byte, 0));
    expectRaise(ARGUMENT_REQUIRED, nullptr, [&] { session->writeFromClient(nullptr, 5); });
    expectRaise(ARGUMENT_REQUIRED, nullptr, [&] { session->writeFromServer(nullptr, 5); });
    EXPECT_TRUE(watcher->writes.empty());

    // A shutdown of one side closes the whole session, and after that every call raises
    // ILLEGAL_STATE.
    session->shutdownFromServer();
    EXPECT_EQ(OpensslLocalSession::STATE_CLOSED, session->getState());
    expectRaise(ILLEGAL_STATE, "SSL/TLS session already closed.", [&] { session->writeFromServer(&byte, 1); });
    expectRaise(ILLEGAL_STATE, "SSL/TLS session already closed.", [&] { session->writeFromClient(&byte, 1); });
    expectRaise(ILLEGAL_STATE, "SSL/TLS session already closed.", [&] { session->handshake(); });

    // A null server context is refused when the session is constructed.
    expectRaise(ARGUMENT_REQUIRED, nullptr, [] { OpensslLocalSession(orrin::OpensslServerContextPtr()); });
}

TEST_F(LocalSessionTest, AShutdownSendsOneClosingAlertAndOnlyOnce)
{
    const struct {
        OpensslDefs::SERVER_METHOD method;
        bool fromClient;
        int recordType; // TLS 1.3 encrypts the alert inside application data
    } cases[] = {
        {OpensslDefs::SERVER_TLS, true, APPLICATION_DATA},
        {OpensslDefs::SERVER_TLS, false, APPLICATION_DATA},
        {OpensslDefs::SERVER_TLS1_2, true, ALERT},
        {OpensslDefs::SERVER_TLS1_2, false, ALERT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + (c.fromClient ? " client" : " server"));
        orrin::smart_ptr<OpensslLocalSession> session = makeSession(c.method);
        session->setWatcher(watcher);
        session->handshake();
        watcher->writes.clear();
        if (c.fromClient)
            session->shutdownFromClient();
        else
            session->shutdownFromServer();
        EXPECT_EQ(OpensslLocalSession::STATE_CLOSED, session->getState());
        // Exactly one write, from the side that closed, and it holds a single record.
        ASSERT_EQ(1u, watcher->writes.size());
        EXPECT_EQ(c.fromClient, watcher->writes[0].fromClient);
        EXPECT_EQ(std::vector<int>{c.recordType}, recordTypes(watcher->writes[0].bytes));
        // Further shutdowns from either side write nothing more.
        session->shutdownFromClient();
        session->shutdownFromServer();
        EXPECT_EQ(1u, watcher->writes.size());
    }
}

TEST_F(LocalSessionTest, TheWatcherMaySeeAllOrOnlyLaterWrites)
{
    orrin::smart_ptr<OpensslLocalSession> unwatched = makeSession();
    unwatched->handshake();
    const uint8_t data[] = {1, 2, 3};
    unwatched->writeFromClient(data, 3);
    unwatched->setWatcher(watcher);
    // Setting a watcher later does not replay earlier writes.
    EXPECT_TRUE(watcher->writes.empty());
    unwatched->writeFromServer(data, 3);
    EXPECT_EQ(std::vector<bool>{false}, turns());

    // Taking the watcher away stops the notifications at once.
    unwatched->setWatcher(orrin::TwoWayIoWatcherPtr());
    unwatched->writeFromClient(data, 3);
    unwatched->shutdownFromClient();
    // The count stays at 1, which is the server write made while watched.
    EXPECT_EQ(1u, watcher->writes.size());
}

// Expects that the action raises the watcher's own exception, as it was:
// not one of the library's, and with the watcher's message.
template <class F>
void expectWatcherFailure(F&& action)
{
    try {
        action();
        ADD_FAILURE() << "nothing raised";
    } catch (const orrin::exception& e) {
        // orrin::exception is checked first, so that the library wrapping the watcher's exception
        // is reported as a failure rather than matched by the runtime_error clause.
        ADD_FAILURE() << "the library's exception instead of the watcher's: " << e.what();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("watcher refused the bytes", e.what());
    }
}

TEST_F(LocalSessionTest, AWatcherThatThrowsFailsTheHandshakeForGood)
{
    // failAt 0, 1 and 2 refuse the first, second and third write of the handshake in turn.
    for (int failAt : {0, 1, 2}) {
        SCOPED_TRACE(failAt);
        watcher->writes.clear();
        watcher->failAt = failAt;
        orrin::smart_ptr<OpensslLocalSession> session = makeSession();
        session->setWatcher(watcher);
        expectWatcherFailure([&] { session->handshake(); });
        // The side that wrote stopped at once: nothing after the refused write.
        EXPECT_EQ(static_cast<size_t>(failAt + 1), watcher->writes.size());
        EXPECT_EQ(OpensslLocalSession::STATE_NEW, session->getState());
        // The watcher's exception leaves no entry behind on the OpenSSL error queue.
        EXPECT_EQ(0u, ERR_peek_error());
        // The failed side stays failed.
        watcher->failAt = -1;
        expectRaiseStarting(TLS_PROTOCOL_ERROR, "Failed at SSL_do_handshake().", [&] { session->handshake(); });
    }
}

TEST_F(LocalSessionTest, AWatcherThatThrowsFailsTheWriteAndItsSide)
{
    orrin::smart_ptr<OpensslLocalSession> session = makeSession();
    session->setWatcher(watcher);
    session->handshake();
    // Setting failAt to the current count makes the very next write, the client's data, the
    // refused one.
    watcher->failAt = static_cast<int>(watcher->writes.size());
    const uint8_t data[] = {1, 2, 3, 4, 5};
    expectWatcherFailure([&] { session->writeFromClient(data, 5); });
    EXPECT_EQ(0u, ERR_peek_error());
    watcher->failAt = -1;
    expectRaise(TLS_PROTOCOL_ERROR, "SSL/TLS protocol error.", [&] { session->writeFromClient(data, 5); });
    // A side that failed cannot close, and raises ILLEGAL_STATE.
    expectRaise(ILLEGAL_STATE, nullptr, [&] { session->shutdownFromClient(); });
    // The server may still close, but the failed client cannot read it.
    expectRaise(TLS_PROTOCOL_ERROR, "SSL/TLS protocol error.", [&] { session->shutdownFromServer(); });
    // Even though the server's shutdown raised, the session still ends in STATE_CLOSED.
    EXPECT_EQ(OpensslLocalSession::STATE_CLOSED, session->getState());
}

TEST_F(LocalSessionTest, AWatcherThatThrowsFailsTheCloseOfItsSide)
{
    orrin::smart_ptr<OpensslLocalSession> session = makeSession();
    session->setWatcher(watcher);
    session->handshake();
    watcher->failAt = static_cast<int>(watcher->writes.size());
    expectWatcherFailure([&] { session->shutdownFromServer(); });
    EXPECT_EQ(0u, ERR_peek_error());
    watcher->failAt = -1;
    expectRaise(ILLEGAL_STATE, nullptr, [&] { session->shutdownFromServer(); });
}

TEST_F(LocalSessionTest, ServersThatCannotServeFailTheHandshakeWithOpensslsReason)
{
    // The reason of the side that failed first, with OpenSSL's function and
    // source place after it.
    const std::string start = "Failed at SSL_do_handshake(). ";
    // The text is cut here because what follows it, the function and the source place, comes from
    // OpenSSL.
    const std::string place = ", and the error occurred in SSL routines of ";

    // No certificate: nothing to sign with.
    orrin::smart_ptr<OpensslLocalSession> bare = orrin::smart_ptr<OpensslLocalSession>::create(
        orrin::smart_ptr<orrin::OpensslServerContext>::create(OpensslDefs::SERVER_TLS));
    bare->setWatcher(watcher);
    const std::string noCertificate =
        expectRaiseStarting(TLS_PROTOCOL_ERROR, start + "no shared cipher" + place, [&] { bare->handshake(); });
    // No "unknown" in the message shows that both the library and the reason were found as text.
    EXPECT_EQ(std::string::npos, noCertificate.find("unknown")) << noCertificate;
    // The server's alert reached the watcher before the failure.
    EXPECT_EQ(std::vector<bool>({true, false}), turns());

    // A TLS 1.0 server, which has no signature that OpenSSL's default
    // security level allows.
    orrin::smart_ptr<OpensslLocalSession> old = makeSession(OpensslDefs::SERVER_TLS1);
    const std::string oldVersion = expectRaiseStarting(
        TLS_PROTOCOL_ERROR, start + "no suitable signature algorithm" + place, [&] { old->handshake(); });
    EXPECT_EQ(std::string::npos, oldVersion.find("unknown")) << oldVersion;
    // Making the message takes the entries off the queue.
    EXPECT_EQ(0u, ERR_peek_error());
}

// Loses the bytes waiting for the server when its handshake starts, as a
// lossy tunnel would: each side then waits for the other.
void dropClientHello(const SSL* ssl, int where, int)
{
    // Resetting the server's read BIO discards the ClientHello before the server reads it.
    if ((where & SSL_CB_HANDSHAKE_START) != 0)
        BIO_reset(SSL_get_rbio(ssl));
}

TEST_F(LocalSessionTest, TwoSidesWaitingForEachOtherFailInsteadOfWaitingForever)
{
    orrin::smart_ptr<tlstest::TestServerContext> context = tlstest::makeServerContext();
    SSL_CTX_set_info_callback(context->getContext(), &dropClientHello);
    OpensslLocalSession session(context);
    session.setWatcher(watcher);
    expectRaise(TLS_PROTOCOL_ERROR, "Failed at SSL_do_handshake().", [&] { session.handshake(); });
    // Only the client's ClientHello was written, and the session stays in STATE_NEW.
    EXPECT_EQ(std::vector<bool>{true}, turns());
    EXPECT_EQ(OpensslLocalSession::STATE_NEW, session.getState());
}

// The server's connection, caught when its first ClientHello arrives, so
// that a test can act as the server's application would.
int catchServer(SSL* ssl, int*, void* caught)
{
    *static_cast<SSL**>(caught) = ssl;
    // The hello is accepted unchanged; the callback only records which SSL the server uses.
    return SSL_CLIENT_HELLO_SUCCESS;
}

TEST_F(LocalSessionTest, AWriteWaitingForARenegotiationGetsItsAnswerOrFails)
{
    const struct {
        const char* name;
        bool loseTheClientHello;
    } cases[] = {
        {"the server answers", false},
        // A lossy tunnel: each side then waits for the other.
        {"nobody answers", true},
    };
    const uint8_t data[] = {1, 2, 3, 4, 5};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        orrin::smart_ptr<tlstest::TestServerContext> context = tlstest::makeServerContext(OpensslDefs::SERVER_TLS1_2);
        SSL* server = nullptr;
        // The callback stores the server's SSL into the local variable server.
        SSL_CTX_set_client_hello_cb(context->getContext(), &catchServer, &server);
        OpensslLocalSession session(context);
        session.setWatcher(watcher);
        session.handshake();
        ASSERT_NE(nullptr, server);

        // The server asks for a new handshake along with its next data; the
        // client reads both and answers with a ClientHello, after which its
        // writes wait for the server's reply.
        ASSERT_EQ(1, SSL_renegotiate(server));
        EXPECT_EQ(5u, session.writeFromServer(data, 5));
        // After the server's write, the client's answering ClientHello waits in the server's read
        // BIO.
        ASSERT_NE(0u, BIO_ctrl_pending(SSL_get_rbio(server))) << "no ClientHello on its way";
        if (c.loseTheClientHello)
            BIO_reset(SSL_get_rbio(server));

        watcher->writes.clear();
        if (!c.loseTheClientHello) {
            EXPECT_EQ(5u, session.writeFromClient(data, 5));
            // The client's part of the new handshake, then its data.
            EXPECT_EQ((std::vector<bool>{false, true}), turns());
            EXPECT_EQ(APPLICATION_DATA, recordTypes(watcher->stream(true)).back());
            EXPECT_EQ(5u, session.writeFromServer(data, 5));
            continue;
        }
        // The wait is bounded: after 8 rounds with no progress, the write fails instead of
        // blocking.
        expectRaise(TLS_PROTOCOL_ERROR, "Failed at SSL_write(). No progress in 8 rounds of waiting for the other side.",
                    [&] { session.writeFromClient(data, 5); });
        // A stalled write hands the watcher nothing.
        EXPECT_TRUE(watcher->writes.empty());
        EXPECT_EQ(0u, ERR_peek_error());
        // The client stays failed.
        expectRaise(TLS_PROTOCOL_ERROR, "SSL/TLS protocol error.", [&] { session.writeFromClient(data, 5); });
        expectRaise(ILLEGAL_STATE, nullptr, [&] { session.shutdownFromClient(); });
    }
}

} // namespace
