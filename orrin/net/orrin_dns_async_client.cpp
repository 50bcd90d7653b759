/*
 * Runs asynchronous DNS lookups over UDP with a TCP fallback, driven by an external event waiter.
 * query builds one QueryToken per requested record kind, each a packet with its own random id, and
 * initQuery turns these into per-server UDP sends, or into TCP queries when UDP is disabled.
 * Callers alternate registerEvents, a wait and process. process sends one queued packet per
 * writable socket, reads one reply, checks its sender, id, flags and echoed question, merges the
 * accepted answers into records and retries truncated replies over TCP. isDone reports completion
 * once nothing is queued or in flight and the expected servers have answered.
 */
#include "orrin_dns_async_client.h"

#include "orrin_dns_header.h"
#include "orrin_randomizer.h"
#include "orrin_socket_api.h"
#include "orrin_system.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace orrin {

// Maps query flag bits to the record type asked for. query emits one question per set bit, in this
// table's order.
const DnsAsyncClient::QflagMapping DnsAsyncClient::QueryToken::QFLAG_MAPPINGS[6] = {
    {0x01, DnsResourceRecord::TYPE_PTR}, {0x02, DnsResourceRecord::TYPE_A},   {0x04, DnsResourceRecord::TYPE_AAAA},
    {0x08, DnsResourceRecord::TYPE_SOA}, {0x10, DnsResourceRecord::TYPE_SRV}, {0x20, DnsResourceRecord::TYPE_TXT},
};

namespace {

struct AnswerFlagMapping {
    uint32_t type;
    uint32_t flag;
};

// Maps the record types of kept answers to the bits OR-ed into answeredFlags. These bits differ
// from the query bits above: TYPE_A sets 0x01 here, while its query bit is 0x02.
const AnswerFlagMapping ANSWER_FLAG_MAPPINGS[7] = {
    {DnsResourceRecord::TYPE_A, 0x01},   {DnsResourceRecord::TYPE_AAAA, 0x10}, {DnsResourceRecord::TYPE_SOA, 0x04},
    {DnsResourceRecord::TYPE_PTR, 0x08}, {DnsResourceRecord::TYPE_CNAME, 0x02}, {DnsResourceRecord::TYPE_SRV, 0x20},
    {DnsResourceRecord::TYPE_TXT, 0x40},
};

// Standard DNS header bits: QR marks a response, TC marks a truncated one, and OPCODE_MASK selects
// the four opcode bits.
constexpr uint16_t FLAG_QR = 0x8000;
constexpr uint16_t FLAG_TC = 0x0200;
constexpr uint16_t OPCODE_MASK = 0x7800;
// Room for the two-byte TCP length prefix plus a 65536-byte message.
constexpr uint32_t TCP_BUFFER_SIZE = 65538;

// A guessable id lets an off-path sender forge answers, so ids are drawn
// from the cryptographic source rather than a counter.
uint16_t drawQueryId()
{
    uint8_t bytes[2] = {0, 0};
    smart_ptr<Randomizer> source = System::getSecureRandomizer();
    if (source.isNull())
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "No secure randomizer.");
    source->generate(bytes, sizeof(bytes));
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

// Names compare without regard to ASCII case or one final dot: the wire form
// of "host." and "host" is the same.
bool sameName(const String& a, const String& b)
{
    uint32_t la = a.length();
    uint32_t lb = b.length();
    // Example: "Example.COM." and "example.com" both compare on 11 characters and match.
    if (la > 0 && a.c_str()[la - 1] == '.')
        --la;
    if (lb > 0 && b.c_str()[lb - 1] == '.')
        --lb;
    return la == lb && String(a.c_str(), la).casecmp(String(b.c_str(), lb)) == 0;
}

bool sameQuestions(const DnsQuestionRecordL& asked, const DnsQuestionRecordL& echoed)
{
    // The questions must come back in the same number and order, and each pair must match in type,
    // class and name.
    if (asked.size() != echoed.size())
        return false;
    auto e = echoed.begin();
    for (const DnsQuestionRecord& q : asked) {
        if (q.getType() != e->getType() || q.getClass() != e->getClass() || !sameName(q.getName(), e->getName()))
            return false;
        ++e;
    }
    return true;
}

bool inChain(const List<String>& chain, const String& name)
{
    for (const String& link : chain) {
        if (sameName(link, name))
            return true;
    }
    return false;
}

// RFC 2181 section 8: a TTL with its top bit set is treated as zero.
DnsResourceRecord sanitized(const DnsResourceRecord& record)
{
    DnsResourceRecord copy = record;
    if ((copy.getTtl() & 0x80000000u) != 0)
        copy.setTtl(0);
    return copy;
}

DnsResourceRecordL sanitizedList(const DnsResourceRecordL& list)
{
    DnsResourceRecordL out;
    for (const DnsResourceRecord& record : list)
        out.push_back(sanitized(record));
    return out;
}

} // namespace

