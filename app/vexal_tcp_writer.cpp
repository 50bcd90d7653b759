/*
 * Keeps the TCP and TLS state of one session over a frame builder. The flags and the cached TLS
 * session decide whether a send first writes a handshake and whether a shutdown writes anything.
 * clearState and dropSslSession forget that state without writing any frames. Plain TCP data goes
 * straight to the builder in chunks. TLS data goes through the local session instead, and
 * SslWriter hands that session's output back to the builder as TCP payload of the side that wrote
 * it.
 */
#include "vexal_tcp_writer.h"

#include "vexal_tls_credential.h"

#include "orrin_large_fixed_buffer_pool.h"
#include "orrin_system.h"

namespace vexal {

TcpWriter::TcpWriter(const orrin::IpPacketsRebuilderPtr& rebuilder) : rebuilder(rebuilder), flags(0)
{
    // No method checks rebuilder again, so this check is what lets every call dereference it.
    if (!rebuilder)
        ORRIN_RAISE(orrin::ErrorCode::ARGUMENT_REQUIRED, orrin::NO_MESSAGE);
}

TcpWriter::~TcpWriter() {}

void TcpWriter::tcpHandshake()
{
    // Sends with autoHandshake call this every time, and the flag keeps it to one handshake per
    // session.
    if ((flags & FLAG_CONNECTED) != 0)
        return;
    rebuilder->writeTcpHandshake();
    flags |= FLAG_CONNECTED;
}

void TcpWriter::tcpShutdown(bool fromClient)
{
    if ((flags & FLAG_CONNECTED) == 0)
        return;
    rebuilder->writeTcpShutdown(fromClient ? orrin::IpPacketsRebuilder::CLIENT : orrin::IpPacketsRebuilder::SERVER);
    // This also drops the TLS session without a close alert, which is why closeSession writes that
    // alert first.
    clearState();
}

void TcpWriter::clearState()
{
    flags = 0;
    sslSession.release();
}

void TcpWriter::dropSslSession()
{
    // Only the TLS bit goes, so flags 3 become 1 and the next TLS operation handshakes again over
    // the same connection.
    flags &= ~FLAG_TLS_ESTABLISHED;
    sslSession.release();
}

namespace {

// Reads the payload to its end through one pooled buffer and hands each
// chunk read to write, so that segment and record boundaries follow the
// reads and no payload is ever held whole.
template <typename WriteChunk> void streamChunks(const orrin::IstreamPtr& payload, WriteChunk write)
{
    orrin::LargeFixedBufferPool::ScopedBuffer chunk;
    orrin::Istream& stream = *payload;
    while (!stream.isEnd()) {
        const uint32_t got = stream.read(chunk.data, chunk.size);
        // A read of zero bytes before the end stops the loop instead of spinning on a stalled
        // stream.
        if (got == 0)
            break;
        write(chunk.data, got);
    }
}

} // namespace

void TcpWriter::tcpSend(orrin::IpPacketsRebuilder::INITIATOR side, const orrin::IstreamPtr& payload,
                        bool autoHandshake)
{
    if (autoHandshake)
        tcpHandshake();
    streamChunks(payload, [&](const uint8_t* data, uint32_t length) { rebuilder->writeTcpPayload(side, data, length); });
}

void TcpWriter::tcpSendFromClient(const orrin::IstreamPtr& payload, bool autoHandshake)
{
    tcpSend(orrin::IpPacketsRebuilder::CLIENT, payload, autoHandshake);
}

void TcpWriter::tcpSendFromServer(const orrin::IstreamPtr& payload, bool autoHandshake)
{
    tcpSend(orrin::IpPacketsRebuilder::SERVER, payload, autoHandshake);
}

orrin::OpensslLocalSessionPtr TcpWriter::getSslSession()
{
    if (sslSession)
        return sslSession;
    orrin::OpensslLocalSessionPtr session(new orrin::OpensslLocalSession(TlsCredential::serverContext()));
    // The watcher is set before the handshake because the handshake's own records reach the frames
    // only through it.
    session->setWatcher(orrin::TwoWayIoWatcherPtr(new SslWriter(rebuilder)));
    session->handshake();
    sslSession = session;
    flags |= FLAG_TLS_ESTABLISHED;
    return sslSession;
}

void TcpWriter::sslHandshake(bool autoTcp)
{
    if (autoTcp)
        tcpHandshake();
    getSslSession();
}

void TcpWriter::sslSend(orrin::IpPacketsRebuilder::INITIATOR side, const orrin::IstreamPtr& payload,
                        bool autoHandshake)
{
    if (autoHandshake)
        sslHandshake(true);
    // This runs even without autoHandshake, so a send never proceeds without a session; after
    // sslHandshake it returns the cached one.
    orrin::OpensslLocalSessionPtr session = getSslSession();
    const bool fromClient = side == orrin::IpPacketsRebuilder::CLIENT;
    streamChunks(payload, [&](const uint8_t* data, uint32_t length) {
        if (fromClient)
            session->writeFromClient(data, length);
        else
            session->writeFromServer(data, length);
    });
}

void TcpWriter::sslSendFromClient(const orrin::IstreamPtr& payload, bool autoHandshake)
{
    sslSend(orrin::IpPacketsRebuilder::CLIENT, payload, autoHandshake);
}

void TcpWriter::sslSendFromServer(const orrin::IstreamPtr& payload, bool autoHandshake)
{
    sslSend(orrin::IpPacketsRebuilder::SERVER, payload, autoHandshake);
}

void TcpWriter::sslShutdown(bool fromClient)
{
    if (!isTlsEstablished())
        return;
    if (fromClient)
        sslSession->shutdownFromClient();
    else
        sslSession->shutdownFromServer();
    dropSslSession();
}

void TcpWriter::closeSession()
{
    // TLS comes first because tcpShutdown clears the state and would drop the session before its
    // alert could be written.
    sslShutdown(true);
    tcpShutdown(true);
}

void TcpWriter::SslWriter::onServerWrite(const uint8_t* data, uint32_t length)
{
    rebuilder->writeTcpPayload(orrin::IpPacketsRebuilder::SERVER, data, length);
}

void TcpWriter::SslWriter::onClientWrite(const uint8_t* data, uint32_t length)
{
    rebuilder->writeTcpPayload(orrin::IpPacketsRebuilder::CLIENT, data, length);
}

} // namespace vexal
