/*
 * Resolves a host name into socket address records, first by parsing it as a numeric address and
 * otherwise by walking the configured resolver order. Each order entry can name files, DNS and NBT
 * sub-resolvers. All of an entry's sub-resolvers are started in one step and tracked in the
 * fixed-size active array. Each one appends into the shared records array, and only the newly
 * added span is forwarded to the caller's results. start begins a lookup, and registerEvents,
 * getTimeout and process then drive it. When the active set empties with no records, the lookup
 * moves to the next order entry. reset tears all of this down and runs from both start and the
 * destructor.
 */
#include "orrin_inet_sys_async_name_resolver.h"

#include "orrin_inet_address.h"
#include "orrin_socket_addr_info_util.h"
#include "orrin_system.h"

#include <new>

namespace orrin {

InetSysAsyncNameResolver::InetSysAsyncNameResolver()
    : order(InetSysResolverOrder::getResolverOrder()), position(0), family(0), socktype(0), protocol(0), port(0),
      activeCount(0), hosts(nullptr), nbt(nullptr), dns(nullptr)
{
}

InetSysAsyncNameResolver::~InetSysAsyncNameResolver()
{
    reset();
}

// Builds each kind at most once in its own member storage and returns the same instance on later
// calls; an unknown kind yields nullptr.
InetAsyncNameResolver* InetSysAsyncNameResolver::construct(int32_t kind)
{
    switch (kind) {
    case InetSysResolverOrder::FILES:
        if (hosts == nullptr)
            hosts = new (hostsStorage) InetSharedSysHostsAsyncNameResolver();
        return hosts;
    case InetSysResolverOrder::NBT:
        if (nbt == nullptr)
            nbt = new (nbtStorage) InetSharedSysNbtAsyncNameResolver();
        return nbt;
    case InetSysResolverOrder::DNS:
        if (dns == nullptr)
            dns = new (dnsStorage) InetSharedSysDnsAsyncNameResolver();
        return dns;
    default:
        return nullptr;
    }
}

// Runs the destructor explicitly because the object was built with placement new, then clears the
// pointer so construct can rebuild it; null or unknown pointers are ignored.
void InetSysAsyncNameResolver::destroy(InetAsyncNameResolver* resolver)
{
    if (resolver != nullptr && resolver == hosts) {
        hosts->~InetSharedSysHostsAsyncNameResolver();
        hosts = nullptr;
    } else if (resolver != nullptr && resolver == nbt) {
        nbt->~InetSharedSysNbtAsyncNameResolver();
        nbt = nullptr;
    } else if (resolver != nullptr && resolver == dns) {
        dns->~InetSharedSysDnsAsyncNameResolver();
        dns = nullptr;
    }
}

// Destroys the resolver and shifts later entries down to keep their order; with activeCount 3 and
// index 0, entries 1 and 2 move to 0 and 1 and the count becomes 2.
void InetSysAsyncNameResolver::removeActive(uint32_t index)
{
    destroy(active[index]);
    for (uint32_t i = index + 1; i < activeCount; ++i)
        active[i - 1] = active[i];
    --activeCount;
}

// Copies records from index from onward, so each step hands the caller only what that step added.
void InetSysAsyncNameResolver::forward(SocketAddrInfoArray* results, uint32_t from) const
{
    if (results != nullptr)
        results->appendFrom(records, from);
}

void InetSysAsyncNameResolver::reset()
{
    // Removing from the end avoids shifting; the destroy calls that follow catch any instance that
    // was built but never made active.
    while (activeCount > 0)
        removeActive(activeCount - 1);
    destroy(hosts);
    destroy(nbt);
    destroy(dns);
    lookupName = String();
    requestedName = String();
    position = 0;
    records.clear();
}

bool InetSysAsyncNameResolver::start(SocketAddrInfoArray* results, uint64_t nowMs, const String& name,
                                     uint16_t requestPort, uint32_t flags, int requestFamily, int requestSocktype)
{
    reset();
    family = requestFamily;
    socktype = requestSocktype;
    protocol = 0;
    port = requestPort;
    requestedName = name;
    lookupName = name;
    // Only the name given to sub-resolvers loses a trailing dot, e.g. "host." becomes "host";
    // requestedName keeps the original.
    if (name.length() > 0 && name.c_str()[name.length() - 1] == '.')
        lookupName = String(name.c_str(), name.length() - 1);

    // A numeric address finishes the lookup at once with a single record and never touches the
    // resolver order.
    const Bytes addr =
        InetAddress::parseNumericNameCalmly(cbytes(reinterpret_cast<const uint8_t*>(name.c_str()), name.length()));
    if (!addr.isEmpty()) {
        SocketAddrInfo record;
        if (SocketAddrInfoUtil::makeAddrInfo(&record, family, socktype, protocol, port,
                                             cbytes(addr.data(), addr.length()))) {
            records.append(record);
            forward(results, 0);
            return true;
        }
    }
    // With NUMERIC_ONLY a non-numeric name ends as done with no records.
    if ((flags & NUMERIC_ONLY) != 0)
        return true;
    return walkOrder(results, nowMs);
}

// Returns true when the lookup is over and false while sub-resolvers of the current entry are
// still pending.
bool InetSysAsyncNameResolver::walkOrder(SocketAddrInfoArray* results, uint64_t nowMs)
{
    for (;;) {
        while (activeCount > 0)
            removeActive(activeCount - 1);
        // Running out of entries ends the lookup even when no record was found.
        if (position >= order.count)
            return true;
        const int32_t entry = order.entries[position++];
        // Within one entry, files are tried before DNS and DNS before NBT, whatever the bit order
        // in the entry.
        static const int32_t kinds[] = {InetSysResolverOrder::FILES, InetSysResolverOrder::DNS,
                                        InetSysResolverOrder::NBT};
        for (int32_t kind : kinds) {
            if ((entry & kind) == 0)
                continue;
            InetAsyncNameResolver* resolver = construct(kind);
            if (resolver != nullptr && activeCount < MAX_ACTIVE)
                active[activeCount++] = resolver;
        }
        // No resolver could be built for this entry: stop if earlier entries found records,
        // otherwise try the next entry.
        if (activeCount == 0) {
            if (!records.isEmpty())
                return true;
            continue;
        }
        for (uint32_t i = 0; i < activeCount;) {
            const uint32_t before = records.size();
            // A non-null result means the sub-resolver finished during start; after removeActive
            // the next entry has shifted into slot i, so i is not advanced.
            const bool* result = active[i]->start(&records, nowMs, family, socktype, protocol, port, lookupName);
            forward(results, before);
            if (result != nullptr)
                removeActive(i);
            else
                ++i;
        }
        if (activeCount > 0)
            return false;
        if (!records.isEmpty())
            return true;
    }
}

void InetSysAsyncNameResolver::registerEvents(EventWaiter& waiter)
{
    for (uint32_t i = 0; i < activeCount; ++i)
        active[i]->registerEvents(waiter);
}

// With nothing active, 0xFFFFFFFF is returned as the nearest timeout.
uint32_t InetSysAsyncNameResolver::getTimeout(uint64_t nowMs)
{
    uint32_t nearest = 0xFFFFFFFF;
    for (uint32_t i = 0; i < activeCount; ++i) {
        const uint32_t t = active[i]->getTimeout(nowMs);
        if (t < nearest)
            nearest = t;
    }
    return nearest;
}

bool InetSysAsyncNameResolver::process(SocketAddrInfoArray* results, uint64_t nowMs, const EventWaiter& waiter)
{
    // Same removal pattern as walkOrder: finished sub-resolvers leave, and their successors shift
    // into slot i.
    for (uint32_t i = 0; i < activeCount;) {
        const uint32_t before = records.size();
        const bool* result = active[i]->process(&records, nowMs, waiter);
        forward(results, before);
        if (result != nullptr)
            removeActive(i);
        else
            ++i;
    }
    if (activeCount > 0)
        return false;
    if (!records.isEmpty())
        return true;
    // An empty requested name has nothing to fall back on, so it ends here instead of trying
    // further entries.
    if (requestedName.length() == 0)
        return true;
    return walkOrder(results, nowMs);
}

} // namespace orrin
