#ifndef ORRIN_INET_SHARED_SYS_NBT_ASYNC_NAME_RESOLVER_H
#define ORRIN_INET_SHARED_SYS_NBT_ASYNC_NAME_RESOLVER_H

#include "orrin_dns_cache.h"
#include "orrin_inet_async_name_resolver.h"
#include "orrin_inet_sys_nbt_async_name_resolver.h"
#include "orrin_nbt_resource_record.h"
#include "orrin_noncopyable.h"
#include "orrin_primitive_mutex.h"
#include "orrin_string.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace orrin {

// NetBIOS lookups shared by the whole process. Answers are kept for 30
// seconds as A records in one process-wide cache; the first resolver that
// asks for an uncached name owns its lookup and runs an embedded
// InetSysNbtAsyncNameResolver, while resolvers asking for the same name
// within 5000 ms of that registration poll the cache every 200 ms. A lookup
// ends at the latest 10000 ms after start, falling back to lapsed cached
// addresses. Only IPv4 is served: other families finish at once.
//
// getTimeout always names the moment at which process next acts (the next
// poll, the embedded resolver's deadline or the own deadline), so a loop
// that waits that long never spins. One thread uses an object; the
// process-wide Resolver has its own mutex.
class InetSharedSysNbtAsyncNameResolver : public InetAsyncNameResolver, private noncopyable {
public:
    enum STATE { DONE = 0, FAILED = 1, RESOLVING = 2, WAITING = 3 };

    static constexpr uint64_t WAIT_WINDOW_MS = 5000;
    static constexpr uint32_t POLL_INTERVAL_MS = 200;
    static constexpr uint64_t DEADLINE_MS = 10000;
    static constexpr uint32_t MAX_LOOKUPS = 64;
    static constexpr uint32_t CACHE_TTL = 30;
    static constexpr uint32_t CACHE_CAPACITY = 256;

    // The process-wide cache and table of lookups in progress.
    class Resolver : private noncopyable {
    public:
        Resolver();
        virtual ~Resolver() = default;

        // Under the mutex: a cached answer (DONE), a registration of the
        // name younger than 5000 ms (WAITING), or the embedded lookup's
        // start (DONE, FAILED or RESOLVING, registering the name).
        int32_t beginLookup(InetSysNbtAsyncNameResolver& embedded, SocketAddrInfoArray* results, uint64_t nowMs,
                            int family, int socktype, int protocol, uint16_t port, const String& name);
        // Processes the embedded lookup without the mutex; a success stores
        // the answers and ends the registration under it.
        const bool* continueLookup(InetSysNbtAsyncNameResolver& embedded, SocketAddrInfoArray* results,
                                   uint64_t nowMs, const EventWaiter& waiter);
        // Appends whatever the cache holds for the name, live or lapsed.
        void findStale(SocketAddrInfoArray* results, int family, int socktype, int protocol, uint16_t port,
                       const String& name);
        // Number of registrations (for tests).
        uint32_t getLookupCount();
        // Drops every cached answer and registration (for tests).
        void clear();

    private:
        // Called with the mutex held.
        bool findCached(SocketAddrInfoArray* results, int family, int socktype, int protocol, uint16_t port,
                        const String& name, bool allowStale);
        void storeResults(const String& name, const NbtResourceRecordL& answers);
        void registerLookup(const String& name, uint64_t nowMs);
        void unregisterLookup(const String& name);

        PrimitiveMutex mutex;
        DnsCache cache;
        // Oldest registration first; names compared byte for byte.
        std::vector<std::pair<String, uint64_t>> lookups;
    };

    InetSharedSysNbtAsyncNameResolver();
    ~InetSharedSysNbtAsyncNameResolver() override = default;

    const bool* start(SocketAddrInfoArray* results, uint64_t nowMs, int family, int socktype, int protocol,
                      uint16_t port, const String& name) override;
    void registerEvents(EventWaiter& waiter) override;
    uint32_t getTimeout(uint64_t nowMs) override;
    const bool* process(SocketAddrInfoArray* results, uint64_t nowMs, const EventWaiter& waiter) override;
    const bool* getResult() override;

    int32_t getState() const noexcept { return state; }

    // The process-wide Resolver, made on first use under the System lock
    // and never destroyed, so threads still resolving at exit never reach a
    // destroyed one.
    static Resolver& getResolver();

private:
    const bool* failWithStale(SocketAddrInfoArray* results);

    int32_t state;
    int family;
    int socktype;
    int protocol;
    uint16_t port;
    String name;
    uint64_t deadline;
    uint64_t nextPoll;
    InetSysNbtAsyncNameResolver resolver;
};

} // namespace orrin

#endif
