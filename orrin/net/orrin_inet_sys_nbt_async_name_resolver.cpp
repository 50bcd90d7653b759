/*
 * Resolves single-label names by broadcasting NetBIOS name queries to each 4-byte broadcast
 * address of the local adapters. start checks the family and the name, then sends the query.
 * process drives the client until a transaction completes or the time limit passes. On completion
 * it turns NB answer entries into socket address records. The result member doubles as state:
 * nullptr while a query is in flight, and otherwise the outcome that start and process return.
 */
#include "orrin_inet_sys_nbt_async_name_resolver.h"

#include "orrin_async_result.h"
#include "orrin_dns_util.h"
#include "orrin_net_adapter.h"
#include "orrin_nbt_util.h"
#include "orrin_socket_addr_info_util.h"

#include <cstring>
#include <new>

namespace orrin {

InetSysNbtAsyncNameResolver::InetSysNbtAsyncNameResolver()
    : client(nullptr), result(AsyncResult::succeeded()), startMs(0), port(0)
{
    std::memset(&query, 0, sizeof(query));
}

InetSysNbtAsyncNameResolver::~InetSysNbtAsyncNameResolver()
{
    // The client lives in member storage, so only its destructor is run.
    if (client != nullptr)
        client->~NbtAsyncClient();
}

const bool* InetSysNbtAsyncNameResolver::start(SocketAddrInfoArray*, uint64_t nowMs, int family, int socktype,
                                               int protocol, uint16_t lookupPort, const String& lookupName)
{
    result = AsyncResult::succeeded();
    query.family = family;
    query.socktype = socktype;
    query.protocol = protocol;
    port = lookupPort;
    startMs = nowMs;
    name = String();
    records.clear();
    // Any family other than 0 or 2 ends at once as success with no records.
    if (family != 0 && family != 2)
        return result;
    // The name must be a single label that NbtUtil accepts; otherwise nothing is sent.
    if (!DnsUtil::isSingleLabelName(lookupName) || !NbtUtil::isValidWindowsName(lookupName))
        return result;
    if (client == nullptr)
        client = new (clientStorage) NbtAsyncClient();
    client->clearDestinations();
    // Without any broadcast destination the lookup ends as success with no records.
    if (!addBroadcastDestinations())
        return result;
    name = lookupName;
    client->query(lookupName);
    result = nullptr;
    return result;
}

// Only 4-byte broadcast addresses are used; the return value tells whether any destination was
// added.
bool InetSysNbtAsyncNameResolver::addBroadcastDestinations()
{
    bool added = false;
    for (const NetAdapter& adapter : NetAdapter::getAdapters()) {
        for (const InetIfAddr& ifAddr : adapter.getIfAddrs()) {
            const Bytes broadcast = ifAddr.getBroadcastAddr();
            if (broadcast.length() != 4)
                continue;
            client->addDestination(InetAddrPort(broadcast, NbtAsyncClient::PORT), true);
            added = true;
        }
    }
    return added;
}

void InetSysNbtAsyncNameResolver::registerEvents(EventWaiter& waiter)
{
    if (result == nullptr && client != nullptr)
        client->registerEvents(waiter);
}

uint32_t InetSysNbtAsyncNameResolver::getTimeout(uint64_t nowMs)
{
    // A finished lookup reports no deadline.
    if (result != nullptr)
        return 0xFFFFFFFF;
    const uint64_t deadline = startMs + TIME_LIMIT_MS;
    return nowMs >= deadline ? 0 : static_cast<uint32_t>(deadline - nowMs);
}

const bool* InetSysNbtAsyncNameResolver::process(SocketAddrInfoArray* results, uint64_t nowMs,
                                                 const EventWaiter& waiter)
{
    if (result != nullptr || client == nullptr)
        return result;
    // A return of 1 ends the transaction; answers are appended only if some were gathered.
    if (client->processTransaction(waiter) == 1) {
        const NbtResponseRecords& gathered = client->getRecords();
        if (!gathered.isEmpty()) {
            appendNbtAnswers(results, query.family, query.socktype, query.protocol, port, gathered.getAnswers());
            records.merge(gathered);
            // Clearing the client's records stops the same answers being appended again.
            client->clearRecords();
        }
        // The lookup counts as a success even when no answer arrived.
        result = AsyncResult::succeeded();
        return result;
    }
    // Waiting exactly getTimeout lands on the deadline itself, so the
    // deadline counts as passed there: no extra round of 0 ms waits.
    if (nowMs >= startMs + TIME_LIMIT_MS)
        result = AsyncResult::failed();
    return result;
}

uint32_t InetSysNbtAsyncNameResolver::appendNbtAnswers(SocketAddrInfoArray* out, int family, int socktype,
                                                      int protocol, uint16_t port, const NbtResourceRecordL& answers)
{
    // Null output or a family other than 0 or 2 appends nothing and returns 0.
    if (out == nullptr || (family != 0 && family != 2))
        return 0;
    uint32_t appended = 0;
    // Only NB records are used, and within them only 4-byte addresses that makeAddrInfo accepts;
    // the count of appended records is returned.
    for (const NbtResourceRecord& record : answers.getPayload()) {
        if (record.getResourceKind() != NbtResourceRecord::TYPE_NB)
            continue;
        for (const NbtAddrEntry& entry : record.getResourceNb().getEntries().getPayload()) {
            SocketAddrInfo info;
            if (entry.getAddr().length() == 4 &&
                SocketAddrInfoUtil::makeAddrInfo(&info, family, socktype, protocol, port, entry.getAddr())) {
                out->append(info);
                ++appended;
            }
        }
    }
    return appended;
}

} // namespace orrin
