/*
 * Orders UDP destinations by address, then port, then broadcast flag with non-broadcast first, and
 * appends ";broadcast" to the inherited text when the flag is set.
 */
#include "orrin_udp_dest_addr_port.h"

namespace orrin {

int UdpDestAddrPort::compare(const UdpDestAddrPort& other) const
{
    int c = getAddr().compare(other.getAddr());
    if (c != 0)
        return c;
    if (getPort() != other.getPort())
        return getPort() < other.getPort() ? -1 : 1;
    if (broadcast != other.broadcast)
        return broadcast ? 1 : -1;
    return 0;
}

String UdpDestAddrPort::toString(uint32_t flags) const
{
    String text = InetAddrPort::toString(flags);
    if (broadcast)
        text.append(";broadcast");
    return text;
}

} // namespace orrin
