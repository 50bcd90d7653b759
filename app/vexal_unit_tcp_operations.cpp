/*
 * Carries out a unit's TCP operations through a TcpOperationsHost, which hands out the frame
 * builder and the TCP writer. The get calls create these when missing, the find calls only look,
 * and releaseTcpWriter drops the writer. Stateless operations write through the builder directly.
 * Stateful ones go through the writer, which keeps the connection state from call to call. Ending
 * a session closes and drops the writer; then, unless the unit wrote its own client port, the
 * client moves to a port from the shared ClientPortRegistry, published as VEXAL_CLIENT_PORT.
 */
#include "vexal_unit_tcp_operations.h"

#include "vexal_client_port_registry.h"

#include "orrin_string.h"

namespace vexal {

void UnitTcpOperations::newSession(TcpOperationsHost& host)
{
    // The close comes first, so whatever it writes is written before the client port changes.
    closeSession(host);
    renewClientPort(host);
}

void UnitTcpOperations::endUnit(TcpOperationsHost& host)
{
    closeSession(host);
    // getPacketsRebuilder is called only to create a missing builder; its result is unused, and an
    // existing builder is left alone.
    if (!host.findPacketsRebuilder())
        host.getPacketsRebuilder();
}

void UnitTcpOperations::closeSession(TcpOperationsHost& host)
{
    TcpWriterPtr writer = host.findTcpWriter();
    if (writer) {
        // The close is written while the writer still exists. Releasing the writer afterwards
        // means the next stateful operation starts with a new writer and no connection state.
        writer->closeSession();
        host.releaseTcpWriter();
    }
}

void UnitTcpOperations::synStateless(TcpOperationsHost& host)
{
    host.getPacketsRebuilder()->writeTcpHandshake(orrin::IpPacketsRebuilder::HANDSHAKE_SYN);
}

void UnitTcpOperations::synSynackStateless(TcpOperationsHost& host)
{
    host.getPacketsRebuilder()->writeTcpHandshake(orrin::IpPacketsRebuilder::HANDSHAKE_SYN_SYNACK);
}

void UnitTcpOperations::handshake(TcpOperationsHost& host)
{
    // getTcpWriter creates the writer when the unit has none yet.
    host.getTcpWriter()->tcpHandshake();
}

void UnitTcpOperations::handshakeStateless(TcpOperationsHost& host)
{
    host.getPacketsRebuilder()->writeTcpHandshake(orrin::IpPacketsRebuilder::HANDSHAKE_FULL);
}

void UnitTcpOperations::send(TcpOperationsHost& host, orrin::IpPacketsRebuilder::INITIATOR side, bool stateful,
                             const orrin::JsonValue& type, const orrin::JsonValue& value)
{
    // The payload is opened before the writer is fetched. A bad type or value therefore raises
    // before any writer is created.
    const orrin::IstreamPtr payload = host.refUnitValues().openPayload(type.toString(), value);
    host.getTcpWriter()->tcpSend(side, payload, stateful);
}

void UnitTcpOperations::shutdown(TcpOperationsHost& host, orrin::IpPacketsRebuilder::INITIATOR who)
{
    TcpWriterPtr writer = host.findTcpWriter();
    // With no writer, nothing is written and the client port is not renewed either, unlike
    // shutdownStateless.
    if (!writer)
        return;
    // The frames and the port renewal come first, while the writer still holds the connection.
    // clearState then runs on that same writer, which shutdownStateless does not release.
    shutdownStateless(host, who);
    writer->clearState();
}

void UnitTcpOperations::shutdownStateless(TcpOperationsHost& host, orrin::IpPacketsRebuilder::INITIATOR who)
{
    host.getPacketsRebuilder()->writeTcpShutdown(who);
    // The port renewal below runs whether or not a writer exists.
    if (TcpWriterPtr writer = host.findTcpWriter())
        writer->dropSslSession();
    renewClientPort(host);
}

void UnitTcpOperations::clearState(TcpOperationsHost& host)
{
    TcpWriterPtr writer = host.findTcpWriter();
    if (writer)
        writer->clearState();
}

void UnitTcpOperations::sslHandshake(TcpOperationsHost& host)
{
    host.getTcpWriter()->sslHandshake(true);
}

void UnitTcpOperations::sslSend(TcpOperationsHost& host, orrin::IpPacketsRebuilder::INITIATOR side,
                                const orrin::JsonValue& type, const orrin::JsonValue& value)
{
    const orrin::IstreamPtr payload = host.refUnitValues().openPayload(type.toString(), value);
    host.getTcpWriter()->sslSend(side, payload, true);
}

void UnitTcpOperations::sslShutdown(TcpOperationsHost& host, orrin::IpPacketsRebuilder::INITIATOR who)
{
    TcpWriterPtr writer = host.findTcpWriter();
    if (writer)
        writer->sslShutdown(who == orrin::IpPacketsRebuilder::CLIENT);
}

void UnitTcpOperations::renewClientPort(TcpOperationsHost& host)
{
    // A value of 0 or more is a port the unit wrote, and it is never replaced. Only a negative
    // value leads to a draw.
    if (host.getWrittenClientPort() >= 0)
        return;
    // A frame builder made now takes the written port or draws a new one
    // itself: nothing to renew.
    const orrin::IpPacketsRebuilderPtr rebuilder = host.findPacketsRebuilder();
    if (!rebuilder) {
        host.getPacketsRebuilder();
        return;
    }
    // Only the port of the client endpoint changes; its address is kept and is what the draw is
    // keyed on.
    orrin::InetAddrPort client = rebuilder->getClient();
    const uint16_t port = drawClientPort(client.getAddr());
    client.setPort(port);
    rebuilder->setClient(client);
    orrin::String text;
    // The port is published as decimal text, e.g. 10000 becomes "10000". Later expansions in the
    // same unit therefore see the new port.
    text.format("%u", static_cast<uint32_t>(port));
    host.refUnitValues().refVariables().put("VEXAL_CLIENT_PORT", text);
}

uint16_t UnitTcpOperations::drawClientPort(const orrin::Bytes& clientAddress)
{
    // One registry serves every unit, so ports are tracked across the sessions of the whole run.
    return ClientPortRegistry::shared().draw(clientAddress);
}

} // namespace vexal
