#ifndef VEXAL_TCP_WRITER_H
#define VEXAL_TCP_WRITER_H

#include "orrin_ip_packets_rebuilder.h"
#include "orrin_istream.h"
#include "orrin_openssl_local_session.h"
#include "orrin_smart_ptr.h"
#include "orrin_two_way_io_watcher.h"

#include <cstdint>

namespace orrin {
typedef smart_ptr<IpPacketsRebuilder> IpPacketsRebuilderPtr;
}

namespace vexal {

// The TCP and TLS state of a unit's current session over the unit's frame
// builder: whether the three-way handshake has been written and whether a
// TLS session is up. The stateful TCP and the TLS operations go through it,
// so that a handshake is written when one is needed and only once per
// session; the stateless TCP operations bypass it and call the frame builder
// directly.
//
// TLS records are real: an in-process TLS client and server (the run's
// server context and credential of TlsCredential, a new session each time)
// talk to each other, and every byte either side writes becomes TCP data of
// that side through SslWriter.
//
// The flags are set only after the frames they describe were written: an
// error of the builder or of a payload leaves them as they were. Belongs to
// one unit and is used by one thread.
class TcpWriter {
public:
    enum FLAG : uint32_t {
        FLAG_CONNECTED = 1, // the TCP handshake has been written
        FLAG_TLS_ESTABLISHED = 2, // the TLS handshake of the current TLS session is done
    };

    // Turns what each TLS peer writes into TCP data of that peer's side.
    // Errors of the frame builder (a full disk, a stop request) fail the TLS
    // step that wrote the bytes and come out of the TLS operation unchanged.
    class SslWriter : public orrin::TwoWayIoWatcher {
    public:
        explicit SslWriter(const orrin::IpPacketsRebuilderPtr& rebuilder) : rebuilder(rebuilder) {}
        void onServerWrite(const uint8_t* data, uint32_t length) override;
        void onClientWrite(const uint8_t* data, uint32_t length) override;

    private:
        orrin::IpPacketsRebuilderPtr rebuilder;
    };

    // Flags 0. An empty frame builder raises orrin::ErrorCode::ARGUMENT_REQUIRED.
    explicit TcpWriter(const orrin::IpPacketsRebuilderPtr& rebuilder);
    virtual ~TcpWriter();

    // Writes the full handshake (SYN, SYN/ACK, ACK) unless one was written
    // already in this session, then marks the session connected.
    void tcpHandshake();
    // Writes the shutdown started by the client (fromClient) or the server
    // when the session is connected, then forgets the connection as
    // clearState does; otherwise nothing.
    void tcpShutdown(bool fromClient);
    // Streams the payload to its end as TCP data from side: with
    // autoHandshake, tcpHandshake first. The stream is read in chunks of at
    // most 4096 bytes into one pooled buffer and every chunk is one payload
    // call of the builder (cut into MSS-sized segments, each acknowledged).
    // Errors of the stream and of the builder pass unchanged; the chunks
    // before the error stay written.
    void tcpSend(orrin::IpPacketsRebuilder::INITIATOR side, const orrin::IstreamPtr& payload, bool autoHandshake);
    void tcpSendFromClient(const orrin::IstreamPtr& payload, bool autoHandshake);
    void tcpSendFromServer(const orrin::IstreamPtr& payload, bool autoHandshake);
    // The TLS session, created on first use: a new local session over the
    // run's server context (made with the credential at the first use of
    // the run) watched by an SslWriter, and its handshake at once. Raises what the credential, the context and the handshake
    // raise; a session whose handshake failed is not kept.
    orrin::OpensslLocalSessionPtr getSslSession();
    // With autoTcp, tcpHandshake first; then the TLS session (getSslSession),
    // whose handshake is done once it exists.
    void sslHandshake(bool autoTcp);
    // Streams the payload to its end through the TLS session from side:
    // with autoHandshake, sslHandshake(true) first; the session is created
    // (with its handshake) in any case. Chunks of at most 4096 bytes, each
    // one TLS write of that side, read by the other.
    void sslSend(orrin::IpPacketsRebuilder::INITIATOR side, const orrin::IstreamPtr& payload, bool autoHandshake);
    void sslSendFromClient(const orrin::IstreamPtr& payload, bool autoHandshake);
    void sslSendFromServer(const orrin::IstreamPtr& payload, bool autoHandshake);
    // When the TLS handshake is done: the closing alert of the client
    // (fromClient) or the server, read by the other side; then the TLS
    // session is released, so the next TLS operation starts a new one on
    // the same TCP connection. Otherwise nothing.
    void sslShutdown(bool fromClient);
    // Closes what is open at the end of a session: the TLS close from the
    // client when TLS is up, then the TCP shutdown from the client when
    // connected.
    void closeSession();
    // Forgets the connection: the flags are cleared and the TLS session on
    // it is dropped, so the next TLS operation starts a new one after the
    // TCP handshake it needs. Writes nothing: a connection that is gone
    // carries no close alert.
    void clearState();
    // The connection under the TLS session was closed behind this writer's
    // back (a stateless shutdown): the TLS session is dropped without a
    // close alert, the TCP flag stays as it is.
    void dropSslSession();

    uint32_t getFlags() const { return flags; }
    bool isConnected() const { return (flags & FLAG_CONNECTED) != 0; }
    bool isTlsEstablished() const { return (flags & FLAG_TLS_ESTABLISHED) != 0; }

private:
    orrin::IpPacketsRebuilderPtr rebuilder;
    orrin::OpensslLocalSessionPtr sslSession;
    uint32_t flags;
};

typedef orrin::smart_ptr<TcpWriter> TcpWriterPtr;

} // namespace vexal

#endif