DnsAsyncClient::QueryToken::QueryToken(uint32_t protoflags, uint32_t opcode, const DnsQuestionRecordL& questions,
                                       const DnsResourceRecordL& answers, const DnsResourceRecordL& authorities,
                                       const DnsResourceRecordL& additionals)
    : qflags(0), id(drawQueryId())
{
    // qflags collects the query bits for every question type this token asks, so a reply can
    // report which kinds it answers.
    for (const DnsQuestionRecord& question : questions) {
        for (const QflagMapping& row : QFLAG_MAPPINGS) {
            if (row.type == question.getType())
                qflags |= row.flag;
        }
    }
    // Packs the header flags: bit 0x04 of protoflags moves to 0x0100, the recursion-desired bit,
    // and the low four opcode bits go into 0x7800. For example, protoflags 0x04 with opcode 0
    // gives 0x0100.
    packet.setFlags(static_cast<uint16_t>(((protoflags << 6) & 0x0100) | ((opcode & 0xF) << 11)));
    packet.setId(id);
    packet.setQuestions(questions);
    packet.setAnswers(answers);
    packet.setAuthorities(authorities);
    packet.setAdditionals(additionals);
}

DnsAsyncClient::TcpQuery::TcpQuery(const InetAddrPort& server, const DnsPacket& query)
    : state(CONNECTING), fd(-1), buffer(TCP_BUFFER_SIZE), length(0), offset(0)
{
    // The message is built after a two-byte gap, which then receives its big-endian length. For
    // example, a 300-byte message gives the prefix 0x01 0x2C and a length of 302.
    uint32_t built = query.build(DnsPacket::BUILD_TCP | DnsPacket::BUILD_CHECK_COUNTS, buffer.data() + 2,
                                 DnsPacket::MAX_TCP_SIZE);
    buffer[0] = static_cast<uint8_t>(built >> 8);
    buffer[1] = static_cast<uint8_t>(built);
    length = built + 2;
    // A 16-byte address means IPv6; any other length is taken as IPv4.
    int family = server.getAddr().length() == 16 ? AF_INET6 : AF_INET;
    // A build of zero bytes, or a socket that fails to open, leaves the query FAILED, and step
    // turns that into -1 on the first process call.
    if (built == 0 || !socket.openCalmly(family, SOCK_STREAM, 0)) {
        state = FAILED;
        return;
    }
    fd = socket.getDescriptor();
    if (!SocketApi::ctrlBlockingCalmly(fd, false)) {
        state = FAILED;
        return;
    }
    SocketAddress address;
    SocketApi::makeSockAddr(address, server);
    // A negative result fails the query. A positive one means the connect finished at once, so the
    // socket goes back to blocking and sending starts. Zero leaves the query CONNECTING until the
    // socket turns writable.
    int rc = SocketApi::connectCalmly(fd, address.get(), address.length);
    if (rc < 0) {
        state = FAILED;
    } else if (rc > 0) {
        state = SocketApi::ctrlBlockingCalmly(fd, true) ? SENDING : FAILED;
    }
}

// Advances the query one step per wait. It returns 0 while still working, 1 once a whole reply is
// buffered and -1 on failure.
int DnsAsyncClient::TcpQuery::step(const EventWaiter& waiter)
{
    switch (state) {
    case CONNECTING:
        if (waiter.isSocketWritable(fd)) {
            // Blocking mode is restored once the connection is up, so the later send and recv
            // calls run on a blocking socket.
            SocketApi::setBlocking(fd);
            state = SENDING;
        }
        return 0;
    case SENDING:
        if (waiter.isSocketWritable(fd)) {
            // send may write only part of the request; offset keeps the progress so the next
            // writable event sends the rest.
            offset += SocketApi::send(fd, buffer.data() + offset, length - offset);
            if (offset >= length) {
                // length is reused as the receive count, so the reply overwrites the request
                // bytes.
                length = 0;
                state = RECEIVING;
            }
        }
        return 0;
    case RECEIVING: {
        if (!waiter.isSocketReadable(fd))
            return 0;
        uint32_t want;
        // Until the two-byte prefix has arrived, reads fill up to the buffer's remaining room;
        // after that, they ask only for what the message still lacks. For example, prefix 0x0100
        // means 256 bytes, so the reply is complete at length 258.
        if (length < 2)
            want = static_cast<uint32_t>(buffer.size()) - length;
        else
            want = ((static_cast<uint32_t>(buffer[0]) << 8) | buffer[1]) + 2 - length;
        uint32_t got = SocketApi::recv(fd, buffer.data() + length, want);
        // A zero read means the peer closed the connection before the reply was complete.
        if (got == 0) {
            state = FAILED;
            return -1;
        }
        length += got;
        if (length >= 2 && length >= ((static_cast<uint32_t>(buffer[0]) << 8) | buffer[1]) + 2u) {
            state = DONE;
            return 1;
        }
        return 0;
    }
    case DONE:
        return 1;
    default:
        return -1;
    }
}

