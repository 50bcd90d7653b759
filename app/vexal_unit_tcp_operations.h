#ifndef VEXAL_UNIT_TCP_OPERATIONS_H
#define VEXAL_UNIT_TCP_OPERATIONS_H

#include "vexal_tcp_operations_host.h"

#include "orrin_bytes.h"
#include "orrin_json_value.h"

#include <cstdint>

namespace vexal {

// The TCP and TLS operations of a unit's sequence and the close of its
// sessions.
// The operation table of UnitProcessor checks the argument counts and
// calls one of these per operation.
//
// The stateless handshakes and shutdowns write through the frame builder
// alone and never look at the unit's TCP state; a stateless shutdown only
// ends the TLS session the closed connection carried. Errors of the builder,
// the payload and the endpoints pass unchanged; frames written before an
// error stay written.
class UnitTcpOperations {
public:
    // Closes the current session: the TCP writer, if any, closes it (a
    // client shutdown when connected) and is dropped; then, when the unit
    // wrote no client port, the client moves to a new port (renewClientPort).
    // Runs for "session.new" and after each round of "for.session" and
    // "loop.session".
    static void newSession(TcpOperationsHost& host);
    // Closes the last session at the end of the unit as newSession does,
    // but keeps the client port: no session of the unit follows, and a port
    // drawn for none would be lost to the sessions of the run. The frame
    // builder is still created when there is none, so that every unit needs
    // endpoints that resolve, whether or not it wrote frames.
    static void endUnit(TcpOperationsHost& host);

    // SYN only, or SYN and SYN/ACK, through the frame builder.
    static void synStateless(TcpOperationsHost& host);
    static void synSynackStateless(TcpOperationsHost& host);
    // The TCP writer's handshake: written once per session.
    static void handshake(TcpOperationsHost& host);
    // A full handshake through the frame builder, whatever the state.
    static void handshakeStateless(TcpOperationsHost& host);

    // Opens the payload (type must be a JSON string, the JSON accessor's
    // error otherwise; see UnitValues::openPayload) and streams it as TCP
    // data from side through the unit's TCP writer (created when needed),
    // with autoHandshake = stateful: the stateful forms write a handshake
    // first when the session has none, the stateless forms never do.
    static void send(TcpOperationsHost& host, orrin::IpPacketsRebuilder::INITIATOR side, bool stateful,
                     const orrin::JsonValue& type, const orrin::JsonValue& value);

    // Only when the unit has a TCP writer: the shutdown started by who,
    // written whatever the writer's state, with the port renewal of
    // shutdownStateless, then the writer forgets the connection and the
    // TLS session on it (TcpWriter::clearState).
    static void shutdown(TcpOperationsHost& host, orrin::IpPacketsRebuilder::INITIATOR who);
    // The shutdown started by who through the frame builder; the unit's TCP
    // writer, if any, drops the TLS session of the closed connection
    // (TcpWriter::dropSslSession) and keeps its TCP flag. Then, when the
    // unit wrote no client port, the client moves to a new port.
    static void shutdownStateless(TcpOperationsHost& host, orrin::IpPacketsRebuilder::INITIATOR who);
    // Only when the unit has a TCP writer: it forgets the connection and
    // the TLS session on it (TcpWriter::clearState).
    static void clearState(TcpOperationsHost& host);

    // The TCP writer's TLS handshake, with the TCP handshake first when the
    // session has none.
    static void sslHandshake(TcpOperationsHost& host);
    // Opens the payload as send does and streams it through the TCP
    // writer's TLS session from side, with both handshakes first when
    // needed.
    static void sslSend(TcpOperationsHost& host, orrin::IpPacketsRebuilder::INITIATOR side,
                        const orrin::JsonValue& type, const orrin::JsonValue& value);
    // Only when the unit has a TCP writer: its TLS close started by who.
    static void sslShutdown(TcpOperationsHost& host, orrin::IpPacketsRebuilder::INITIATOR who);

    // When the unit wrote no client port: a port from drawClientPort
    // becomes the frame builder's client port and VEXAL_CLIENT_PORT. A
    // frame builder that does not exist yet is created instead, with the
    // written port or a new one of its own. A written port is never changed.
    static void renewClientPort(TcpOperationsHost& host);
    // A client port for a session of a unit that wrote none: 10000 to 60000
    // inclusive, one that no earlier session of the client address used in
    // this run while such ports remain (ClientPortRegistry::shared).
    static uint16_t drawClientPort(const orrin::Bytes& clientAddress);

private:
    // Closes the TCP writer's session, if there is a writer, and drops it.
    static void closeSession(TcpOperationsHost& host);
};

} // namespace vexal

#endif
