#include "orrin_openssl_local_session.h"

#include "orrin_openssl_util.h"
#include "orrin_primitive_mutex.h"
#include "orrin_scoped_lock.h"
#include "orrin_system.h"

#include <openssl/crypto.h>
#include <openssl/err.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <utility>

namespace orrin {

namespace {

// Received plaintext is read into this buffer, discarded and wiped.
struct ReadBuffer {
    static constexpr int SIZE = 1024;
    uint8_t bytes[SIZE];
    ~ReadBuffer() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

// SSL_write takes an int count.
constexpr uint32_t MAX_WRITE = 0x7FFFFFFF;

// Rounds of a write in a row in which the writer wrote nothing and the
// reader read nothing. A renegotiation that the writer waits for costs one
// such round; this many mean that neither side will move again.
constexpr uint32_t MAX_IDLE_ROUNDS = 8;

typedef void (TwoWayIoWatcher::*Notification)(const uint8_t*, uint32_t);

// The first exception a watcher raised inside the OpenSSL call now running
// on this thread. OpenSSL only learns that the write failed; the session
// raises the watcher's own exception once the call returns, so that the
// caller sees the real cause (a full disk, a stop request) rather than the
// failed call. The watcher runs synchronously on the thread that drives the
// session, so a thread's calls never mix with another's.
thread_local std::exception_ptr watcherFailure;

long watchTunnel(BIO* bio, int operation, const char* data, size_t length, int ret, size_t* processed,
                 Notification notify)
{
    if (operation != (BIO_CB_WRITE | BIO_CB_RETURN) || ret <= 0 || data == nullptr)
        return ret;
    TwoWayIoWatcher* watcher = reinterpret_cast<TwoWayIoWatcher*>(BIO_get_callback_arg(bio));
    if (watcher == nullptr)
        return ret;
    // The bytes the BIO took, which for a memory BIO are all that were given.
    size_t remaining = processed != nullptr ? *processed : length;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
    try {
        while (remaining > 0) {
            const uint32_t piece = static_cast<uint32_t>(std::min<size_t>(remaining, UINT32_MAX));
            (watcher->*notify)(bytes, piece);
            bytes += piece;
            remaining -= piece;
        }
    } catch (...) {
        if (!watcherFailure)
            watcherFailure = std::current_exception();
        return -1;
    }
    return ret;
}

OpensslLocalSession::Peer startingPeer()
{
    return OpensslLocalSession::Peer{OpensslLocalSession::PEER_IN_PROGRESS, nullptr, nullptr, OpensslError()};
}

} // namespace

OpensslLocalSession::OpensslLocalSession(OpensslServerContextPtr serverContext)
    : context(std::move(serverContext)), server(startingPeer()), client(startingPeer()), clientToServer(nullptr),
      serverToClient(nullptr), state(STATE_NEW)
{
    if (context.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    server.context = context->getContext();
    client.context = sharedClientContext();
}

namespace {

// The process's client context and the lock under which the first session
// makes it. The process's own reference goes at exit, before OpenSSL's own
// clean-up (registered earlier, so run later); sessions still alive keep
// theirs.
SSL_CTX* processClientContext = nullptr;
PrimitiveMutex clientContextLock;

void releaseClientContext()
{
    ScopedLock guard(clientContextLock);
    SSL_CTX_free(processClientContext);
    processClientContext = nullptr;
}

} // namespace

SSL_CTX* OpensslLocalSession::sharedClientContext()
{
    ScopedLock guard(clientContextLock);
    if (processClientContext == nullptr) {
        SSL_CTX* made = OpensslUtil::createClientContext(OpensslDefs::CLIENT_TLS);
        SSL_CTX_set_options(made, SSL_OP_ALL);
        SSL_CTX_set_verify(made, SSL_VERIFY_NONE, nullptr);
        // A client that never offers a session back has nothing to keep.
        SSL_CTX_set_session_cache_mode(made, SSL_SESS_CACHE_OFF);
        static const bool releasedAtExit = std::atexit(releaseClientContext) == 0;
        (void)releasedAtExit;
        processClientContext = made;
    }
    SSL_CTX_up_ref(processClientContext);
    return processClientContext;
}

OpensslLocalSession::~OpensslLocalSession()
{
    // The SSL objects own the BIOs; the server context outlives its SSL,
    // and the session's reference keeps the client context alive.
    SSL_free(server.ssl);
    SSL_free(client.ssl);
    SSL_CTX_free(client.context);
}

void OpensslLocalSession::setWatcher(const TwoWayIoWatcherPtr& value)
{
    watcher = value;
    bindWatcher();
}

void OpensslLocalSession::bindWatcher()
{
    if (clientToServer == nullptr)
        return;
    char* argument = reinterpret_cast<char*>(watcher.peek());
    BIO_set_callback_ex(clientToServer, argument != nullptr ? &watchTunnelFromClient : nullptr);
    BIO_set_callback_arg(clientToServer, argument);
    BIO_set_callback_ex(serverToClient, argument != nullptr ? &watchTunnelFromServer : nullptr);
    BIO_set_callback_arg(serverToClient, argument);
}

long OpensslLocalSession::watchTunnelFromClient(BIO* bio, int operation, const char* data, size_t length, int, long,
                                                int ret, size_t* processed)
{
    return watchTunnel(bio, operation, data, length, ret, processed, &TwoWayIoWatcher::onClientWrite);
}

long OpensslLocalSession::watchTunnelFromServer(BIO* bio, int operation, const char* data, size_t length, int, long,
                                                int ret, size_t* processed)
{
    return watchTunnel(bio, operation, data, length, ret, processed, &TwoWayIoWatcher::onServerWrite);
}

void OpensslLocalSession::initHandshake()
{
    // A handshake run again starts over with new SSL objects, which free the
    // old ones' BIOs.
    clientToServer = nullptr;
    serverToClient = nullptr;
    for (Peer* peer : {&server, &client}) {
        SSL_free(peer->ssl);
        peer->ssl = SSL_new(peer->context);
        if (peer->ssl == nullptr)
            ORRIN_RAISE_OPENSSL(ErrorCode::OUT_OF_MEMORY, OpensslError::take(), "SSL_new()");
        SSL_set_verify(peer->ssl, SSL_VERIFY_NONE, nullptr);
        if (peer == &server)
            SSL_set_accept_state(peer->ssl);
        else
            SSL_set_connect_state(peer->ssl);
    }
    BIO* forward = BIO_new(BIO_s_mem());
    if (forward == nullptr)
        ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, NO_MESSAGE);
    BIO* backward = BIO_new(BIO_s_mem());
    if (backward == nullptr) {
        BIO_free(forward);
        ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, NO_MESSAGE);
    }
    // One reference of each BIO for each SSL object.
    BIO_up_ref(forward);
    BIO_up_ref(backward);
    BIO_ctrl(forward, BIO_C_SET_NBIO, 1, nullptr);
    BIO_ctrl(backward, BIO_C_SET_NBIO, 1, nullptr);
    SSL_set_bio(server.ssl, forward, backward);
    SSL_set_bio(client.ssl, backward, forward);
    clientToServer = forward;
    serverToClient = backward;
    bindWatcher();
}

void OpensslLocalSession::failPeer(Peer& peer)
{
    peer.status = PEER_FAILED;
    // Taken in any case, so that the queue is empty for the next call.
    const OpensslError error = OpensslError::take();
    if (peer.error.isEmpty())
        peer.error = error;
}

void OpensslLocalSession::passWatcherFailure(Peer& peer)
{
    if (!watcherFailure)
        return;
    std::exception_ptr failure = watcherFailure;
    watcherFailure = nullptr;
    failPeer(peer);
    std::rethrow_exception(failure);
}

void OpensslLocalSession::raisePeerFailure(Peer& peer, const char* callText)
{
    failPeer(peer);
    ORRIN_RAISE_OPENSSL(ErrorCode::TLS_PROTOCOL_ERROR, peer.error, callText);
}

OpensslLocalSession::PEER_STATUS OpensslLocalSession::doHandshakeStep(Peer& peer)
{
    if (peer.status != PEER_IN_PROGRESS)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
    ERR_clear_error();
    const int result = SSL_do_handshake(peer.ssl);
    passWatcherFailure(peer);
    if (result == 1)
        peer.status = PEER_FINISHED;
    else if (result < 0 && SSL_get_error(peer.ssl, result) != SSL_ERROR_WANT_READ)
        failPeer(peer);
    return peer.status;
}

OpensslLocalSession::PEER_STATUS OpensslLocalSession::doShutdownStep(Peer& peer)
{
    if (peer.status != PEER_IN_PROGRESS)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
    ERR_clear_error();
    const int result = SSL_shutdown(peer.ssl);
    passWatcherFailure(peer);
    if (result == 1) {
        peer.status = PEER_FINISHED;
    } else if (result < 0) {
        const int error = SSL_get_error(peer.ssl, result);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
            failPeer(peer);
    }
    return peer.status;
}

void OpensslLocalSession::handshake()
{
    if (state == STATE_ESTABLISHED)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "SSL/TLS handshake already completed.");
    if (state == STATE_CLOSED)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "SSL/TLS session already closed.");
    initHandshake();
    Peer* mover = &client;
    Peer* partner = &server;
    // The side that failed first, whose error explains the failure.
    Peer* failed = nullptr;
    // Steps in a row after which nothing waits in either BIO and both sides
    // still expect more: at two, each side has had its turn with nothing to
    // read, and no further step can change that.
    uint32_t idleSteps = 0;
    while (mover->status == PEER_IN_PROGRESS) {
        const PEER_STATUS partnerStatus = partner->status;
        const PEER_STATUS result = doHandshakeStep(*mover);
        if (result == PEER_FINISHED && partnerStatus == PEER_FINISHED) {
            client.status = PEER_IN_PROGRESS;
            server.status = PEER_IN_PROGRESS;
            state = STATE_ESTABLISHED;
            return;
        }
        if (result == PEER_FAILED && failed == nullptr)
            failed = mover;
        // A failed side's partner gets one more step, to read its alert.
        if (partnerStatus == PEER_FAILED || (result == PEER_FAILED && partnerStatus != PEER_IN_PROGRESS))
            break;
        const bool idle = result == PEER_IN_PROGRESS && BIO_ctrl_pending(clientToServer) == 0 &&
            BIO_ctrl_pending(serverToClient) == 0;
        idleSteps = idle ? idleSteps + 1 : 0;
        if (idleSteps == 2) {
            failPeer(*mover);
            break;
        }
        std::swap(mover, partner);
    }
    ORRIN_RAISE_OPENSSL(ErrorCode::TLS_PROTOCOL_ERROR, failed != nullptr ? failed->error : OpensslError(),
                        "SSL_do_handshake()");
}

