#ifndef ORRIN_INET_SHARED_SYS_DNS_ASYNC_NAME_RESOLVER_H
#define ORRIN_INET_SHARED_SYS_DNS_ASYNC_NAME_RESOLVER_H

#include "orrin_dns_cache.h"
#include "orrin_event_handle.h"
#include "orrin_inet_async_name_resolver.h"
#include "orrin_inet_sys_dns_async_name_resolver.h"
#include "orrin_noncopyable.h"
#include "orrin_orderly_map.h"
#include "orrin_primitive_mutex.h"
#include "orrin_string.h"

#include <cstdint>

namespace orrin {

// The DNS member of the resolver family, sharing work across threads: every
// instance goes through one process-wide Resolver that holds a cache of A
// and AAAA answers (256 entries, negative entries of 60 s) and a table of
// the lookups in progress (at most 64). A lookup is answered from the cache
// when it can be; otherwise the first instance asking for a name owns the
// lookup and runs an embedded InetSysDnsAsyncNameResolver, while instances
// asking for the same name (byte for byte) within 30000 ms wait on an event
// and then read the cache. An instance whose deadline (10000 ms after
// start) passes takes whatever the cache holds, lapsed or not, and fails.
// Failures are the FAILED state, never an exception of its own. One thread
// uses an instance.
class InetSharedSysDnsAsyncNameResolver : public InetAsyncNameResolver, private noncopyable {
public:
    enum STATE { DONE = 0, FAILED = 1, RESOLVING = 2, WAITING = 3 };

    static constexpr uint64_t WAIT_WINDOW_MS = 30000;
    static constexpr uint64_t DEADLINE_MS = 10000;
    static constexpr uint32_t MAX_LOOKUPS = 64;
    static constexpr uint32_t NEGATIVE_SECONDS = 60;
    static constexpr uint32_t CACHE_CAPACITY = 256;

    // The process-wide cache and table of lookups in progress.
    class Resolver : private noncopyable {
    public:
        struct ProcValue {
            ProcValue() : start(0), event(false) {}
            ProcValue(uint64_t start) : start(start), event(false) {}
            // Signals the event when its descriptor was ever opened.
            void signalIfOpened() const;
            uint64_t start;
            EventHandle event;
        };

        Resolver();
        virtual ~Resolver() = default;

        int32_t beginLookup(InetSysDnsAsyncNameResolver& embedded, SocketAddrInfoArray* results, uint64_t nowMs,
                            int* family, int socktype, int protocol, uint16_t port, const String& name,
                            bool allowStale);
        const bool* continueLookup(InetSysDnsAsyncNameResolver& embedded, SocketAddrInfoArray* results,
                                   uint64_t nowMs, int family, const EventWaiter& waiter);
        void findStale(SocketAddrInfoArray* results, int family, int socktype, int protocol, uint16_t port,
                       const String& name);
        void removeProc(const String& name);
        EventHandle getProcEvent(const String& name);
        // Drops every cached answer and registration (for tests).
        void clear();
        // Number of lookups in progress.
        uint32_t getProcCount();

    private:
        // Called with the mutex held.
        bool findCached(SocketAddrInfoArray* results, uint16_t type, int socktype, int protocol, uint16_t port,
                        const String& name, bool allowStale);
        void storeResults(int family, const String& name, const DnsResponseRecords& records);

        PrimitiveMutex mutex;
        DnsCache cache;
        orderly_map<String, ProcValue> lookups;
    };

    InetSharedSysDnsAsyncNameResolver();
    ~InetSharedSysDnsAsyncNameResolver() override;

    const bool* start(SocketAddrInfoArray* results, uint64_t nowMs, int family, int socktype, int protocol,
                      uint16_t port, const String& name) override;
    void registerEvents(EventWaiter& waiter) override;
    uint32_t getTimeout(uint64_t nowMs) override;
    const bool* process(SocketAddrInfoArray* results, uint64_t nowMs, const EventWaiter& waiter) override;
    const bool* getResult() override;
    int32_t getState() const noexcept { return state; }

    // The process-wide Resolver, created on first use unless existingOnly
    // (then null when it does not exist). It is never destroyed, so that
    // lookups still running while the process exits never reach freed state.
    static Resolver* getResolver(bool existingOnly);

private:
    int32_t state;
    int family;
    int requestedFamily;
    int socktype;
    int protocol;
    uint16_t port;
    String name;
    EventHandle event;
    uint64_t deadline;
    InetSysDnsAsyncNameResolver resolver;
};

} // namespace orrin

#endif
