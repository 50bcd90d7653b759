/*
 * Shares NetBIOS name lookups between threads through one process-wide Resolver holding a cache of
 * A records and a list of names under resolution. start asks beginLookup, which answers from the
 * cache, returns WAITING when another caller registered the same name within WAIT_WINDOW_MS, or
 * runs the embedded resolver and registers the name. There are no wake-up events: waiting
 * instances poll beginLookup every POLL_INTERVAL_MS until the cache answers or they take over.
 * Only family 0 and 2 are resolved. Once the deadline passes, stale cache entries are returned
 * along with a failure.
 */
#include "orrin_inet_shared_sys_nbt_async_name_resolver.h"

#include "orrin_async_result.h"
#include "orrin_dns_resource_record.h"
#include "orrin_dns_response_records.h"
#include "orrin_scoped_lock.h"
#include "orrin_socket_addr_info_util.h"
#include "orrin_system.h"

#include <new>

namespace orrin {

namespace {

constexpr uint16_t TYPE_A = 1;
constexpr uint16_t CLASS_IN = 1;

// Returns the milliseconds left until at, or 0 once it is reached. The result is capped at
// 0xFFFFFFFE so it never equals 0xFFFFFFFF, the value getTimeout uses when no wait is needed. For
// example, nowMs 1000 and at 1250 give 250.
uint32_t remaining(uint64_t nowMs, uint64_t at) noexcept
{
    if (nowMs >= at)
        return 0;
    const uint64_t left = at - nowMs;
    return left >= 0xFFFFFFFFu ? 0xFFFFFFFEu : static_cast<uint32_t>(left);
}

} // namespace

InetSharedSysNbtAsyncNameResolver::Resolver::Resolver()
{
    cache.setCapacity(CACHE_CAPACITY);
}

// A negative entry counts as answered with nothing appended; a stale entry counts only when
// allowStale is set.
bool InetSharedSysNbtAsyncNameResolver::Resolver::findCached(SocketAddrInfoArray* results, int family, int socktype,
                                                             int protocol, uint16_t port, const String& name,
                                                             bool allowStale)
{
    const DnsCacheAnswer answer = cache.lookup(TYPE_A, name);
    switch (answer.getStatus()) {
    case DnsCacheAnswer::NEGATIVE: return true;
    case DnsCacheAnswer::HIT: break;
    case DnsCacheAnswer::STALE:
        if (!allowStale)
            return false;
        break;
    default: return false;
    }
    if (results != nullptr)
        SocketAddrInfoUtil::appendDnsAnswers(results, family, socktype, protocol, port,
                                             answer.getRecords().getAnswers());
    return true;
}

// Only NB records of class IN yield addresses, and of their entries only non-group ones with
// 4-byte addresses. Each becomes an A record with CACHE_TTL. No answers at all give a negative
// entry for CACHE_TTL, while answers with no usable address give a negative entry with 0 instead.
void InetSharedSysNbtAsyncNameResolver::Resolver::storeResults(const String& name, const NbtResourceRecordL& answers)
{
    const DnsCacheKey key(name, TYPE_A);
    if (answers.empty()) {
        cache.put(DnsCacheEntry(key, CACHE_TTL));
        return;
    }
    DnsResponseRecords records;
    for (const NbtResourceRecord& answer : answers.getPayload()) {
        if (answer.getType() != NbtResourceRecord::TYPE_NB || answer.getClass() != CLASS_IN ||
            answer.getResourceKind() != NbtResourceRecord::TYPE_NB)
            continue;
        for (const NbtAddrEntry& entry : answer.getResourceNb().getEntries().getPayload()) {
            if (entry.isGroup() || entry.getAddr().length() != 4)
                continue;
            DnsResourceRecord a;
            a.setName(name);
            a.setClass(CLASS_IN);
            a.setTtl(CACHE_TTL);
            a.setResourceAddr(entry.getAddr());
            records.addAnswer(a);
        }
    }
    cache.put(records.isEmpty() ? DnsCacheEntry(key, 0) : DnsCacheEntry(key, records));
}

// Only the first entry with an equal name is removed; registerLookup keeps at most one per name.
void InetSharedSysNbtAsyncNameResolver::Resolver::unregisterLookup(const String& name)
{
    for (auto it = lookups.begin(); it != lookups.end(); ++it) {
        if (it->first.equals(name)) {
            lookups.erase(it);
            return;
        }
    }
}

// Re-adding at the back keeps the list ordered by registration time. When more than MAX_LOOKUPS
// are held, the front entry, registered earliest, is dropped.
void InetSharedSysNbtAsyncNameResolver::Resolver::registerLookup(const String& name, uint64_t nowMs)
{
    unregisterLookup(name);
    lookups.emplace_back(name, nowMs);
    if (lookups.size() > MAX_LOOKUPS)
        lookups.erase(lookups.begin());
}

int32_t InetSharedSysNbtAsyncNameResolver::Resolver::beginLookup(InetSysNbtAsyncNameResolver& embedded,
                                                                 SocketAddrInfoArray* results, uint64_t nowMs,
                                                                 int family, int socktype, int protocol,
                                                                 uint16_t port, const String& name)
{
    ScopedLock guard(mutex);
    // Other families get DONE with no results.
    if (family != 0 && family != 2)
        return DONE;
    if (findCached(results, family, socktype, protocol, port, name, false))
        return DONE;
    for (const auto& lookup : lookups) {
        if (lookup.first.equals(name) && nowMs < lookup.second + WAIT_WINDOW_MS)
            return WAITING;
    }
    // Comparing the size before and after start shows whether partial results arrived before the
    // embedded lookup finished.
    const uint32_t before = results != nullptr ? results->size() : 0;
    const bool* t = embedded.start(results, nowMs, family, socktype, protocol, port, name);
    const bool appended = results != nullptr && results->size() != before;
    // A failure with no addresses is neither cached nor registered.
    if (t != nullptr && !*t && !appended)
        return FAILED;
    // Immediate or partial results are cached, and a finished lookup returns without registering.
    if (t != nullptr || appended) {
        storeResults(name, embedded.getResponseRecords().getAnswers());
        if (t != nullptr)
            return *t ? DONE : FAILED;
    }
    registerLookup(name, nowMs);
    return RESOLVING;
}

const bool* InetSharedSysNbtAsyncNameResolver::Resolver::continueLookup(InetSysNbtAsyncNameResolver& embedded,
                                                                        SocketAddrInfoArray* results,
                                                                        uint64_t nowMs, const EventWaiter& waiter)
{
    const uint32_t before = results != nullptr ? results->size() : 0;
    const bool* t = embedded.process(results, nowMs, waiter);
    const bool appended = results != nullptr && results->size() != before;
    // Caching and unregistering happen only on success or when addresses were appended. A plain
    // failure, or an unfinished lookup with nothing new, returns without taking the lock.
    if (!(t != nullptr && *t) && !appended)
        return t;
    ScopedLock guard(mutex);
    storeResults(embedded.getName(), embedded.getResponseRecords().getAnswers());
    unregisterLookup(embedded.getName());
    return t;
}

void InetSharedSysNbtAsyncNameResolver::Resolver::findStale(SocketAddrInfoArray* results, int family, int socktype,
                                                            int protocol, uint16_t port, const String& name)
{
    ScopedLock guard(mutex);
    if (family == 0 || family == 2)
        findCached(results, family, socktype, protocol, port, name, true);
}

uint32_t InetSharedSysNbtAsyncNameResolver::Resolver::getLookupCount()
{
    ScopedLock guard(mutex);
    return static_cast<uint32_t>(lookups.size());
}

void InetSharedSysNbtAsyncNameResolver::Resolver::clear()
{
    ScopedLock guard(mutex);
    // Replacing the cache and restoring its capacity drops all entries. Clearing lookups lets the
    // next caller start at once instead of waiting.
    cache = DnsCache();
    cache.setCapacity(CACHE_CAPACITY);
    lookups.clear();
}

// Built once in static storage under the System lock and never destroyed.
InetSharedSysNbtAsyncNameResolver::Resolver& InetSharedSysNbtAsyncNameResolver::getResolver()
{
    alignas(Resolver) static unsigned char storage[sizeof(Resolver)];
    static Resolver* instance = nullptr;
    ScopedLock guard(*System::getInstance());
    if (instance == nullptr)
        instance = new (storage) Resolver();
    return *instance;
}

InetSharedSysNbtAsyncNameResolver::InetSharedSysNbtAsyncNameResolver()
    : state(DONE), family(0), socktype(0), protocol(0), port(0), deadline(0), nextPoll(0)
{
}

const bool* InetSharedSysNbtAsyncNameResolver::start(SocketAddrInfoArray* results, uint64_t nowMs, int familyArg,
                                                     int socktypeArg, int protocolArg, uint16_t portArg,
                                                     const String& nameArg)
{
    // deadline and nextPoll are set before beginLookup, so a WAITING result already has its first
    // poll time. The arguments are kept for polls and the stale fallback.
    deadline = nowMs + DEADLINE_MS;
    nextPoll = nowMs + POLL_INTERVAL_MS;
    state = getResolver().beginLookup(resolver, results, nowMs, familyArg, socktypeArg, protocolArg, portArg,
                                      nameArg);
    family = familyArg;
    socktype = socktypeArg;
    protocol = protocolArg;
    port = portArg;
    name = nameArg;
    return getResult();
}

void InetSharedSysNbtAsyncNameResolver::registerEvents(EventWaiter& waiter)
{
    if (state == RESOLVING)
        resolver.registerEvents(waiter);
}

uint32_t InetSharedSysNbtAsyncNameResolver::getTimeout(uint64_t nowMs)
{
    switch (state) {
    // While waiting, the result is the time to the next poll or the deadline, whichever is
    // earlier. For example, nowMs 1000, nextPoll 1200 and deadline 6000 give 200.
    case WAITING: return remaining(nowMs, nextPoll < deadline ? nextPoll : deadline);
    case RESOLVING: {
        // Once the embedded lookup has given up, only the own deadline (the
        // stale fallback) is left to wait for.
        const uint32_t own = remaining(nowMs, deadline);
        const uint32_t embedded = resolver.getTimeout(nowMs);
        return embedded < own ? embedded : own;
    }
    default: return 0xFFFFFFFF;
    }
}

const bool* InetSharedSysNbtAsyncNameResolver::failWithStale(SocketAddrInfoArray* results)
{
    // Appends any cached addresses for the name, expired or not, yet still reports failure.
    getResolver().findStale(results, family, socktype, protocol, port, name);
    state = FAILED;
    return getResult();
}

const bool* InetSharedSysNbtAsyncNameResolver::process(SocketAddrInfoArray* results, uint64_t nowMs,
                                                       const EventWaiter& waiter)
{
    if (state == RESOLVING) {
        const bool* t = getResolver().continueLookup(resolver, results, nowMs, waiter);
        // An embedded failure before the deadline also returns nullptr; the lookup ends as a
        // failure only at the deadline.
        if (t != nullptr && *t) {
            state = DONE;
            return getResult();
        }
        // getTimeout names the own deadline even while the embedded lookup
        // runs (it may have started late, after a wait), so the deadline
        // must end the lookup here; otherwise the loop would spin on 0 ms.
        return nowMs >= deadline ? failWithStale(results) : nullptr;
    }
    if (state == WAITING) {
        // Between polls nothing is done; a call at or past the deadline polls once more before
        // giving up.
        if (nowMs < nextPoll && nowMs < deadline)
            return nullptr;
        nextPoll = nowMs + POLL_INTERVAL_MS;
        state = getResolver().beginLookup(resolver, results, nowMs, family, socktype, protocol, port, name);
        // A retry may answer from the cache, start this instance's own lookup, or keep waiting.
        // Only an instance still waiting after the deadline falls back to stale data. RESOLVING
        // returns nullptr and later ends at the deadline in the branch above.
        if (state == WAITING && nowMs >= deadline)
            return failWithStale(results);
        return getResult();
    }
    return getResult();
}

const bool* InetSharedSysNbtAsyncNameResolver::getResult()
{
    switch (state) {
    case DONE: return AsyncResult::succeeded();
    case FAILED: return AsyncResult::failed();
    default: return nullptr;
    }
}

} // namespace orrin
