#include "vexal_unit_tcp_operations.h"

#include "orrin_random_util.h"
#include "orrin_string.h"

namespace vexal {

namespace {

// Client ports drawn for a unit that wrote none: 10000 to 60000 inclusive.
constexpr uint32_t CLIENT_PORT_BASE = 10000;
constexpr uint32_t CLIENT_PORT_SPAN = 50000;

} // namespace

void UnitTcpOperations::newSession(TcpOperationsHost& host)
{
    TcpWriterPtr writer = host.findTcpWriter();
    if (writer) {
        writer->closeSession();
        host.releaseTcpWriter();
    }
    renewClientPort(host);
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
    host.getTcpWriter()->tcpHandshake();
}

void UnitTcpOperations::handshakeStateless(TcpOperationsHost& host)
{
    host.getPacketsRebuilder()->writeTcpHandshake(orrin::IpPacketsRebuilder::HANDSHAKE_FULL);
}

void UnitTcpOperations::send(TcpOperationsHost& host, orrin::IpPacketsRebuilder::INITIATOR side, bool stateful,
                             const orrin::JsonValue& type, const orrin::JsonValue& value)
{
    const orrin::IstreamPtr payload = host.refUnitValues().openPayload(type.toString(), value);
    host.getTcpWriter()->tcpSend(side, payload, stateful);
}

void UnitTcpOperations::shutdown(TcpOperationsHost& host, orrin::IpPacketsRebuilder::INITIATOR who)
{
    TcpWriterPtr writer = host.findTcpWriter();
    if (!writer)
        return;
    shutdownStateless(host, who);
    writer->clearState();
}

void UnitTcpOperations::shutdownStateless(TcpOperationsHost& host, orrin::IpPacketsRebuilder::INITIATOR who)
{
    host.getPacketsRebuilder()->writeTcpShutdown(who);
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
    if (host.getWrittenClientPort() >= 0)
        return;
    const orrin::IpPacketsRebuilderPtr rebuilder = host.getPacketsRebuilder();
    const uint16_t port = drawClientPort();
    orrin::InetAddrPort client = rebuilder->getClient();
    client.setPort(port);
    rebuilder->setClient(client);
    orrin::String text;
    text.format("%u", static_cast<uint32_t>(port));
    host.refUnitValues().refVariables().put("VEXAL_CLIENT_PORT", text);
}

uint16_t UnitTcpOperations::drawClientPort()
{
    return static_cast<uint16_t>(CLIENT_PORT_BASE + orrin::RandomUtil::randomUint32(CLIENT_PORT_SPAN));
}

} // namespace vexal