int DnsAsyncClient::TcpQuery::process(const EventWaiter& waiter)
{
    // A refused or broken connection surfaces here as a socket error; it
    // ends this query only, never the lookup that owns it.
    try {
        return step(waiter);
    } catch (const std::exception&) {
        state = FAILED;
        socket.close();
        return -1;
    }
}

void DnsAsyncClient::TcpQuery::registerEvents(EventWaiter& waiter) const
{
    // Interest follows the state: writable while connecting or sending, readable while receiving,
    // and none once DONE or FAILED.
    if (state == CONNECTING || state == SENDING)
        waiter.addWritable(fd);
    else if (state == RECEIVING)
        waiter.addReadable(fd);
}

cbytes DnsAsyncClient::TcpQuery::getResponse() const
{
    if (state != DONE)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
    // Returns the reply without its two-byte length prefix.
    return cbytes(buffer.data() + 2, length - 2);
}

DnsAsyncClient::DnsAsyncClient()
    : ipv4Fd(-1), ipv6Fd(-1), broadcast(false), protoflags(0), sentCount(0), responseCount(0), answeredFlags(0)
{
    // The transaction owns the UDP sockets. A family without a socket keeps -1 and is skipped in
    // every use below.
    if (transaction.hasIpv4Socket())
        ipv4Fd = transaction.getIpv4Socket().getDescriptor();
    if (transaction.hasIpv6Socket())
        ipv6Fd = transaction.getIpv6Socket().getDescriptor();
}

void DnsAsyncClient::setServers(const UdpDestAddrPortS& value)
{
    servers = value;
    // expectedResponders starts as every configured server, and isDone waits for all of them
    // unless a broadcast address is present.
    expectedResponders = value;
    broadcast = false;
    for (const UdpDestAddrPort& server : value) {
        if (server.isBroadcast())
            broadcast = true;
    }
}

void DnsAsyncClient::query(uint32_t qflags, uint32_t protoflagsArg, const String& name)
{
    QueryTokenL list;
    for (const QflagMapping& row : QueryToken::QFLAG_MAPPINGS) {
        if ((qflags & row.flag) == 0)
            continue;
        DnsQuestionRecordL questions;
        // Each question asks for class 1 and goes in its own token, so each record kind gets its
        // own id and reply.
        questions.push_back(DnsQuestionRecord(name, row.type, 1));
        list.push_back(QueryToken(protoflagsArg, 0, questions, DnsResourceRecordL(), DnsResourceRecordL(),
                                  DnsResourceRecordL()));
    }
    initQuery(list, protoflagsArg);
}

void DnsAsyncClient::initQuery(const QueryTokenL& newTokens, uint32_t newProtoflags)
{
    if (newTokens.empty())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "One or more query items are required.");
    // Everything from an earlier query is discarded, including the collected records and any
    // pending TCP queries.
    tokens = newTokens;
    protoflags = newProtoflags;
    sentCount = 0;
    responseCount = 0;
    answeredFlags = 0;
    tcpQueries.clear();
    ipv4Queue.clear();
    ipv6Queue.clear();
    responders.clear();
    records.clear();
    if ((protoflags & (PROTO_NO_UDP | PROTO_NO_TCP)) == (PROTO_NO_UDP | PROTO_NO_TCP))
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Query protocols are not specified.");
    // In TCP-only mode, one TCP query is made per token and non-broadcast server, and the UDP
    // queues stay empty.
    if ((protoflags & PROTO_NO_UDP) != 0) {
        for (const QueryToken& token : tokens) {
            for (const UdpDestAddrPort& server : servers) {
                if (!server.isBroadcast())
                    tcpQueries.push_back(TcpQueryPtr::create(server, token.getPacket()));
            }
        }
        return;
    }
    for (const UdpDestAddrPort& server : servers) {
        List<QueueEntry>* queue = nullptr;
        // A server whose address family has no socket is skipped. Each other server gets every
        // token queued on its family's socket.
        if (server.getAddr().length() == 4 && ipv4Fd != -1)
            queue = &ipv4Queue;
        else if (server.getAddr().length() == 16 && ipv6Fd != -1)
            queue = &ipv6Queue;
        if (queue == nullptr)
            continue;
        for (const QueryToken& token : tokens)
            queue->push_back(QueueEntry(server, token));
    }
}

