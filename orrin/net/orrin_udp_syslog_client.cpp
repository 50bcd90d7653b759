/*
 * Sends syslog lines as UDP datagrams to a named server whose address is resolved according to a
 * NAME_RESOLUTION mode. The constructor stores the port and, in RESOLVE_AT_CONSTRUCTION mode,
 * resolves at once; otherwise prepareAddress resolves before each send and keeps the first address
 * found unless the mode is RESOLVE_AT_EVERY_SEND. send silently drops a line when no address is
 * known. Datagrams go through a timeout-controlled pump over a dual-stack transaction.
 */
#include "orrin_udp_syslog_client.h"

#include "orrin_dual_stack_udp_transaction.h"
#include "orrin_inet_address.h"
#include "orrin_timeout_controlled_udp_pump.h"

#include <sys/socket.h>

namespace orrin {

UdpSyslogClient::UdpSyslogClient(const InetNamePort& server, bool broadcast, uint32_t timeoutMs,
                                 NAME_RESOLUTION resolution)
    : mode(resolution), decided(false), serverName(server.getName())
{
    serverAddr.setPort(server.getPort());
    if (mode == RESOLVE_AT_CONSTRUCTION) {
        serverAddr.setAddr(InetAddress::getHostAddr(serverName));
        decided = true;
    }
    pump = createPump(broadcast, timeoutMs);
}

UdpPumpPtr UdpSyslogClient::createPump(bool broadcast, uint32_t timeoutMs)
{
    DualStackUdpTransactionPtr transaction = DualStackUdpTransactionPtr::create();
    if (broadcast)
        transaction->setOptionOfInt(SOL_SOCKET, SO_BROADCAST, 1);
    return smart_ptr<TimeoutControlledUdpPump>::create(UdpPumpPtr(transaction), timeoutMs);
}

bool UdpSyslogClient::prepareAddress()
{
    if (decided)
        return !serverAddr.getAddr().isEmpty();
    BytesL addrs = InetAddress::findHostAddrs(serverName);
    if (addrs.size() == 0) {
        // A failed lookup in first-send mode is final: later sends return false without looking
        // the name up again.
        if (mode == RESOLVE_AT_FIRST_SEND)
            decided = true;
        return false;
    }
    serverAddr.setAddr(*addrs.begin());
    if (mode != RESOLVE_AT_EVERY_SEND)
        decided = true;
    return true;
}

void UdpSyslogClient::send(const cstring& line)
{
    if (!prepareAddress())
        return;
    pump->write(reinterpret_cast<const uint8_t*>(line.data), line.length, serverAddr);
}

} // namespace orrin
