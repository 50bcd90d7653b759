#ifndef ORRIN_NBT_ASYNC_CLIENT_H
#define ORRIN_NBT_ASYNC_CLIENT_H

#include "orrin_event_waiter.h"
#include "orrin_inet_addr_port.h"
#include "orrin_list.h"
#include "orrin_nbt_response_records.h"
#include "orrin_noncopyable.h"
#include "orrin_socket_handle.h"
#include "orrin_string.h"
#include "orrin_udp_dest_addr_port.h"

#include <cstdint>

namespace orrin {

// Asks for the address of one NetBIOS name: sends a name query from one UDP
// socket to every destination (broadcast addresses included) and gathers
// the records of the answers. It never blocks and keeps no timer: the
// caller's loop registers it with an EventWaiter, waits and hands the
// waiter back to processTransaction; time limits belong to the caller.
//
// An answer counts only when it carries the query's transaction id (drawn
// from the cryptographic random source, so off-path senders cannot guess
// it), has the response bit set and names the queried name; its records of
// other names are dropped. Malformed datagrams are logged at level 2 and
// dropped. One thread drives a client.
class NbtAsyncClient : private noncopyable {
public:
    static constexpr uint16_t PORT = 137;
    static constexpr uint16_t TYPE_NB = 32;

    NbtAsyncClient() = default;
    virtual ~NbtAsyncClient();

    // Adds a destination; an equal one already held changes nothing.
    void addDestination(const InetAddrPort& addrPort, bool broadcast);
    void clearDestinations();
    const UdpDestAddrPortS& getDestinations() const noexcept { return destinations; }

    // Starts a query for a plain name with suffix 0x00; a name over 15
    // bytes raises ErrorCode::MALFORMED_DATA "NetBIOS name is too long: length = %u.". The
    // first query opens the socket (bound to 0.0.0.0, any port; failure
    // raises from there).
    void query(const cstring& name);
    // Starts a query for an already encoded 32-character name: new id, every
    // destination pending again, records emptied.
    void queryEncoded(const String& encodedName);

    // Registers the socket for writability while destinations are pending,
    // else for readability. Before the first query raises ErrorCode::NOT_OPEN.
    void registerEvents(EventWaiter& waiter) const;
    // Sends to one pending destination when the socket was writable (a
    // failed send is logged and the destination dropped), reads one
    // datagram when it was readable. 1 once a matching answer arrived since
    // the last query, else -1. A failed receive other than an interruption
    // or a reset raises as SocketHandle::recvfrom.
    int processTransaction(const EventWaiter& waiter);

    const NbtResponseRecords& getRecords() const noexcept { return records; }
    void clearRecords() { records.clear(); }
    uint16_t getTransactionId() const noexcept { return transactionId; }
    const String& getName() const noexcept { return name; }

private:
    void sendQuery(const UdpDestAddrPort& to);
    void receive();
    // True when the datagram answers the current query; its records of the
    // queried name are merged.
    bool accept(const uint8_t* data, uint32_t length, const InetAddrPort& from);

    SocketHandle socket;
    UdpDestAddrPortS destinations;
    uint16_t transactionId = 0;
    uint16_t questionType = 255;
    List<UdpDestAddrPort> pending;
    String name;
    NbtResponseRecords records;
    bool answered = false;
};

} // namespace orrin

#endif
