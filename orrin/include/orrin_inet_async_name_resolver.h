#ifndef ORRIN_INET_ASYNC_NAME_RESOLVER_H
#define ORRIN_INET_ASYNC_NAME_RESOLVER_H

#include "orrin_async_result.h"
#include "orrin_event_waiter.h"
#include "orrin_socket_addr_info_array.h"
#include "orrin_string.h"

#include <cstdint>

namespace orrin {

// The contract of every asynchronous name resolver. It is started once with
// a name, port and family, then driven by its owner's loop in cycles of
// registerEvents, a wait of at most getTimeout milliseconds, and process,
// until the result is no longer pending (see AsyncResult). Records are only
// ever appended to the caller's array, each carrying the port, socket type
// and protocol asked for. Family: 0 any, 2 IPv4, 10 IPv6. One thread uses a
// resolver at a time.
class InetAsyncNameResolver {
public:
    virtual ~InetAsyncNameResolver() {}

    // Begins the lookup at monotonic time nowMs; records known at once are
    // appended before it returns.
    virtual const bool* start(SocketAddrInfoArray* results, uint64_t nowMs, int family, int socktype, int protocol,
                              uint16_t port, const String& name) = 0;
    // Registers every descriptor the lookup waits on now.
    virtual void registerEvents(EventWaiter& waiter) = 0;
    // Milliseconds from nowMs until the earliest moment at which process
    // would act on a deadline of its own: 0 when that moment has come,
    // 0xFFFFFFFF when there is none. Waiting exactly this long and then
    // calling process always makes progress.
    virtual uint32_t getTimeout(uint64_t nowMs) = 0;
    // Consumes what the waiter's last wait reported, checks the deadlines,
    // appends this call's records and returns the state.
    virtual const bool* process(SocketAddrInfoArray* results, uint64_t nowMs, const EventWaiter& waiter) = 0;
    // The state as last returned.
    virtual const bool* getResult() = 0;
};

} // namespace orrin

#endif