void OpensslLocalSession::requireEstablished() const
{
    if (state == STATE_NEW)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "SSL/TLS handshake incompleted.");
    if (state == STATE_CLOSED)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "SSL/TLS session already closed.");
}

uint32_t OpensslLocalSession::writeFromClient(const uint8_t* data, uint32_t length)
{
    requireEstablished();
    return write(client, server, data, length);
}

uint32_t OpensslLocalSession::writeFromServer(const uint8_t* data, uint32_t length)
{
    requireEstablished();
    return write(server, client, data, length);
}

void OpensslLocalSession::readAll(Peer& peer)
{
    if (peer.status == PEER_FAILED)
        ORRIN_RAISE(ErrorCode::TLS_PROTOCOL_ERROR, "SSL/TLS protocol error.");
    ReadBuffer buffer;
    for (;;) {
        ERR_clear_error();
        const int result = SSL_read(peer.ssl, buffer.bytes, ReadBuffer::SIZE);
        passWatcherFailure(peer);
        if (result > 0)
            continue;
        const int error = SSL_get_error(peer.ssl, result);
        if (result < 0 && error == SSL_ERROR_WANT_READ)
            return;
        if (result == 0 && error == SSL_ERROR_ZERO_RETURN) {
            peer.status = PEER_FINISHED;
            return;
        }
        raisePeerFailure(peer, "SSL_read()");
    }
}