bool DnsAsyncClient::sendUdpPacket(const SocketHandle& socket, const UdpDestAddrPort& to, const DnsPacket& packet)
{
    uint8_t buffer[DnsPacket::MAX_UDP_SIZE];
    uint32_t built = packet.build(DnsPacket::BUILD_UDP | DnsPacket::BUILD_CHECK_COUNTS, buffer, sizeof(buffer));
    // SO_BROADCAST is set per packet because one socket carries both broadcast and unicast
    // destinations.
    SocketApi::setoptInt(socket.getDescriptor(), SOL_SOCKET, SO_BROADCAST, to.isBroadcast() ? 1 : 0);
    uint32_t sent = socket.sendto(buffer, built, to);
    // A short send is only reported; the packet still counts as sent.
    if (sent < built) {
        String text = to.toString();
        System::reportf(nullptr, 4, ErrorCode::ILLEGAL_STATE, 0xC405, __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__,
                        "Packet has been truncated in sending to %s (%u/%u).", text.c_str(), sent, built);
    }
    return true;
}

int DnsAsyncClient::acceptResponse(const QueryTokenL& tokens, const cbytes& bytes, DnsPacket& packet)
{
    DnsHeader header;
    if (header.parse(bytes) == 0) {
        System::report(nullptr, 4, ErrorCode::ILLEGAL_STATE, 0x4401, __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__,
                       "Recieved a malformed dns packet.");
        return -1;
    }
    // The reply is matched to one of this lookup's tokens by header id alone.
    const QueryToken* token = nullptr;
    for (const QueryToken& candidate : tokens) {
        if (candidate.getId() == header.getId()) {
            token = &candidate;
            break;
        }
    }
    if (token == nullptr) {
        System::reportf(nullptr, 4, ErrorCode::ILLEGAL_STATE, 0x4401, __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__,
                        "Recieved a unknown dns packet: trid=%u.", static_cast<uint32_t>(header.getId()));
        return -1;
    }
    // A query echoed back, or an answer to another kind of request, is no
    // answer to ours.
    if ((header.getFlags() & FLAG_QR) == 0 ||
        (header.getFlags() & OPCODE_MASK) != (token->getPacket().getFlags() & OPCODE_MASK))
        return -1;
    const DnsQuestionRecordL& asked = token->getPacket().getQuestions();
    // A fully parsed reply counts only if it repeats our questions. On success the token's query
    // bits are returned.
    if (packet.parse(bytes)) {
        if (!sameQuestions(asked, packet.getQuestions())) {
            packet.clear();
            return -1;
        }
        return static_cast<int>(token->getQflags());
    }
    packet.clear();
    // Even an unparsable body must echo our question before it counts.
    DnsQuestionRecordL echoed;
    // The question section starts right after the 12-byte header. Each parse returns the next
    // offset, or 0 on failure, which ends the loop.
    uint32_t offset = 12;
    for (uint32_t i = 0; i < header.getQdcount() && offset != 0; ++i) {
        DnsQuestionRecord question;
        offset = question.parse(bytes.data, bytes.length, offset);
        if (offset != 0)
            echoed.push_back(question);
    }
    if (offset == 0 || !sameQuestions(asked, echoed))
        return -1;
    // Without TC set, an unparsable body still counts as a response but yields no records, so the
    // result is 0.
    if ((header.getFlags() & FLAG_TC) == 0) {
        System::reportf(nullptr, 4, ErrorCode::ILLEGAL_STATE, 0x4401, __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__,
                        "Recieved a malformed dns packet: trid=%u.", static_cast<uint32_t>(header.getId()));
        return 0;
    }
    System::reportf(nullptr, 4, ErrorCode::ILLEGAL_STATE, 0x4401, __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__,
                    "Recieved a truncated dns packet: trid=%u.", static_cast<uint32_t>(header.getId()));
    // For a truncated reply only the id and flags are kept, which is enough for receive to start
    // the TCP retry.
    packet.setId(header.getId());
    packet.setFlags(header.getFlags());
    return static_cast<int>(token->getQflags());
}

