/*
 * Runs one NetBIOS name query at a time over a single UDP socket, driven by an outside event loop.
 * queryEncoded opens the socket on first use, draws a fresh transaction id and queues every
 * registered destination. registerEvents then asks for writability while sends are queued and for
 * readability after that. Each processTransaction call sends one queued datagram or reads one
 * reply. Replies that match the id, carry the response flag and name the queried name are merged
 * into records, and answered stays set once any reply is accepted.
 */
#include "orrin_nbt_async_client.h"

#include "orrin_nbt_packet.h"
#include "orrin_nbt_util.h"
#include "orrin_socket_api.h"
#include "orrin_system.h"

#include <sys/socket.h>

namespace orrin {

namespace {

constexpr uint16_t FLAGS_UNICAST = NbtHeader::FLAG_RD;
constexpr uint16_t FLAGS_BROADCAST = NbtHeader::FLAG_RD | NbtHeader::FLAG_B;
constexpr uint32_t DATAGRAM_SIZE = NbtPacket::MAX_UDP_SIZE;

// A guessable id would let anyone on the network forge an answer, so ids
// come from the cryptographic source instead of a counter.
uint16_t drawTransactionId()
{
    uint8_t bytes[2] = {0, 0};
    System::getSecureRandomizer()->generate(bytes, sizeof(bytes));
    // The two random bytes form the id big-endian; bytes 0x12 and 0x34 give 0x1234.
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

// Copies, in order, only the records whose owner name matches name under casecmp; every other
// record in a reply is dropped.
void keepNamed(const NbtResourceRecordL& from, const String& name, NbtResourceRecordL& to)
{
    for (const NbtResourceRecord& record : from.getPayload()) {
        if (record.getName().casecmp(name) == 0)
            to.push_back(record);
    }
}

} // namespace

NbtAsyncClient::~NbtAsyncClient()
{
    socket.close();
}

void NbtAsyncClient::addDestination(const InetAddrPort& addrPort, bool broadcast)
{
    destinations.insert(UdpDestAddrPort(addrPort, broadcast));
}

void NbtAsyncClient::clearDestinations()
{
    destinations.clear();
}

void NbtAsyncClient::query(const cstring& plainName)
{
    queryEncoded(NbtUtil::encodeWindowsName(0x00, plainName));
}

void NbtAsyncClient::queryEncoded(const String& encodedName)
{
    if (socket.getDescriptor() == -1)
        socket = SocketApi::openBoundIpv4(SOCK_DGRAM, 0, 0);
    // A new id per query makes late replies to an earlier query fail the id check in accept.
    transactionId = drawTransactionId();
    // Results of the previous query are discarded, but destinations stay registered for later
    // queries.
    pending.clear();
    for (const UdpDestAddrPort& destination : destinations)
        pending.push_back(destination);
    records.clear();
    answered = false;
    questionType = TYPE_NB;
    name = encodedName;
}

void NbtAsyncClient::registerEvents(EventWaiter& waiter) const
{
    if (socket.getDescriptor() == -1)
        ORRIN_RAISE(ErrorCode::NOT_OPEN, "Socket not opened.");
    // Writability is requested only while destinations remain queued, so each writable wakeup
    // drains one send; readability is requested once the queue is empty.
    waiter.addSocket(socket.getDescriptor(), pending.empty() ? EventWaiter::READABLE : EventWaiter::WRITABLE,
                     nullptr);
}

int NbtAsyncClient::processTransaction(const EventWaiter& waiter)
{
    const int fd = socket.getDescriptor();
    if (fd == -1)
        ORRIN_RAISE(ErrorCode::NOT_OPEN, "Socket not opened.");
    const uint32_t events = waiter.getSocketEvents(fd);
    if ((events & EventWaiter::WRITABLE) != 0 && !pending.empty()) {
        // The destination leaves the queue before the send, so a failed send is reported once and
        // not retried.
        const UdpDestAddrPort to = pending.getPayload().front();
        pending.pop_front();
        sendQuery(to);
    }
    if ((events & EventWaiter::READABLE) != 0)
        receive();
    // 1 means at least one reply was accepted since the last query; -1 means keep waiting, and
    // failed sends do not change it.
    return answered ? 1 : -1;
}

void NbtAsyncClient::sendQuery(const UdpDestAddrPort& to)
{
    NbtPacket packet;
    packet.setFlags(to.isBroadcast() ? FLAGS_BROADCAST : FLAGS_UNICAST);
    packet.setId(transactionId);
    packet.addQuestion(DnsQuestionRecord(name, questionType, 1));
    uint8_t buffer[DATAGRAM_SIZE];
    const uint32_t built =
        packet.build(NbtPacket::BUILD_UDP | NbtPacket::BUILD_CHECK_COUNTS, buffer, sizeof(buffer));
    uint32_t sent = 0;
    const int broadcast = to.isBroadcast() ? 1 : 0;
    // SO_BROADCAST is set or cleared on every send to match this destination, because one socket
    // serves all destinations; a build result of 0 also counts as failure.
    bool ok = built != 0 &&
              ::setsockopt(socket.getDescriptor(), SOL_SOCKET, SO_BROADCAST, &broadcast, sizeof(broadcast)) == 0;
    if (ok)
        ok = socket.sendtoCalmly(buffer, built, to, &sent) >= 0 && sent == built;
    if (!ok) {
        const String host = to.toString();
        System::reportf(nullptr, 4, ErrorCode::ILLEGAL_STATE, 0x4401, __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__,
                        "Failed to send a query packet: host = %s.", host.c_str());
    }
}

void NbtAsyncClient::receive()
{
    uint8_t buffer[DATAGRAM_SIZE];
    InetAddrPort from;
    const uint32_t got = socket.recvfrom(buffer, sizeof(buffer), &from);
    // A zero-length read is ignored and leaves answered as it was.
    if (got == 0)
        return;
    if (accept(buffer, got, from))
        answered = true;
}

bool NbtAsyncClient::accept(const uint8_t* data, uint32_t length, const InetAddrPort& from)
{
    NbtHeader header;
    // The header alone is checked first, so foreign ids and non-responses are dropped before a
    // full parse; only a malformed reply that passed this check is reported.
    if (header.parse(data, length) == 0 || header.getId() != transactionId)
        return false;
    if ((header.getFlags() & NbtHeader::FLAG_R) == 0)
        return false;
    NbtPacket packet;
    if (!packet.parse(data, length)) {
        const String host = from.toString();
        System::reportf(nullptr, 4, ErrorCode::ILLEGAL_STATE, 0x4401, __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__,
                        "Received a malformed NetBIOS packet: host = %s.", host.c_str());
        return false;
    }
    NbtResourceRecordL answers;
    keepNamed(packet.getAnswers(), name, answers);
    // A reply with no answer for the queried name is rejected, even if it has matching authority
    // or additional records.
    if (answers.empty())
        return false;
    NbtResourceRecordL authorities;
    NbtResourceRecordL additionals;
    keepNamed(packet.getAuthorities(), name, authorities);
    keepNamed(packet.getAdditionals(), name, additionals);
    // Accepted records accumulate across replies until the next query clears them.
    records.mergeAnswers(answers);
    records.mergeAuthorities(authorities);
    records.mergeAdditionals(additionals);
    return true;
}

} // namespace orrin