uint64_t OpensslLocalSession::readSent(Peer& reader, uint64_t unread)
{
    ReadBuffer buffer;
    while (unread > 0) {
        ERR_clear_error();
        const int wanted = static_cast<int>(std::min<uint64_t>(unread, ReadBuffer::SIZE));
        const int result = SSL_read(reader.ssl, buffer.bytes, wanted);
        passWatcherFailure(reader);
        if (result > 0) {
            unread -= static_cast<uint64_t>(result);
            continue;
        }
        if (result < 0 && SSL_get_error(reader.ssl, result) == SSL_ERROR_WANT_READ)
            break;
        raisePeerFailure(reader, "SSL_read()");
    }
    return unread;
}

uint32_t OpensslLocalSession::write(Peer& writer, Peer& reader, const uint8_t* data, uint32_t length)
{
    if (data == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if (data == nullptr || length == 0)
        return 0;
    readAll(writer);
    uint32_t written = 0;
    uint64_t unread = 0;
    uint32_t idleRounds = 0;
    while (written < length) {
        ERR_clear_error();
        const int chunk = static_cast<int>(std::min(length - written, MAX_WRITE));
        const int result = SSL_write(writer.ssl, data + written, chunk);
        passWatcherFailure(writer);
        const bool waiting = result < 0 && SSL_get_error(writer.ssl, result) == SSL_ERROR_WANT_READ;
        if (result <= 0 && !waiting)
            raisePeerFailure(writer, "SSL_write()");
        const uint32_t sent = result > 0 ? static_cast<uint32_t>(result) : 0;
        written += sent;
        const uint64_t left = readSent(reader, unread + sent);
        // The writer waits for an answer (in a renegotiation): the reader
        // takes in what is pending for it, and so answers.
        if (waiting)
            readAll(reader);
        idleRounds = sent == 0 && left == unread ? idleRounds + 1 : 0;
        unread = left;
        if (idleRounds == MAX_IDLE_ROUNDS) {
            failPeer(writer);
            ORRIN_RAISEF(ErrorCode::TLS_PROTOCOL_ERROR,
                         "Failed at SSL_write(). No progress in %u rounds of waiting for the other side.",
                         MAX_IDLE_ROUNDS);
        }
    }
    return length;
}

void OpensslLocalSession::shutdownFromClient()
{
    shutdown(client, server);
}

void OpensslLocalSession::shutdownFromServer()
{
    shutdown(server, client);
}

void OpensslLocalSession::shutdown(Peer& closer, Peer& reader)
{
    if (state != STATE_ESTABLISHED)
        return;
    if (doShutdownStep(closer) == PEER_FAILED)
        ORRIN_RAISE_OPENSSL(ErrorCode::TLS_PROTOCOL_ERROR, closer.error, "SSL_shutdown()");
    state = STATE_CLOSED;
    readAll(reader);
}

} // namespace orrin
