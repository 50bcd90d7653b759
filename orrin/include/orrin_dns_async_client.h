#ifndef ORRIN_DNS_ASYNC_CLIENT_H
#define ORRIN_DNS_ASYNC_CLIENT_H

#include "orrin_cbytes.h"
#include "orrin_dns_packet.h"
#include "orrin_dns_response_records.h"
#include "orrin_dual_stack_udp_transaction.h"
#include "orrin_event_waiter.h"
#include "orrin_inet_addr_port.h"
#include "orrin_list.h"
#include "orrin_noncopyable.h"
#include "orrin_smart_ptr.h"
#include "orrin_socket_handle.h"
#include "orrin_string.h"
#include "orrin_udp_dest_addr_port.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace orrin {

// Asks a set of DNS servers about one name and several record types at once
// without blocking: one UDP datagram per server and type, a truncated answer
// asked again over TCP (2-byte length framing) at the server that was
// queried, records gathered into a DnsResponseRecords with one bit per
// answered type. It keeps no clock and never retransmits: deadlines belong
// to the owner, which drives it with registerEvents, a wait and process.
//
// Because a forged answer could redirect the caller's traffic, a response
// counts only when it comes from a server that was queried (address and
// port; any source for broadcast destinations), has QR set, the query's id
// and opcode and exactly the query's question; only answer records for the
// asked name and its CNAME chain are kept, and a TTL with its top bit set is
// taken as 0. Ids come from the cryptographic randomizer.
//
// Raises ErrorCode::ARGUMENT_REQUIRED "One or more query items are required." for an exchange
// without questions and ErrorCode::INVALID_ARGUMENT "Query protocols are not specified." when
// both UDP and TCP are forbidden; UDP socket errors pass out of process.
// One thread uses a client.
class DnsAsyncClient : private noncopyable {
public:
    // Protocol flags of an exchange.
    static constexpr uint32_t PROTO_NO_UDP = 1;
    static constexpr uint32_t PROTO_NO_TCP = 2;
    static constexpr uint32_t PROTO_RECURSION = 4;
    // Answered-type bits (getAnsweredFlags).
    static constexpr uint32_t ANSWERED_A = 0x01;
    static constexpr uint32_t ANSWERED_CNAME = 0x02;
    static constexpr uint32_t ANSWERED_SOA = 0x04;
    static constexpr uint32_t ANSWERED_PTR = 0x08;
    static constexpr uint32_t ANSWERED_AAAA = 0x10;
    static constexpr uint32_t ANSWERED_SRV = 0x20;
    static constexpr uint32_t ANSWERED_TXT = 0x40;

    struct QflagMapping {
        uint32_t flag;
        uint16_t type;
    };

    // One query message with its id and the query-type bits of its
    // questions.
    class QueryToken {
    public:
        // Query-type bits: PTR 0x01, A 0x02, AAAA 0x04, SOA 0x08, SRV 0x10,
        // TXT 0x20, in the order questions are made.
        static const QflagMapping QFLAG_MAPPINGS[6];
        static constexpr uint32_t QFLAG_PTR = 0x01;
        static constexpr uint32_t QFLAG_A = 0x02;
        static constexpr uint32_t QFLAG_AAAA = 0x04;
        static constexpr uint32_t QFLAG_SOA = 0x08;
        static constexpr uint32_t QFLAG_SRV = 0x10;
        static constexpr uint32_t QFLAG_TXT = 0x20;

        // RD from protocol bit 2, the opcode in bits 11 to 14, a fresh
        // unpredictable id.
        QueryToken(uint32_t protoflags, uint32_t opcode, const DnsQuestionRecordL& questions,
                   const DnsResourceRecordL& answers, const DnsResourceRecordL& authorities,
                   const DnsResourceRecordL& additionals);
        QueryToken(const QueryToken&) = default;
        QueryToken& operator=(const QueryToken&) = default;
        virtual ~QueryToken() = default;
        uint32_t getQflags() const noexcept { return qflags; }
        uint16_t getId() const noexcept { return id; }
        const DnsPacket& getPacket() const noexcept { return packet; }

