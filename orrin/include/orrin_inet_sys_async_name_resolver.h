#ifndef ORRIN_INET_SYS_ASYNC_NAME_RESOLVER_H
#define ORRIN_INET_SYS_ASYNC_NAME_RESOLVER_H

#include "orrin_event_waiter.h"
#include "orrin_inet_async_name_resolver.h"
#include "orrin_inet_shared_sys_hosts_async_name_resolver.h"
#include "orrin_inet_shared_sys_dns_async_name_resolver.h"
#include "orrin_inet_shared_sys_nbt_async_name_resolver.h"
#include "orrin_inet_sys_resolver_order.h"
#include "orrin_noncopyable.h"
#include "orrin_socket_addr_info_array.h"
#include "orrin_string.h"

#include <cstdint>

namespace orrin {

// Resolves one host name the way the system configuration asks: numeric
// IPv4 or IPv6 text at once, any other name through the resolvers of the
// process-wide order (InetSysResolverOrder), consulting the next entry only
// while nothing has been found. Driven by its owner's loop like an
// InetAsyncNameResolver, but start and process answer a plain "over".
//
// Order entries name the hosts file, DNS and NetBIOS; an unknown source
// constructs no resolver and is passed over as having found nothing.
// One thread uses an object.
class InetSysAsyncNameResolver : private noncopyable {
public:
    // start flag: only numeric address text is accepted.
    static constexpr uint32_t NUMERIC_ONLY = 1;

    // Takes the process-wide order (the first one reads the system file).
    InetSysAsyncNameResolver();
    virtual ~InetSysAsyncNameResolver();

    // Begins a lookup; true when it is already over. A name with one
    // trailing '.' is looked up without it. results may be null; every record
    // found is appended to it in the call that finds it. Family 0, 2 or 10.
    bool start(SocketAddrInfoArray* results, uint64_t nowMs, const String& name, uint16_t port, uint32_t flags,
               int family, int socktype);
    // The registerEvents of every active resolver.
    void registerEvents(EventWaiter& waiter);
    // The smallest getTimeout of the active resolvers, 0xFFFFFFFF with none.
    uint32_t getTimeout(uint64_t nowMs);
    // Continues a pending lookup; true when it is over.
    bool process(SocketAddrInfoArray* results, uint64_t nowMs, const EventWaiter& waiter);
    // Ends the lookup, destroying every resolver still constructed.
    void reset();

    // Every record the current lookup has found.
    const SocketAddrInfoArray& getRecords() const { return records; }
    // Number of resolvers still running.
    uint32_t getActiveCount() const { return activeCount; }

private:
    static constexpr uint32_t MAX_ACTIVE = 3;

    // The resolver of one kind built in its storage, or null when this build
    // has no resolver of that kind.
    InetAsyncNameResolver* construct(int32_t kind);
    void destroy(InetAsyncNameResolver* resolver);
    void removeActive(uint32_t index);
    bool walkOrder(SocketAddrInfoArray* results, uint64_t nowMs);
    void forward(SocketAddrInfoArray* results, uint32_t from) const;

    InetSysResolverOrder::View order;
    uint32_t position;
    int family;
    int socktype;
    int protocol;
    uint16_t port;
    String requestedName;
    String lookupName;
    SocketAddrInfoArray records;
    InetAsyncNameResolver* active[MAX_ACTIVE];
    uint32_t activeCount;
    alignas(InetSharedSysHostsAsyncNameResolver) unsigned char hostsStorage[sizeof(
        InetSharedSysHostsAsyncNameResolver)];
    InetSharedSysHostsAsyncNameResolver* hosts;
    alignas(InetSharedSysNbtAsyncNameResolver) unsigned char nbtStorage[sizeof(InetSharedSysNbtAsyncNameResolver)];
    InetSharedSysNbtAsyncNameResolver* nbt;
    alignas(InetSharedSysDnsAsyncNameResolver) unsigned char dnsStorage[sizeof(InetSharedSysDnsAsyncNameResolver)];
    InetSharedSysDnsAsyncNameResolver* dns;
};

} // namespace orrin

#endif