bool DnsAsyncClient::isQueriedServer(const UdpDestAddrPort& source) const
{
    // With a broadcast destination any source is accepted, since the replies come from hosts that
    // are not in the list.
    if (broadcast)
        return true;
    return servers.contains(source);
}

const DnsAsyncClient::QueryToken* DnsAsyncClient::findToken(uint16_t id) const
{
    for (const QueryToken& token : tokens) {
        if (token.getId() == id)
            return &token;
    }
    return nullptr;
}

void DnsAsyncClient::mergeResponse(const DnsPacket& response)
{
    // Keep only answers about the asked name and the names its CNAME records
    // lead to; anything else in the answer section is unsolicited.
    List<String> chain;
    for (const DnsQuestionRecord& question : response.getQuestions())
        chain.push_back(question.getName());
    const DnsResourceRecordL& answers = response.getAnswers();
    // Each round follows CNAME records whose owner name is already in the chain, and stops when a
    // round adds nothing. Since each productive round adds at least one name, at most
    // answers.size()+1 rounds run. Example: question a with answers a→b and b→c ends with the
    // chain a, b, c.
    for (size_t round = 0; round <= answers.size(); ++round) {
        bool grown = false;
        for (const DnsResourceRecord& record : answers) {
            // Both the record type and its decoded resource must be CNAME before its target is
            // followed.
            if (record.getType() != DnsResourceRecord::TYPE_CNAME ||
                record.getResourceKind() != DnsResourceRecord::TYPE_CNAME || !inChain(chain, record.getName()))
                continue;
            const String& target = record.getResourceCname().getName();
            if (!inChain(chain, target)) {
                chain.push_back(target);
                grown = true;
            }
        }
        if (!grown)
            break;
    }
    DnsResourceRecordL kept;
    for (const DnsResourceRecord& record : answers) {
        if (!inChain(chain, record.getName()))
            continue;
        kept.push_back(sanitized(record));
        // answeredFlags records which kinds of data arrived, counting the kept answers only.
        for (const AnswerFlagMapping& row : ANSWER_FLAG_MAPPINGS) {
            if (row.type == record.getType())
                answeredFlags |= row.flag;
        }
    }
    records.mergeAnswers(kept);
    // Additional and authority records are merged without filtering; only their TTLs are
    // sanitized.
    records.mergeAdditionals(sanitizedList(response.getAdditionals()));
    for (const DnsResourceRecord& record : response.getAuthorities())
        records.putAuthority(sanitized(record));
}

bool DnsAsyncClient::sendFrom(List<QueueEntry>& queue, const SocketHandle& socket, const EventWaiter& waiter)
{
    // At most one packet per socket is sent per call, and only when the waiter saw the socket
    // writable. The return value tells process that a send was attempted.
    if (queue.empty() || !waiter.isSocketWritable(socket.getDescriptor()))
        return false;
    // The entry is dropped only when sendUdpPacket returns true; otherwise it stays queued for the
    // next call.
    if (sendUdpPacket(socket, queue.front().first, queue.front().second.getPacket())) {
        ++sentCount;
        queue.pop_front();
    }
    return true;
}

// Returns 0 when nothing was read, 1 when a datagram was discarded and 2 when it counted as a
// response.
int DnsAsyncClient::receive(const EventWaiter& waiter)
{
    SocketHandle socket;
    // Reads one datagram per call, trying the IPv4 socket first.
    if (ipv4Fd != -1 && waiter.isSocketReadable(ipv4Fd))
        socket = transaction.getIpv4Socket();
    else if (ipv6Fd != -1 && waiter.isSocketReadable(ipv6Fd))
        socket = transaction.getIpv6Socket();
    else
        return 0;
    uint8_t buffer[DnsPacket::MAX_UDP_SIZE];
    InetAddrPort from;
    uint32_t got = socket.recvfrom(buffer, sizeof(buffer), &from);
    if (got == 0)
        return 0;
    UdpDestAddrPort source(from, false);
    // Only the servers we asked may answer: anyone else is a spoofer or a
    // stray, and does not count.
    if (!isQueriedServer(source))
        return 1;
    DnsPacket response;
    int rc = acceptResponse(tokens, cbytes(buffer, got), response);
    if (rc < 0)
        return 1;
    // Discarded datagrams never reach this point, so responseCount grows only for replies matched
    // to our tokens.
    responders.insert(source);
    ++responseCount;
    if (rc == 0)
        return 2;
    uint16_t flags = response.getFlags();
    // A nonzero rcode, held in the low four flag bits, counts as a response but adds no records.
    if ((flags & 0xF) != 0)
        return 2;
    // An untruncated reply, or a truncated one when TCP is disabled, is merged as it is.
    if ((flags & FLAG_TC) == 0 || (protoflags & PROTO_NO_TCP) != 0) {
        mergeResponse(response);
        return 2;
    }
    const QueryToken* token = findToken(response.getId());
    auto server = servers.find(source);
    if (token != nullptr && server != servers.end()) {
        // The retry goes to the server we queried, which is the source
        // checked above: never to an address taken from the reply itself.
        tcpQueries.push_back(TcpQueryPtr::create(*server, token->getPacket()));
    }
    return 2;
}

