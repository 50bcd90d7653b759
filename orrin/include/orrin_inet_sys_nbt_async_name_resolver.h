#ifndef ORRIN_INET_SYS_NBT_ASYNC_NAME_RESOLVER_H
#define ORRIN_INET_SYS_NBT_ASYNC_NAME_RESOLVER_H

#include "orrin_inet_async_name_resolver.h"
#include "orrin_nbt_async_client.h"
#include "orrin_nbt_response_records.h"
#include "orrin_noncopyable.h"
#include "orrin_socket_addr_info.h"
#include "orrin_string.h"

#include <cstdint>

namespace orrin {

// Resolves a single-label host name to IPv4 addresses by a NetBIOS name
// query broadcast to port 137 of every local IPv4 network. The first
// matching answer ends the lookup as done; no answer within 5000 ms ends it
// as failed. Families other than 0 and 2, names that are not one label of
// at most 15 bytes and hosts without an IPv4 network end it at once as done
// without addresses. The query client and its socket live as long as the
// resolver. One thread uses a resolver; it takes no lock.
class InetSysNbtAsyncNameResolver : public InetAsyncNameResolver, private noncopyable {
public:
    static constexpr uint32_t TIME_LIMIT_MS = 5000;

    InetSysNbtAsyncNameResolver();
    ~InetSysNbtAsyncNameResolver() override;

    const bool* start(SocketAddrInfoArray* results, uint64_t nowMs, int family, int socktype, int protocol,
                      uint16_t port, const String& name) override;
    // Nothing when finished; else the client's registration.
    void registerEvents(EventWaiter& waiter) override;
    // 0xFFFFFFFF when finished, else the time left until start + 5000 (0
    // once it has passed).
    uint32_t getTimeout(uint64_t nowMs) override;
    const bool* process(SocketAddrInfoArray* results, uint64_t nowMs, const EventWaiter& waiter) override;
    const bool* getResult() override { return result; }

    // The name sent (empty when none was).
    const String& getName() const noexcept { return name; }
    // Every record the lookup took from the client.
    const NbtResponseRecords& getResponseRecords() const noexcept { return records; }

    // Appends one IPv4 record per NB entry with a 4-byte address, in list
    // order, when the family allows IPv4; the number appended.
    static uint32_t appendNbtAnswers(SocketAddrInfoArray* out, int family, int socktype, int protocol,
                                     uint16_t port, const NbtResourceRecordL& answers);

private:
    // Adds the broadcast address of every local IPv4 network; false when
    // there is none.
    bool addBroadcastDestinations();

    alignas(NbtAsyncClient) unsigned char clientStorage[sizeof(NbtAsyncClient)];
    NbtAsyncClient* client;
    const bool* result;
    uint64_t startMs;
    SocketAddrInfo query;
    uint16_t port;
    String name;
    NbtResponseRecords records;
};

} // namespace orrin

#endif
