#ifndef ORRIN_INET_SYS_DNS_ASYNC_NAME_RESOLVER_H
#define ORRIN_INET_SYS_DNS_ASYNC_NAME_RESOLVER_H

#include "orrin_dns_async_client.h"
#include "orrin_dns_response_records.h"
#include "orrin_inet_async_name_resolver.h"
#include "orrin_noncopyable.h"
#include "orrin_socket_addr_info.h"
#include "orrin_string.h"
#include "orrin_vector.h"

#include <cstdint>

namespace orrin {

// Resolves one host name to addresses through DNS with the system's servers
// and search domains (InetSysDnsServers) and a DnsAsyncClient it owns and
// reuses. Family 0 asks A and AAAA, 2 only A, 10 only AAAA. A name ending in
// '.' is asked once; a dotted name first as given, then with each search
// domain while an attempt completes without addresses; a single label only
// with the search domains. A lookup fails after 2000 ms without any event
// of the client or 10000 ms after its start (monotonic milliseconds given by
// the caller). Lookup outcomes never raise; socket errors of the client
// pass out of process. One thread uses a resolver.
class InetSysDnsAsyncNameResolver : public InetAsyncNameResolver, private noncopyable {
public:
    static constexpr uint32_t IDLE_LIMIT_MS = 2000;
    static constexpr uint32_t TOTAL_LIMIT_MS = 10000;

    InetSysDnsAsyncNameResolver();
    ~InetSysDnsAsyncNameResolver() override;

    const bool* start(SocketAddrInfoArray* results, uint64_t nowMs, int family, int socktype, int protocol,
                      uint16_t port, const String& name) override;
    void registerEvents(EventWaiter& waiter) override;
    // Time left until start + 2000 x (search domains used + 1).
    uint32_t getTimeout(uint64_t nowMs) override;
    const bool* process(SocketAddrInfoArray* results, uint64_t nowMs, const EventWaiter& waiter) override;
    const bool* getResult() override;

    // Destroys the client (closing its sockets) and forgets the lookup.
    void reset();
    const String& getName() const noexcept { return name; }
    const DnsResponseRecords& getResponseRecords() const noexcept { return records; }

private:
    bool queryNextSearchDomain();
    const bool* finish();
    void destroyClient();

    alignas(DnsAsyncClient) unsigned char clientStorage[sizeof(DnsAsyncClient)];
    DnsAsyncClient* client;
    Vector<String> searchDomains;
    uint32_t searchIndex;
    uint32_t queryFlags;
    uint64_t startTime;
    SocketAddrInfo request;
    uint16_t port;
    String name;
    bool absolute;
    DnsResponseRecords records;
    uint32_t resultCount;
    uint32_t remainingFlags;
    uint64_t lastEventTime;
    bool finished;
};

} // namespace orrin

#endif