int DnsAsyncClient::process(const EventWaiter& waiter)
{
    // Returns 3 when done. Otherwise it returns the highest progress seen: 1 for a send, 2 for a
    // received reply or a finished TCP query, and 0 for nothing.
    if (isDone())
        return 3;
    int result = 0;
    if (ipv4Fd != -1 && sendFrom(ipv4Queue, transaction.getIpv4Socket(), waiter))
        result = 1;
    if (ipv6Fd != -1 && sendFrom(ipv6Queue, transaction.getIpv6Socket(), waiter))
        result = 1;
    // Nothing is read before the first packet has been sent.
    if (sentCount != 0) {
        int rc = receive(waiter);
        if (rc > result)
            result = rc;
    }
    for (auto it = tcpQueries.begin(); it != tcpQueries.end();) {
        TcpQueryPtr tcp = *it;
        int rc = tcp->process(waiter);
        if (rc == 0) {
            ++it;
            continue;
        }
        // A TCP query that finished or failed is removed, and only a complete reply is validated
        // and merged. TCP queries never change sentCount or responseCount.
        it = tcpQueries.erase(it);
        result = 2;
        if (rc == 1) {
            DnsPacket response;
            int accepted = acceptResponse(tokens, tcp->getResponse(), response);
            if (accepted > 0 && (response.getFlags() & 0xF) == 0)
                mergeResponse(response);
        }
    }
    if (isDone())
        return 3;
    return result;
}

bool DnsAsyncClient::isDone() const
{
    // Done requires empty send queues, no TCP query in flight and at least as many responses as
    // sends.
    if (!ipv4Queue.empty() || !ipv6Queue.empty() || !tcpQueries.empty() || responseCount < sentCount)
        return false;
    if (broadcast)
        return true;
    if (responders.size() != expectedResponders.size())
        return false;
    // Both sets are walked in step, so the responders must equal the expected servers exactly.
    auto e = expectedResponders.begin();
    for (const UdpDestAddrPort& responder : responders) {
        if (responder.compare(*e) != 0)
            return false;
        ++e;
    }
    return true;
}

void DnsAsyncClient::registerEvents(EventWaiter& waiter) const
{
    if (isDone())
        return;
    // Sockets are polled for reading while replies are owed or a broadcast may draw more, and for
    // writing while packets wait to be sent.
    bool readInterest = broadcast || sentCount > responseCount;
    bool writeInterest = !ipv4Queue.empty() || !ipv6Queue.empty();
    uint32_t events = 0;
    if (writeInterest)
        events = EventWaiter::WRITABLE | (readInterest ? EventWaiter::READABLE : 0);
    else if (readInterest)
        events = EventWaiter::READABLE;
    if (events != 0) {
        if (ipv4Fd != -1)
            waiter.addSocket(ipv4Fd, events, nullptr);
        if (ipv6Fd != -1)
            waiter.addSocket(ipv6Fd, events, nullptr);
    }
    for (const TcpQueryPtr& tcp : tcpQueries)
        tcp->registerEvents(waiter);
}

void DnsAsyncClient::resetResponse()
{
    // Drops the collected records and answer bits but keeps the query, its counters and the
    // responders.
    records.clear();
    answeredFlags = 0;
}

const UdpDestAddrPortS& DnsAsyncClient::adoptResponders()
{
    // Later lookups then wait only for the servers that answered this one, and broadcast
    // acceptance ends.
    expectedResponders = responders;
    broadcast = false;
    return expectedResponders;
}

} // namespace orrin
