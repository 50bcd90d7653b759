#ifndef ORRIN_INET_SHARED_SYS_HOSTS_ASYNC_NAME_RESOLVER_H
#define ORRIN_INET_SHARED_SYS_HOSTS_ASYNC_NAME_RESOLVER_H

#include "orrin_inet_async_name_resolver.h"
#include "orrin_inet_sys_hosts_resolver.h"
#include "orrin_noncopyable.h"
#include "orrin_primitive_mutex.h"
#include "orrin_socket_addr_info.h"

#include <cstdint>

namespace orrin {

// The hosts file as an asynchronous resolver: it answers in start, from one
// process-wide table, and never waits for anything.
class InetSharedSysHostsAsyncNameResolver : public InetAsyncNameResolver {
public:
    // The shared table behind a mutex, reloaded when a lookup finds it older
    // than MAX_AGE_MS.
    class LockingResolver : private noncopyable {
    public:
        static constexpr uint64_t MAX_AGE_MS = 5000;

        // Loads the system hosts file now.
        LockingResolver();
        // Loads the hosts file at path (which later reloads read again).
        explicit LockingResolver(const char* path);
        virtual ~LockingResolver() {}

        // Under the mutex: reloads when MAX_AGE_MS have passed since the last
        // load, looks the name up and fills out from the entry's address
        // (SocketAddrInfoUtil::makeAddrInfo). False when the name is unknown
        // or its address is of an excluded family.
        virtual bool resolve(SocketAddrInfo* out, int family, int socktype, int protocol, uint16_t port,
                             const String& name);
        // The same at the monotonic time nowMs.
        bool resolveAt(SocketAddrInfo* out, int family, int socktype, int protocol, uint16_t port,
                       const String& name, uint64_t nowMs);
        // Number of loads so far (the first one included).
        uint32_t getLoadCount() const { return loads; }

    private:
        InetSysHostsResolver table;
        uint64_t loadTime;
        uint32_t loads;
        PrimitiveMutex mutex;
    };

    InetSharedSysHostsAsyncNameResolver() {}
    ~InetSharedSysHostsAsyncNameResolver() override {}

    // Looks the name up in the shared table (created on first use) and
    // appends its record when there is one; always done, since a name the
    // file does not know is no failure.
    const bool* start(SocketAddrInfoArray* results, uint64_t nowMs, int family, int socktype, int protocol,
                      uint16_t port, const String& name) override;
    void registerEvents(EventWaiter& waiter) override;
    uint32_t getTimeout(uint64_t nowMs) override;
    const bool* process(SocketAddrInfoArray* results, uint64_t nowMs, const EventWaiter& waiter) override;
    const bool* getResult() override;

    // The process-wide table, created under the System lock on first use and
    // never destroyed, so lookups in other threads stay safe during exit.
    static LockingResolver& getSharedResolver();
};

} // namespace orrin

#endif