    private:
        uint32_t qflags;
        uint16_t id;
        DnsPacket packet;
    };
    typedef List<QueryToken> QueryTokenL;

    // One query repeated over TCP with 2-byte length framing.
    class TcpQuery : private noncopyable {
    public:
        enum { CONNECTING = 0, SENDING = 1, RECEIVING = 2, DONE = 3, FAILED = 4 };
        // Opens a non-blocking stream socket towards the server and builds
        // the framed query; a socket or connect failure leaves it FAILED.
        TcpQuery(const InetAddrPort& server, const DnsPacket& query);
        virtual ~TcpQuery() = default;
        // 1 done, 0 still working, -1 failed (end of stream before the whole
        // response, or a socket error: never raises).
        int process(const EventWaiter& waiter);
        void registerEvents(EventWaiter& waiter) const;
        int getState() const noexcept { return state; }
        // The response without its length prefix; raises ErrorCode::ILLEGAL_STATE unless DONE.
        cbytes getResponse() const;

    private:
        int step(const EventWaiter& waiter);

        int state;
        SocketHandle socket;
        int fd;
        std::vector<uint8_t> buffer;
        uint32_t length;
        uint32_t offset;
    };
    typedef smart_ptr<TcpQuery> TcpQueryPtr;

    // Both UDP sockets of the transaction (either may be missing).
    DnsAsyncClient();
    virtual ~DnsAsyncClient() = default;

    // Servers and expected responders become the set.
    void setServers(const UdpDestAddrPortS& servers);
    // One token per QFLAG_MAPPINGS row set in qflags (opcode 0, class IN),
    // then initQuery.
    void query(uint32_t qflags, uint32_t protoflags, const String& name);
    // Starts a new exchange (the previous one is dropped).
    void initQuery(const QueryTokenL& tokens, uint32_t protoflags);
    void registerEvents(EventWaiter& waiter) const;
    // 0 nothing happened, 1 a datagram went out or a response was rejected,
    // 2 a response was accepted or a TCP query ended, 3 exchange complete.
    int process(const EventWaiter& waiter);
    bool isDone() const;
    const DnsResponseRecords& getResponseRecords() const noexcept { return records; }
    uint32_t getAnsweredFlags() const noexcept { return answeredFlags; }
    void resetResponse();
    // Expected responders become those that answered; returns them.
    const UdpDestAddrPortS& adoptResponders();

    // Builds the packet for UDP (512 bytes) and sends it, logging a short
    // send; true in every case (a datagram handed over counts as sent).
    static bool sendUdpPacket(const SocketHandle& socket, const UdpDestAddrPort& to, const DnsPacket& packet);
    // Checks a response against the tokens: -1 rejected (malformed header,
    // unknown id, QR clear, other opcode, other question), 0 matched but
    // unparsable, else the matching token's qflags with the packet filled
    // (for a truncated reply whose body did not parse: only id and flags).
    static int acceptResponse(const QueryTokenL& tokens, const cbytes& bytes, DnsPacket& packet);

    // The number of TCP queries in progress.
    uint32_t getTcpQueryCount() const noexcept { return static_cast<uint32_t>(tcpQueries.size()); }

private:
    typedef std::pair<UdpDestAddrPort, QueryToken> QueueEntry;

    bool isQueriedServer(const UdpDestAddrPort& source) const;
    void mergeResponse(const DnsPacket& response);
    const QueryToken* findToken(uint16_t id) const;
    bool sendFrom(List<QueueEntry>& queue, const SocketHandle& socket, const EventWaiter& waiter);
    int receive(const EventWaiter& waiter);

    DualStackUdpTransaction transaction;
    int ipv4Fd;
    int ipv6Fd;
    UdpDestAddrPortS servers;
    UdpDestAddrPortS expectedResponders;
    bool broadcast;
    QueryTokenL tokens;
    uint32_t protoflags;
    List<TcpQueryPtr> tcpQueries;
    List<QueueEntry> ipv4Queue;
    List<QueueEntry> ipv6Queue;
    uint32_t sentCount;
    UdpDestAddrPortS responders;
    uint32_t responseCount;
    DnsResponseRecords records;
    uint32_t answeredFlags;
};

} // namespace orrin

#endif
