/*
 * Resolves a name over DNS using servers and search domains from the system configuration, with
 * the client held in member storage. start chooses the record types from the family. It then sends
 * either the name itself or the name joined with the first search domain, and returns nullptr
 * while that query is pending. process feeds socket events to the client and clears each type's
 * bit from remainingFlags once its answers arrive. It also appends those answers to the caller's
 * results and tries the next search domain when a round ends unanswered. Results are AsyncResult
 * pointers: nullptr means still running, otherwise remainingFlags decides success.
 */
#include "orrin_inet_sys_dns_async_name_resolver.h"

#include "orrin_async_result.h"
#include "orrin_dns_util.h"
#include "orrin_inet_sys_dns_servers.h"
#include "orrin_socket_addr_info_util.h"

#include <cstring>
#include <new>

namespace orrin {

namespace {

// Every query asks the server for recursion.
constexpr uint32_t PROTOFLAGS = DnsAsyncClient::PROTO_RECURSION;

} // namespace

InetSysDnsAsyncNameResolver::InetSysDnsAsyncNameResolver()
    : client(nullptr), searchIndex(0), queryFlags(0), startTime(0), request(), port(0), absolute(false),
      resultCount(0), remainingFlags(0), lastEventTime(0), finished(true)
{
}

InetSysDnsAsyncNameResolver::~InetSysDnsAsyncNameResolver()
{
    destroyClient();
}

// The client was built with placement new, so only its destructor is run, and the pointer is
// cleared so start can rebuild it.
void InetSysDnsAsyncNameResolver::destroyClient()
{
    if (client != nullptr) {
        client->~DnsAsyncClient();
        client = nullptr;
    }
}

void InetSysDnsAsyncNameResolver::reset()
{
    destroyClient();
    searchDomains.clear();
    searchIndex = 0;
    queryFlags = 0;
    startTime = 0;
    port = 0;
    absolute = false;
    resultCount = 0;
    remainingFlags = 0;
    std::memset(&request, 0, sizeof(request));
    records.clear();
    finished = false;
}

// Success only when remainingFlags is 0; when start gives up before setting it, it is still 0, so
// the result is success with no records.
const bool* InetSysDnsAsyncNameResolver::finish()
{
    finished = true;
    return getResult();
}

// Pending while a client exists and finished is not set.
const bool* InetSysDnsAsyncNameResolver::getResult()
{
    if (!finished && client != nullptr)
        return nullptr;
    return AsyncResult::of(remainingFlags == 0);
}

// Returns false when there is no client, the domains are used up, or the name is absolute or ends
// in a dot. For name "host" with domains "corp" and "lan", the first call queries "host.corp" and
// leaves searchIndex at 1.
bool InetSysDnsAsyncNameResolver::queryNextSearchDomain()
{
    if (client == nullptr || searchIndex >= searchDomains.size())
        return false;
    String joined = name;
    if (absolute || (joined.length() != 0 && joined.c_str()[joined.length() - 1] == '.'))
        return false;
    joined.append('.');
    joined.append(searchDomains[searchIndex]);
    ++searchIndex;
    client->query(queryFlags, PROTOFLAGS, joined);
    return true;
}

const bool* InetSysDnsAsyncNameResolver::start(SocketAddrInfoArray* /*results*/, uint64_t nowMs, int family,
                                               int socktype, int protocol, uint16_t requestPort,
                                               const String& requestName)
{
    std::memset(&request, 0, sizeof(request));
    request.family = family;
    request.socktype = socktype;
    request.protocol = protocol;
    port = requestPort;
    startTime = nowMs;
    remainingFlags = 0;
    resultCount = 0;
    records.clear();
    // Set early so that every early return below reports a finished lookup.
    finished = true;
    // Drops any response left over from a previous lookup.
    if (client != nullptr)
        client->resetResponse();
    name = requestName;

    const uint32_t nameClass = DnsUtil::classifyName(requestName);
    if (nameClass == 0)
        return finish();
    // Only the three families the resolvers know ask anything; another one
    // ends at once without an address.
    if (family == 0)
        queryFlags = DnsAsyncClient::QueryToken::QFLAG_A | DnsAsyncClient::QueryToken::QFLAG_AAAA;
    else if (family == 2)
        queryFlags = DnsAsyncClient::QueryToken::QFLAG_A;
    else if (family == 10)
        queryFlags = DnsAsyncClient::QueryToken::QFLAG_AAAA;
    else
        return finish();

    UdpDestAddrPortS servers;
    // Fills both the server set and the search domains, reloading the configuration file when it
    // is stale.
    InetSysDnsServers::getServers(&servers, &searchDomains);
    searchIndex = 0;
    if (client == nullptr)
        client = new (clientStorage) DnsAsyncClient();
    client->setServers(servers);
    client->resetResponse();
    // With no servers configured the lookup ends at once; the client is kept for reuse.
    if (servers.empty())
        return finish();

    remainingFlags = queryFlags;
    absolute = (nameClass & DnsUtil::NAME_FINAL_DOT) != 0;
    // Absolute or multi-label names are queried as given, while single-label names are only ever
    // sent joined with a search domain; with none left, the lookup finishes.
    if (absolute || (nameClass & DnsUtil::NAME_MULTI_LABEL) != 0) {
        client->query(queryFlags, PROTOFLAGS, requestName);
    } else if (!queryNextSearchDomain()) {
        return finish();
    }
    // Starts both idle and total clocks' reference points; finished false marks the query as in
    // flight.
    lastEventTime = nowMs;
    finished = false;
    return nullptr;
}

void InetSysDnsAsyncNameResolver::registerEvents(EventWaiter& waiter)
{
    if (finished || client == nullptr)
        return;
    client->registerEvents(waiter);
}

uint32_t InetSysDnsAsyncNameResolver::getTimeout(uint64_t nowMs)
{
    if (finished)
        return 0xFFFFFFFFu;
    // The nearer of the two deadlines that process tests, so that waiting
    // this long always lets process act.
    uint64_t idleDeadline = lastEventTime + IDLE_LIMIT_MS + 1;
    uint64_t totalDeadline = startTime + TOTAL_LIMIT_MS + 1;
    uint64_t deadline = idleDeadline < totalDeadline ? idleDeadline : totalDeadline;
    // A deadline already reached gives 0, so the caller polls process at once.
    return nowMs >= deadline ? 0 : static_cast<uint32_t>(deadline - nowMs);
}

const bool* InetSysDnsAsyncNameResolver::process(SocketAddrInfoArray* results, uint64_t nowMs,
                                                 const EventWaiter& waiter)
{
    // After finishing, repeated calls keep returning the same outcome without touching the client.
    if (finished || client == nullptr)
        return AsyncResult::of(remainingFlags == 0);
    // The idle test below uses the event time from before this call.
    const uint64_t savedEventTime = lastEventTime;
    const int rc = client->process(waiter);
    if (rc == 1) {
        lastEventTime = nowMs;
    } else if (rc == 2 || rc == 3) {
        lastEventTime = nowMs;
        // A type's bit is cleared only if it was asked for and its answer arrived.
        const uint32_t answered = client->getAnsweredFlags();
        const uint32_t before = remainingFlags;
        if ((queryFlags & DnsAsyncClient::QueryToken::QFLAG_A) != 0 && (answered & DnsAsyncClient::ANSWERED_A) != 0)
            remainingFlags &= ~DnsAsyncClient::QueryToken::QFLAG_A;
        if ((queryFlags & DnsAsyncClient::QueryToken::QFLAG_AAAA) != 0 &&
            (answered & DnsAsyncClient::ANSWERED_AAAA) != 0)
            remainingFlags &= ~DnsAsyncClient::QueryToken::QFLAG_AAAA;
        // Answers are taken only when a bit newly cleared, and the response is reset afterwards so
        // they are not appended twice.
        if (remainingFlags != before) {
            if (results != nullptr)
                resultCount += SocketAddrInfoUtil::appendDnsAnswers(results, request.family, request.socktype,
                                                                    request.protocol, port,
                                                                    client->getResponseRecords().getAnswers());
            records.merge(client->getResponseRecords());
            client->resetResponse();
        }
        if (remainingFlags == 0)
            return finish();
        // A round ended without all answers: the responding servers become the shared server list.
        // It stops as failed if the name was absolute, something was already found, or no search
        // domain is left.
        if (rc == 3) {
            InetSysDnsServers::updateServers(client->adoptResponders());
            if (absolute || resultCount > 0 || !queryNextSearchDomain()) {
                finished = true;
                return AsyncResult::failed();
            }
        }
    }
    // Either the idle limit since the last event or the total limit since start ends the lookup as
    // failed.
    if (savedEventTime + IDLE_LIMIT_MS < nowMs || startTime + TOTAL_LIMIT_MS < nowMs) {
        finished = true;
        return AsyncResult::failed();
    }
    return nullptr;
}

} // namespace orrin
