/*
 * Answers name lookups from a hosts table shared by all instances through one process-wide
 * LockingResolver. Each lookup takes the resolver's mutex and reloads the table when it is older
 * than MAX_AGE_MS, counting reloads in loads. The async interface completes at once: start
 * resolves immediately and reports success whether or not the name was found. The remaining
 * methods register nothing, ask for no wait and report success.
 */
#include "orrin_inet_shared_sys_hosts_async_name_resolver.h"

#include "orrin_platform.h"
#include "orrin_scoped_lock.h"
#include "orrin_socket_addr_info_util.h"
#include "orrin_system.h"

#include <new>

namespace orrin {

// loadTime starts at construction, and loads counts this construction as the first load.
InetSharedSysHostsAsyncNameResolver::LockingResolver::LockingResolver()
    : table(), loadTime(Platform::getMonotonicMsec()), loads(1)
{
}

InetSharedSysHostsAsyncNameResolver::LockingResolver::LockingResolver(const char* path)
    : table(path), loadTime(Platform::getMonotonicMsec()), loads(1)
{
}

bool InetSharedSysHostsAsyncNameResolver::LockingResolver::resolve(SocketAddrInfo* out, int family, int socktype,
                                                                   int protocol, uint16_t port, const String& name)
{
    return resolveAt(out, family, socktype, protocol, port, name, Platform::getMonotonicMsec());
}

bool InetSharedSysHostsAsyncNameResolver::LockingResolver::resolveAt(SocketAddrInfo* out, int family, int socktype,
                                                                     int protocol, uint16_t port, const String& name,
                                                                     uint64_t nowMs)
{
    if (out == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    ScopedLock lock(mutex);
    // Because the check and reload happen under the mutex, callers arriving after expiry trigger
    // one reload; the others then see the new loadTime.
    if (loadTime + MAX_AGE_MS < nowMs) {
        table.reload();
        loadTime = nowMs;
        ++loads;
    }
    const InetSysHostsResolver::HostEntry* entry = table.lookup(name);
    if (entry == nullptr)
        return false;
    // Family, socktype, protocol and port come from the caller and the address bytes from the
    // entry; makeAddrInfo's result decides the return value.
    return SocketAddrInfoUtil::makeAddrInfo(out, family, socktype, protocol, port,
                                            cbytes(entry->addr.data(), entry->addr.length()));
}

InetSharedSysHostsAsyncNameResolver::LockingResolver& InetSharedSysHostsAsyncNameResolver::getSharedResolver()
{
    // Deliberately never destroyed: another thread may be inside resolve
    // while the process runs its exit handlers.
    alignas(LockingResolver) static unsigned char storage[sizeof(LockingResolver)];
    // Built once in static storage under the System lock and never destroyed, as the comment above
    // states.
    static LockingResolver* shared = nullptr;
    ScopedLock lock(*System::getInstance());
    if (shared == nullptr)
        shared = new (storage) LockingResolver();
    return *shared;
}

const bool* InetSharedSysHostsAsyncNameResolver::start(SocketAddrInfoArray* results, uint64_t, int family,
                                                       int socktype, int protocol, uint16_t port, const String& name)
{
    if (results == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    LockingResolver& shared = getSharedResolver();
    // The name is resolved into results->slot() and committed only on a match, so an unknown name
    // adds no entry yet still reports success.
    if (shared.resolve(results->slot(), family, socktype, protocol, port, name))
        results->commit();
    return AsyncResult::succeeded();
}

void InetSharedSysHostsAsyncNameResolver::registerEvents(EventWaiter&) {}

uint32_t InetSharedSysHostsAsyncNameResolver::getTimeout(uint64_t)
{
    // 0 means no waiting, since start has already finished.
    return 0;
}

const bool* InetSharedSysHostsAsyncNameResolver::process(SocketAddrInfoArray*, uint64_t, const EventWaiter&)
{
    return AsyncResult::succeeded();
}

const bool* InetSharedSysHostsAsyncNameResolver::getResult()
{
    return AsyncResult::succeeded();
}

} // namespace orrin
