// The UDP operations and the dispatch of the TCP and TLS operations.
#include "vexal_unit_processor.h"

#include "vexal_unit_tcp_operations.h"

#include "orrin_crt.h"
#include "orrin_ip_packets_rebuilder.h"
#include "orrin_system.h"

namespace vexal {

namespace {

// Raises ILLEGAL_STATE with the operation's name. Being noreturn, it lets the argument checks
// below need no return after the call.
[[noreturn]] void raiseInvalidArgs(UnitProcessor::OPERATION op)
{
    ORRIN_RAISEF(orrin::ErrorCode::ILLEGAL_STATE, "Invalid args for '%s' operation.", UnitProcessor::toOperationName(op));
}

} // namespace

// Writes one UDP datagram. args[0] names the payload type and args[1] holds its value, the same
// pair the TCP sends take.
void UnitProcessor::udpOperation(OPERATION op, uint32_t argc, const orrin::JsonValue** args)
{
    if (argc != 2)
        raiseInvalidArgs(op);
    orrin::IpPacketsRebuilderPtr builder = getPacketsRebuilder();
    // The type name is read with toString as written, with no variable expansion. The value
    // follows openPayload's own expansion rules for that type.
    orrin::IstreamPtr payload = openPayload(args[0]->toString(), *args[1]);
    // The whole payload is read into memory before the size check, so a file or exec payload is
    // read to its end even when only part of it fits.
    const orrin::Bytes datagram = payload->readAll();
    const uint32_t room = builder->getUdpPayloadRoom();
    // This check only reports; the datagram is still handed whole to writeUdpPacket. Example: with
    // a room of 1000 and a 1200-byte payload, the first such send in the unit prints the warning,
    // and later oversize sends in the same unit stay silent.
    if (datagram.length() > room && !udpCutReported) {
        // Once per unit: a loop would otherwise repeat it for every round.
        udpCutReported = true;
        orrin::crt::fdprintf(2, "WARNING: %s: a payload of %u bytes was cut to the %u bytes of one datagram.\n",
                             toOperationName(op), datagram.length(), room);
    }
    // OP_UDP_SEND writes from the client side; every other operation routed here writes from the
    // server side.
    builder->writeUdpPacket(op == OP_UDP_SEND ? orrin::IpPacketsRebuilder::CLIENT : orrin::IpPacketsRebuilder::SERVER,
                            datagram);
}

void UnitProcessor::tcpOperation(OPERATION op, uint32_t argc, const orrin::JsonValue** args)
{
    // These six take a payload type and value; every other operation routed here takes no
    // arguments. A wrong count raises before any frame is written.
    const bool payloadOperation = op == OP_TCP_SEND || op == OP_TCP_SEND_STATELESS || op == OP_TCP_RECV ||
                                  op == OP_TCP_RECV_STATELESS || op == OP_SSL_SEND || op == OP_SSL_RECV;
    if (argc != (payloadOperation ? 2u : 0u))
        raiseInvalidArgs(op);
    switch (op) {
    case OP_TCP_SYN_STATELESS:
        UnitTcpOperations::synStateless(*this);
        break;
    case OP_TCP_SYN_SYNACK_STATELESS:
        UnitTcpOperations::synSynackStateless(*this);
        break;
    case OP_TCP_HANDSHAKE:
        UnitTcpOperations::handshake(*this);
        break;
    case OP_TCP_HANDSHAKE_STATELESS:
        UnitTcpOperations::handshakeStateless(*this);
        break;
    case OP_TCP_SEND:
    case OP_TCP_SEND_STATELESS:
        // The stateful flag is true only for OP_TCP_SEND, so only that form may write a handshake
        // first.
        UnitTcpOperations::send(*this, orrin::IpPacketsRebuilder::CLIENT, op == OP_TCP_SEND, *args[0], *args[1]);
        break;
    case OP_TCP_RECV:
    case OP_TCP_RECV_STATELESS:
        // The receive forms reuse send with the server as the side that writes the data.
        UnitTcpOperations::send(*this, orrin::IpPacketsRebuilder::SERVER, op == OP_TCP_RECV, *args[0], *args[1]);
        break;
    case OP_TCP_SHUTDOWN:
        UnitTcpOperations::shutdown(*this, orrin::IpPacketsRebuilder::CLIENT);
        break;
    case OP_TCP_SHUTDOWN_STATELESS:
        UnitTcpOperations::shutdownStateless(*this, orrin::IpPacketsRebuilder::CLIENT);
        break;
    case OP_TCP_SHUTDOWN_BY_PEER:
        // The by-peer forms are the same shutdowns started from the server side.
        UnitTcpOperations::shutdown(*this, orrin::IpPacketsRebuilder::SERVER);
        break;
    case OP_TCP_SHUTDOWN_BY_PEER_STATELESS:
        UnitTcpOperations::shutdownStateless(*this, orrin::IpPacketsRebuilder::SERVER);
        break;
    case OP_TCP_CLEAR_STATE:
        UnitTcpOperations::clearState(*this);
        break;
    // Reached by OP_SSL_SEND and OP_SSL_RECV once they pass the two-argument check. Also reached
    // by any other operation routed here with no arguments.
    default:
        // The in-process TLS client and server are not part of this build:
        // the unit ends here rather than writing a conversation without
        // its TLS records.
        ORRIN_RAISE(orrin::ErrorCode::UNSUPPORTED, "TLS operations are not available yet.");
    }
}

} // namespace vexal
