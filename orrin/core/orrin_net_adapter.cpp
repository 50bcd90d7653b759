/*
 * Lists the host's network interfaces from getifaddrs as NetAdapter values, one per interface name
 * in the order names first appear, each carrying its IPv4 and IPv6 addresses with their masks.
 */
#include "orrin_net_adapter.h"

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace orrin {

namespace {

// Frees the system's interface list however the walk ends.
struct IfAddrsGuard {
    // Starts null, so nothing is freed unless getifaddrs supplied a list.
    struct ifaddrs* list;
    ~IfAddrsGuard()
    {
        if (list != nullptr)
            freeifaddrs(list);
    }
};

// Builds an address entry from length raw bytes of address and mask, kept in the network byte
// order the sockaddr holds them in.
InetIfAddr makeIfAddr(const uint8_t* addr, const uint8_t* mask, uint32_t length)
{
    InetIfAddr ifAddr;
    ifAddr.setAddr(Bytes(addr, length));
    ifAddr.setMask(Bytes(mask, length));
    return ifAddr;
}

} // namespace

Vector<NetAdapter> NetAdapter::getAdapters()
{
    Vector<NetAdapter> adapters;
    IfAddrsGuard guard{nullptr};
    // A failing getifaddrs gives an empty list rather than raising.
    if (getifaddrs(&guard.list) != 0)
        return adapters;
    for (struct ifaddrs* entry = guard.list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr)
            continue;
        size_t index = 0;
        // getifaddrs yields one entry per address, so a name repeats; this linear search finds the
        // adapter made for the name's first entry.
        while (index < adapters.size() && !adapters[index].getName().equals(entry->ifa_name))
            ++index;
        if (index == adapters.size()) {
            // The adapter is made before the address checks, so an interface with no usable
            // address still appears with an empty address list; the same text serves as all three
            // names.
            NetAdapter adapter;
            String name(entry->ifa_name);
            adapter.setName(name);
            adapter.setSecondName(name);
            adapter.setThirdName(name);
            adapters.push_back(adapter);
        }
        const struct sockaddr* addr = entry->ifa_addr;
        const struct sockaddr* mask = entry->ifa_netmask;
        // Entries without an address or mask, or whose two families differ, add nothing; families
        // other than AF_INET and AF_INET6, such as link-layer entries, are passed over below.
        if (addr == nullptr || mask == nullptr || addr->sa_family != mask->sa_family)
            continue;
        if (addr->sa_family == AF_INET) {
            adapters[index].getIfAddrs().push_back(
                makeIfAddr(reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in*>(addr)->sin_addr),
                           reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in*>(mask)->sin_addr), 4));
        } else if (addr->sa_family == AF_INET6) {
            adapters[index].getIfAddrs().push_back(makeIfAddr(
                reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr),
                reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in6*>(mask)->sin6_addr), 16));
        }
    }
    return adapters;
}

} // namespace orrin
