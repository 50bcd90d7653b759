#ifndef VEXAL_TCP_WRITER_H
#define VEXAL_TCP_WRITER_H

#include "orrin_ip_packets_rebuilder.h"
#include "orrin_istream.h"
#include "orrin_smart_ptr.h"

#include <cstdint>

namespace orrin {
typedef smart_ptr<IpPacketsRebuilder> IpPacketsRebuilderPtr;
}

namespace vexal {

// The TCP state of a unit's current session over the unit's frame builder:
// whether the three-way handshake has been written. The stateful TCP
// operations go through it, so that a handshake is written when one is
// needed and only once per session; the stateless ones bypass it and call
// the frame builder directly.
//
// The flags are set only after the frames they describe were written: an
// error of the builder or of a payload leaves them as they were. Belongs to
// one unit and is used by one thread.
class TcpWriter {
public:
    enum FLAG : uint32_t {
        FLAG_CONNECTED = 1, // the TCP handshake has been written
    };

    // Flags 0. An empty frame builder raises orrin::ErrorCode::ARGUMENT_REQUIRED.
    explicit TcpWriter(const orrin::IpPacketsRebuilderPtr& rebuilder);
    virtual ~TcpWriter();

    // Writes the full handshake (SYN, SYN/ACK, ACK) unless one was written
    // already in this session, then marks the session connected.
    void tcpHandshake();
    // Writes the shutdown started by the client (fromClient) or the server
    // when the session is connected, then clears all flags; otherwise
    // nothing.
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
    // Closes what is open at the end of a session: the TCP shutdown from the
    // client when connected.
    void closeSession();
    // Forgets the flags; writes nothing.
    void clearState() { flags = 0; }

    uint32_t getFlags() const { return flags; }
    bool isConnected() const { return (flags & FLAG_CONNECTED) != 0; }

private:
    orrin::IpPacketsRebuilderPtr rebuilder;
    uint32_t flags;
};

typedef orrin::smart_ptr<TcpWriter> TcpWriterPtr;

} // namespace vexal

#endif
