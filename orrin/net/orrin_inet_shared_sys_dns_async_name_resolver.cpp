/*
 * Shares system DNS lookups of A and AAAA records between threads through one process-wide
 * Resolver holding a cache and a table of names being resolved. An instance's start asks
 * beginLookup, which either answers from the cache, makes the caller wait when another thread
 * registered the same name within WAIT_WINDOW_MS, or starts the embedded resolver and registers
 * the name. The resolving instance drives continueLookup through process, which caches the records
 * and signals the table entry's event so waiters retry beginLookup. Past the deadline, process
 * falls back to stale cache entries and fails. Family 2 goes with A records, 10 with AAAA and 0
 * with both.
 */
#include "orrin_inet_shared_sys_dns_async_name_resolver.h"

#include "orrin_async_result.h"
#include "orrin_scoped_lock.h"
#include "orrin_socket_addr_info_util.h"
#include "orrin_system.h"

#include <new>

namespace orrin {

void InetSharedSysDnsAsyncNameResolver::Resolver::ProcValue::signalIfOpened() const
{
    if (event.isOpen())
        event.signal();
}

InetSharedSysDnsAsyncNameResolver::Resolver::Resolver()
{
    cache.setCapacity(CACHE_CAPACITY);
}

// Signals every pending entry before dropping the table, so waiters retry instead of sleeping
// until their deadline. Shrinking the cache capacity to 0 and restoring it is how the cache is
// emptied here.
void InetSharedSysDnsAsyncNameResolver::Resolver::clear()
{
    ScopedLock guard(mutex);
    for (auto& entry : lookups)
        entry.second.signalIfOpened();
    lookups = orderly_map<String, ProcValue>();
    cache.setCapacity(0);
    cache.setCapacity(CACHE_CAPACITY);
}

uint32_t InetSharedSysDnsAsyncNameResolver::Resolver::getProcCount()
{
    ScopedLock guard(mutex);
    return static_cast<uint32_t>(lookups.size());
}

// Returns true when the cache settles the question: a hit, a negative entry, or a stale entry when
// allowStale is set. A negative entry returns true with nothing appended. A miss, or a stale entry
// without allowStale, returns false.
bool InetSharedSysDnsAsyncNameResolver::Resolver::findCached(SocketAddrInfoArray* results, uint16_t type,
                                                             int socktype, int protocol, uint16_t port,
                                                             const String& name, bool allowStale)
{
    const DnsCacheAnswer answer = cache.lookup(type, name);
    switch (answer.getStatus()) {
    case DnsCacheAnswer::MISS:
        return false;
    case DnsCacheAnswer::NEGATIVE:
        return true;
    case DnsCacheAnswer::STALE:
        if (!allowStale)
            return false;
        break;
    default:
        break;
    }
    // Each entry yields only the addresses of its own type, even though both
    // types store the same full record set.
    if (results != nullptr)
        SocketAddrInfoUtil::appendDnsAnswers(results, type == DnsResourceRecord::TYPE_A ? 2 : 10, socktype, protocol,
                                             port, answer.getRecords().getAnswers());
    return true;
}

// Family 0 stores both types. An empty record set is stored as a negative entry for
// NEGATIVE_SECONDS, so later lookups of that name are answered by findCached.
void InetSharedSysDnsAsyncNameResolver::Resolver::storeResults(int family, const String& name,
                                                               const DnsResponseRecords& records)
{
    const uint16_t types[2] = {DnsResourceRecord::TYPE_A, DnsResourceRecord::TYPE_AAAA};
    for (uint16_t type : types) {
        if (type == DnsResourceRecord::TYPE_A && family != 0 && family != 2)
            continue;
        if (type == DnsResourceRecord::TYPE_AAAA && family != 0 && family != 10)
            continue;
        if (records.isEmpty())
            cache.put(DnsCacheEntry(DnsCacheKey(name, type), NEGATIVE_SECONDS));
        else
            cache.put(DnsCacheEntry(DnsCacheKey(name, type), records));
    }
}

// Returns DONE, WAITING, FAILED or RESOLVING, and narrows *family to the type that still needs a
// query.
int32_t InetSharedSysDnsAsyncNameResolver::Resolver::beginLookup(InetSysDnsAsyncNameResolver& embedded,
                                                                 SocketAddrInfoArray* results, uint64_t nowMs,
                                                                 int* family, int socktype, int protocol,
                                                                 uint16_t port, const String& name, bool allowStale)
{
    ScopedLock guard(mutex);
    const int asked = *family;
    // An unsupported family is reported as DONE with no results.
    if (asked != 0 && asked != 2 && asked != 10)
        return DONE;
    // need collects the value 2 for a missing A answer and 4 for a missing AAAA answer. For
    // example, family 0 with A cached but AAAA not gives need 4, so the query below uses family
    // 10.
    uint32_t need = 0;
    if (asked == 0 || asked == 2) {
        if (!findCached(results, DnsResourceRecord::TYPE_A, socktype, protocol, port, name, allowStale))
            need |= 2;
        else if (asked == 2)
            return DONE;
    }
    if (asked == 0 || asked == 10) {
        if (!findCached(results, DnsResourceRecord::TYPE_AAAA, socktype, protocol, port, name, allowStale))
            need |= 4;
        else if (need == 0)
            return DONE;
    }
    auto registered = lookups.find(name);
    // A registration older than WAIT_WINDOW_MS no longer makes callers wait; this caller starts
    // its own lookup and replaces it.
    if (registered != lookups.end() && nowMs < registered->second.start + WAIT_WINDOW_MS)
        return WAITING;
    const int narrowed = need == 2 ? 2 : (need == 4 ? 10 : 0);
    *family = narrowed;
    // Comparing the result count before and after start shows whether the embedded start appended
    // anything, even when it has not finished.
    const uint32_t before = results != nullptr ? results->size() : 0;
    const bool* t = embedded.start(results, nowMs, narrowed, socktype, protocol, port, name);
    const bool appended = results != nullptr && results->size() != before;
    // A failure with no results is not cached, so the next caller queries again.
    if (t != nullptr && !*t && !appended) {
        embedded.reset();
        return FAILED;
    }
    // Immediate or partial results are cached. If the embedded start also finished, it is reset
    // and the outcome returned without registering the name.
    if (t != nullptr || appended) {
        storeResults(narrowed, name, embedded.getResponseRecords());
        if (t != nullptr) {
            embedded.reset();
            return *t ? DONE : FAILED;
        }
    }
    // Erasing and putting again places the name behind earlier registrations. When the table then
    // exceeds MAX_LOOKUPS, the entry at begin() is dropped after its waiters are woken.
    if (registered != lookups.end())
        lookups.erase(registered);
    lookups.put(name, ProcValue(nowMs));
    if (lookups.size() > MAX_LOOKUPS) {
        auto oldest = lookups.begin();
        oldest->second.signalIfOpened();
        lookups.erase(oldest);
    }
    return RESOLVING;
}

const bool* InetSharedSysDnsAsyncNameResolver::Resolver::continueLookup(InetSysDnsAsyncNameResolver& embedded,
                                                                        SocketAddrInfoArray* results,
                                                                        uint64_t nowMs, int family,
                                                                        const EventWaiter& waiter)
{
    const uint32_t before = results != nullptr ? results->size() : 0;
    const bool* t = embedded.process(results, nowMs, waiter);
    const bool appended = results != nullptr && results->size() != before;
    // While the embedded lookup is still running and has added nothing, this returns nullptr
    // without taking the lock.
    if (t == nullptr && !appended)
        return nullptr;
    ScopedLock guard(mutex);
    const String name = embedded.getName();
    // Success or any appended addresses are cached, but a failure without addresses is not. In
    // every finished or partial case, the registration is removed and its event signalled, so
    // waiters retry beginLookup and read the cache.
    if (appended || (t != nullptr && *t))
        storeResults(family, name, embedded.getResponseRecords());
    auto registered = lookups.find(name);
    if (registered != lookups.end()) {
        registered->second.signalIfOpened();
        lookups.erase(registered);
    }
    // The embedded resolver is reset only when it has finished; after a partial result it stays in
    // use.
    if (t != nullptr)
        embedded.reset();
    return t;
}

// Used after the deadline, this appends whatever the cache still holds for the name, expired or
// not.
void InetSharedSysDnsAsyncNameResolver::Resolver::findStale(SocketAddrInfoArray* results, int family, int socktype,
                                                            int protocol, uint16_t port, const String& name)
{
    ScopedLock guard(mutex);
    if (family == 0 || family == 2)
        findCached(results, DnsResourceRecord::TYPE_A, socktype, protocol, port, name, true);
    if (family == 0 || family == 10)
        findCached(results, DnsResourceRecord::TYPE_AAAA, socktype, protocol, port, name, true);
}

void InetSharedSysDnsAsyncNameResolver::Resolver::removeProc(const String& name)
{
    ScopedLock guard(mutex);
    auto registered = lookups.find(name);
    if (registered == lookups.end())
        return;
    registered->second.signalIfOpened();
    lookups.erase(registered);
}

// An unregistered name gives EventHandle(false) instead of raising.
EventHandle InetSharedSysDnsAsyncNameResolver::Resolver::getProcEvent(const String& name)
{
    ScopedLock guard(mutex);
    auto registered = lookups.find(name);
    if (registered == lookups.end())
        return EventHandle(false);
    registered->second.event.getHandle();
    return registered->second.event;
}

// With existingOnly set, this returns nullptr rather than creating the shared state; the
// destructor relies on that.
InetSharedSysDnsAsyncNameResolver::Resolver* InetSharedSysDnsAsyncNameResolver::getResolver(bool existingOnly)
{
    // Never destroyed: threads still resolving while the process exits must
    // not reach a destroyed cache or table.
    alignas(Resolver) static unsigned char storage[sizeof(Resolver)];
    static Resolver* instance = nullptr;
    ScopedLock guard(*System::getInstance());
    if (instance == nullptr && !existingOnly)
        instance = new (storage) Resolver();
    return instance;
}

InetSharedSysDnsAsyncNameResolver::InetSharedSysDnsAsyncNameResolver()
    : state(DONE), family(0), requestedFamily(0), socktype(0), protocol(0), port(0), event(false), deadline(0)
{
}

// A resolving instance being destroyed removes its registration and wakes waiters, so they take
// over instead of waiting out WAIT_WINDOW_MS.
InetSharedSysDnsAsyncNameResolver::~InetSharedSysDnsAsyncNameResolver()
{
    if (state == RESOLVING && name.length() != 0) {
        try {
            Resolver* shared = getResolver(true);
            if (shared != nullptr)
                shared->removeProc(name);
        } catch (...) {
            // Waiters fall back to their own deadline.
        }
    }
}

// A lookup this instance still has registered is removed first. The arguments are kept only when
// the lookup goes on (WAITING or RESOLVING), for retries and the stale fallback. requestedFamily
// keeps the caller's family, while family holds the narrowed one.
const bool* InetSharedSysDnsAsyncNameResolver::start(SocketAddrInfoArray* results, uint64_t nowMs, int familyArg,
                                                     int socktypeArg, int protocolArg, uint16_t portArg,
                                                     const String& nameArg)
{
    family = familyArg;
    // The deadline runs from start and is not reset by later retries, so it covers waiting and
    // resolving together.
    deadline = nowMs + DEADLINE_MS;
    Resolver* shared = getResolver(false);
    if (state == RESOLVING && name.length() != 0)
        shared->removeProc(name);
    name = String();
    event = EventHandle(false);
    const int32_t s =
        shared->beginLookup(resolver, results, nowMs, &family, socktypeArg, protocolArg, portArg, nameArg, false);
    state = s;
    if (s == DONE)
        return AsyncResult::succeeded();
    if (s == FAILED)
        return AsyncResult::failed();
    requestedFamily = familyArg;
    socktype = socktypeArg;
    protocol = protocolArg;
    port = portArg;
    name = nameArg;
    if (s == WAITING)
        event = shared->getProcEvent(name);
    return nullptr;
}

void InetSharedSysDnsAsyncNameResolver::registerEvents(EventWaiter& waiter)
{
    if (state == WAITING) {
        const int fd = event.getHandleCalmly();
        if (fd != -1)
            waiter.addChannel(fd, nullptr);
    } else if (state == RESOLVING) {
        resolver.registerEvents(waiter);
    }
}

// Done and failed states return 0xFFFFFFFF, the largest value, so they impose no wait. A waiter
// whose event handle is -1 returns 0, so the next process call retries at once.
uint32_t InetSharedSysDnsAsyncNameResolver::getTimeout(uint64_t nowMs)
{
    if (state == RESOLVING)
        return resolver.getTimeout(nowMs);
    if (state == WAITING) {
        if (event.getHandleCalmly() == -1)
            return 0;
        // process gives up strictly after the deadline.
        return nowMs > deadline ? 0 : static_cast<uint32_t>(deadline + 1 - nowMs);
    }
    return 0xFFFFFFFFu;
}

const bool* InetSharedSysDnsAsyncNameResolver::process(SocketAddrInfoArray* results, uint64_t nowMs,
                                                       const EventWaiter& waiter)
{
    // An unfinished lookup continues until nowMs passes the deadline; then stale cache entries are
    // appended and the result is a failure.
    if (state == RESOLVING) {
        Resolver* shared = getResolver(false);
        const bool* t = shared->continueLookup(resolver, results, nowMs, family, waiter);
        if (t != nullptr) {
            state = *t ? DONE : FAILED;
            return t;
        }
        if (nowMs <= deadline)
            return nullptr;
        shared->findStale(results, requestedFamily, socktype, protocol, port, name);
        shared->removeProc(name);
        state = FAILED;
        return AsyncResult::failed();
    }
    if (state == WAITING) {
        Resolver* shared = getResolver(false);
        // family is reset to the caller's choice because beginLookup narrows it again from the
        // current cache contents.
        family = requestedFamily;
        const int32_t s = shared->beginLookup(resolver, results, nowMs, &family, socktype, protocol, port, name, false);
        state = s;
        if (s == DONE)
            return AsyncResult::succeeded();
        if (s == FAILED)
            return AsyncResult::failed();
        if (nowMs <= deadline) {
            // A new WAITING result fetches the event of the current registration, which may belong
            // to another instance than before.
            if (s == WAITING)
                event = shared->getProcEvent(name);
            return nullptr;
        }
        shared->findStale(results, requestedFamily, socktype, protocol, port, name);
        // Only a registration made by this retry is removed; under WAITING the registration
        // belongs to another instance.
        if (s == RESOLVING)
            shared->removeProc(name);
        state = FAILED;
        return AsyncResult::failed();
    }
    return getResult();
}

const bool* InetSharedSysDnsAsyncNameResolver::getResult()
{
    if (state == DONE)
        return AsyncResult::succeeded();
    if (state == FAILED)
        return AsyncResult::failed();
    return nullptr;
}

} // namespace orrin
