/*
 * Builds the Ethernet frames of a made-up TCP or UDP conversation between a client and a server
 * and passes them to an EthernetMessageWriter. Each frame is built in one shared frameBuffer: the
 * Ethernet header, an IP header template, the transport header and the payload. finalizeIpPacket
 * then fills in lengths and checksums, and emit sleeps when the speaking role changes before
 * writing the frame. Client and server sequence numbers start random and are moved on by the
 * handshake, payload and shutdown writers. setClient and setServer must give addresses of one
 * family before any write.
 */
#include "orrin_ip_packets_rebuilder.h"

#include "orrin_platform.h"
#include "orrin_random_util.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

// Shared by every instance and incremented atomically, so IPv4 identifications differ across
// rebuilders as well.
int32_t IpPacketsRebuilder::ipIdentification = 0;

namespace {

constexpr uint8_t PROTO_TCP = 6;
constexpr uint8_t PROTO_UDP = 17;
constexpr uint32_t IPV4_HEADER = 20;
constexpr uint32_t IPV6_HEADER = 40;
constexpr uint32_t TCP_HEADER = 20;
constexpr uint32_t UDP_HEADER = 8;
// 12 bytes of options: MSS 4, no-op 1, window scale 3, two no-ops 2 and SACK-permitted 2.
constexpr uint32_t TCP_OPTIONS = 12;

constexpr uint8_t TCP_SYN = 0x02;
// 0x12 is SYN plus ACK, 0x18 is PSH plus ACK and 0x11 is FIN plus ACK.
constexpr uint8_t TCP_SYN_ACK = 0x12;
constexpr uint8_t TCP_ACK = 0x10;
constexpr uint8_t TCP_PSH_ACK = 0x18;
constexpr uint8_t TCP_FIN_ACK = 0x11;

// Offsets inside a TCP header.
constexpr uint32_t TCP_FLAGS = 13;
constexpr uint32_t TCP_CHECKSUM = 16;
constexpr uint32_t UDP_CHECKSUM = 6;

// Writes the low 16 bits of value in network byte order.
inline void put16(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

inline void put32(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

inline uint32_t ipHeaderLength(uint16_t type)
{
    // Any type other than IPv4 is treated as IPv6.
    return type == EthernetHeader::TYPE_IPV4 ? IPV4_HEADER : IPV6_HEADER;
}

// Ones'-complement sum of the bytes taken as 16-bit words in the machine's
// own byte order, the way RFC 1071 allows: the folded result stored back in
// machine order is the checksum's wire form. 32-bit loads into a 64-bit
// accumulator cannot overflow for any IP packet.
uint64_t sumNative(const uint8_t* p, uint32_t n)
{
    uint64_t sum = 0;
    // Each 32-bit load adds two 16-bit words at once. The high halves are folded back into 16 bits
    // later by fold.
    while (n >= 16) {
        uint32_t w[4];
        std::memcpy(w, p, sizeof(w));
        sum += static_cast<uint64_t>(w[0]) + w[1] + w[2] + w[3];
        p += 16;
        n -= 16;
    }
    while (n >= 4) {
        uint32_t w;
        std::memcpy(&w, p, 4);
        sum += w;
        p += 4;
        n -= 4;
    }
    if (n >= 2) {
        uint16_t w;
        std::memcpy(&w, p, 2);
        sum += w;
        p += 2;
        n -= 2;
    }
    if (n == 1) {
        // The lone byte takes the first position of a word padded with zero.
        uint16_t w = 0;
        std::memcpy(&w, p, 1);
        sum += w;
    }
    return sum;
}

inline uint16_t fold(uint64_t sum)
{
    // Adds carries back in until none remain. For example, 0x1FFFF becomes 0xFFFF + 1 = 0x10000,
    // and then 0 + 1 = 1.
    while ((sum >> 16) != 0)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(sum);
}

inline uint16_t swap16(uint16_t value)
{
    return static_cast<uint16_t>((value << 8) | (value >> 8));
}

// Transport checksum over the pseudo-header pieces and the segment.
void finalizeTransport(uint8_t* segment, uint32_t segmentLength, uint8_t protocol, const uint8_t* pseudo,
                       uint32_t pseudoLength)
{
    // Protocols other than TCP and UDP, and segments shorter than their header, are left without a
    // checksum.
    uint32_t checksumOffset;
    if (protocol == PROTO_TCP) {
        if (segmentLength < TCP_HEADER)
            return;
        checksumOffset = TCP_CHECKSUM;
    } else if (protocol == PROTO_UDP) {
        if (segmentLength < UDP_HEADER)
            return;
        // The UDP length field covers the 8-byte header plus the payload. It is set before summing
        // because it is part of the checksum.
        put16(segment + 4, segmentLength);
        checksumOffset = UDP_CHECKSUM;
    } else {
        return;
    }
    // The checksum field must be zero while the sum is taken.
    segment[checksumOffset] = 0;
    segment[checksumOffset + 1] = 0;
    IpPacketsRebuilder::ChecksumState state;
    IpPacketsRebuilder::updateChecksum(state, pseudo, pseudoLength);
    IpPacketsRebuilder::updateChecksum(state, segment, segmentLength);
    uint16_t checksum = IpPacketsRebuilder::finishChecksum(state);
    // A zero UDP checksum means that no checksum is present, so a computed 0 is sent as 0xFFFF.
    if (checksum == 0 && protocol == PROTO_UDP)
        checksum = 0xFFFF;
    put16(segment + checksumOffset, checksum);
}

void finalizeIpv4(uint8_t* packet, uint32_t length)
{
    if (length > 0xFFFF)
        ORRIN_RAISEF(ErrorCode::TOO_MANY, "Packet is too large: %u.", length);
    // The header length comes from the low nibble in 32-bit words. The template's 0x45 gives 5 * 4
    // = 20.
    const uint32_t headerLength = (packet[0] & 0x0F) * 4u;
    if (headerLength < IPV4_HEADER || length < headerLength)
        ORRIN_RAISEF(ErrorCode::MALFORMED_DATA, "Packet is too small: %u.", length);
    put16(packet + 2, length);
    packet[10] = 0;
    packet[11] = 0;
    // The header checksum covers the header only, taken after the total length is set and the old
    // checksum is zeroed.
    put16(packet + 10, IpPacketsRebuilder::computeChecksum(packet, headerLength));

    const uint32_t segmentLength = length - headerLength;
    // The pseudo-header holds the source and destination addresses, a zero byte, the protocol and
    // the 16-bit segment length.
    uint8_t pseudo[12];
    std::memcpy(pseudo, packet + 12, 8); // source, destination
    pseudo[8] = 0;
    pseudo[9] = packet[9];
    put16(pseudo + 10, segmentLength);
    finalizeTransport(packet + headerLength, segmentLength, packet[9], pseudo, sizeof(pseudo));
}

void finalizeIpv6(uint8_t* packet, uint32_t length)
{
    if (length < IPV6_HEADER)
        ORRIN_RAISEF(ErrorCode::MALFORMED_DATA, "Packet is too small: %u.", length);
    const uint32_t payloadLength = length - IPV6_HEADER;
    if (payloadLength > 0xFFFF)
        ORRIN_RAISEF(ErrorCode::TOO_MANY, "Packet is too large: %u.", length);
    // The IPv6 payload length excludes the 40-byte fixed header.
    put16(packet + 4, payloadLength);

    // The IPv6 pseudo-header holds the two addresses, a 32-bit length, three zero bytes and the
    // next-header value.
    uint8_t pseudo[40];
    std::memcpy(pseudo, packet + 8, 32); // source, destination
    put32(pseudo + 32, payloadLength);
    pseudo[36] = 0;
    pseudo[37] = 0;
    pseudo[38] = 0;
    pseudo[39] = packet[6];
    finalizeTransport(packet + IPV6_HEADER, payloadLength, packet[6], pseudo, sizeof(pseudo));
}

} // namespace

// The entities hold pointers to this object's own header, address and sequence members. Both
// sequences start at random values, and the MTU starts at 1500.
IpPacketsRebuilder::IpPacketsRebuilder(EthernetMessageWriterPtr writer, const cbytes& clientMac,
                                       const cbytes& serverMac)
    : writer(writer),
      mtu(1500),
      clientSequence(0),
      serverSequence(0),
      clientEntity{&clientHeader, &client, &clientSequence},
      serverEntity{&serverHeader, &server, &serverSequence},
      lastRole(ROLE_NONE),
      responseInterval(0),
      clock(MonotonicClock::getSystemClock())
{
    if (this->writer.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    clientSequence = RandomUtil::randomUint32(0xFFFFFFFF);
    serverSequence = RandomUtil::randomUint32(0xFFFFFFFF);
    clientHeader.setSource(clientMac);
    clientHeader.setDestination(serverMac);
    serverHeader.setSource(serverMac);
    serverHeader.setDestination(clientMac);
    frameBuffer.reserve(FRAME_BUFFER_SIZE);
}

IpPacketsRebuilder::~IpPacketsRebuilder() {}

void IpPacketsRebuilder::setClient(const InetAddrPort& addrPort)
{
    client = addrPort;
}

void IpPacketsRebuilder::setServer(const InetAddrPort& addrPort)
{
    server = addrPort;
}

void IpPacketsRebuilder::setClock(const MonotonicClockPtr& value)
{
    if (value.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    clock = value;
}

// Both endpoints must have addresses of the same length, either 4 or 16 bytes. Every mismatch
// raises INVALID_ARGUMENT.
EthernetHeader::TYPE IpPacketsRebuilder::determineIpVersion() const
{
    const uint32_t clientLength = client.getAddr().length();
    const uint32_t serverLength = server.getAddr().length();
    if (clientLength != serverLength)
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Unmatched IP address length: client = %u, server = %u.", clientLength, serverLength);
    if (clientLength == 4)
        return EthernetHeader::TYPE_IPV4;
    if (clientLength == 16)
        return EthernetHeader::TYPE_IPV6;
    ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid IP address length: %u.", clientLength);
}

// Writes a 20-byte IPv4 or 40-byte IPv6 header and returns its length. The length and checksum
// fields are left at zero for finalizeIpPacket. Address lengths are checked again here against the
// requested type.
uint32_t IpPacketsRebuilder::buildIpHeaderTemplate(uint8_t* buffer, uint16_t type, uint8_t protocol,
                                                   const Entity& from, const Entity& to)
{
    const Bytes& source = from.addrPort->getAddr();
    const Bytes& destination = to.addrPort->getAddr();
    if (type == EthernetHeader::TYPE_IPV4) {
        if (source.length() != 4 || destination.length() != 4)
            ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid IP address length: %u.", source.length() != 4 ? source.length()
                                                                                            : destination.length());
        // Only the low 16 bits are kept, so counter values 65537 and 1 give the same
        // identification.
        const uint32_t id = static_cast<uint32_t>(Platform::atomicIncrement(&ipIdentification)) & 0xFFFF;
        buffer[0] = 0x45;        // version 4, five words
        buffer[1] = 0;           // type of service
        put16(buffer + 2, 0);    // total length, set when finalised
        put16(buffer + 4, id);   // identification
        put16(buffer + 6, 0x4000); // don't fragment
        buffer[8] = 64;          // TTL
        buffer[9] = protocol;
        put16(buffer + 10, 0);   // header checksum, set when finalised
        std::memcpy(buffer + 12, source.data(), 4);
        std::memcpy(buffer + 16, destination.data(), 4);
        return IPV4_HEADER;
    }
    if (type == EthernetHeader::TYPE_IPV6) {
        if (source.length() != 16 || destination.length() != 16)
            ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid IP address length: %u.", source.length() != 16 ? source.length()
                                                                                              : destination.length());
        put32(buffer, 0x60000000); // version 6, traffic class 0, flow label 0
        put16(buffer + 4, 0);      // payload length, set when finalised
        buffer[6] = protocol;      // next header
        buffer[7] = 64;            // hop limit
        std::memcpy(buffer + 8, source.data(), 16);
        std::memcpy(buffer + 24, destination.data(), 16);
        return IPV6_HEADER;
    }
    ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unsupported IP type: %u.", static_cast<uint32_t>(type));
}

uint32_t IpPacketsRebuilder::appendTcpOptions(uint16_t type, uint8_t* tcpHeader) const
{
    uint32_t headers;
    if (type == EthernetHeader::TYPE_IPV4)
        headers = IPV4_HEADER + TCP_HEADER;
    else if (type == EthernetHeader::TYPE_IPV6)
        headers = IPV6_HEADER + TCP_HEADER;
    else
        ORRIN_RAISE(ErrorCode::UNSUPPORTED_METHOD, NO_MESSAGE);
    if (mtu <= headers)
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid MTU: %u.", mtu);
    // The MSS is the MTU minus the IP and TCP headers. For example, 1500 - 40 = 1460 for IPv4 and
    // 1500 - 60 = 1440 for IPv6.
    const uint32_t mss = mtu - headers;
    uint8_t* options = tcpHeader + TCP_HEADER;
    options[0] = 2; // maximum segment size
    options[1] = 4;
    put16(options + 2, mss);
    options[4] = 1; // no-op
    options[5] = 3; // window scale, shift 8
    options[6] = 3;
    options[7] = 8;
    options[8] = 1; // no-op, no-op
    options[9] = 1;
    options[10] = 4; // SACK permitted
    options[11] = 2;
    const uint32_t headerLength = TCP_HEADER + TCP_OPTIONS;
    // The data offset becomes 32 / 4 = 8 words, which gives 0x80 in the high nibble. The low
    // nibble is kept.
    tcpHeader[12] = static_cast<uint8_t>(((headerLength / 4) << 4) | (tcpHeader[12] & 0x0F));
    return TCP_OPTIONS;
}

// Overwrites frameBuffer with one TCP frame and returns the frame's length including the Ethernet
// header. data must be valid whenever length is above 0.
uint32_t IpPacketsRebuilder::buildTcpFrame(uint16_t type, const Entity& from, const Entity& to, uint8_t flags,
                                           uint32_t seq, uint32_t ack, bool withOptions, const uint8_t* data,
                                           uint32_t length)
{
    uint8_t* frame = frameBuffer.getData();
    const uint32_t ethLength = from.header->build(frame, type);
    uint8_t* packet = frame + ethLength;
    const uint32_t ipLength = buildIpHeaderTemplate(packet, type, PROTO_TCP, from, to);
    uint8_t* tcp = packet + ipLength;
    put16(tcp, from.addrPort->getPort());
    put16(tcp + 2, to.addrPort->getPort());
    put32(tcp + 4, seq);
    put32(tcp + 8, ack);
    tcp[12] = 0x50; // data offset 5 words
    tcp[TCP_FLAGS] = flags;
    // A fixed window of 0x2000, which is 8192 bytes.
    put16(tcp + 14, 0x2000); // window
    put16(tcp + TCP_CHECKSUM, 0);
    put16(tcp + 18, 0); // urgent pointer
    uint32_t tcpLength = TCP_HEADER;
    if (withOptions)
        tcpLength += appendTcpOptions(type, tcp);
    if (length != 0)
        std::memcpy(tcp + tcpLength, data, length);
    const uint32_t packetLength = ipLength + tcpLength + length;
    finalizeIpPacket(packet, packetLength);
    return ethLength + packetLength;
}

// Always sends what is in frameBuffer, so each frame must be emitted before the next one is built.
void IpPacketsRebuilder::emit(uint32_t length, ROLE role)
{
    waitResponseInterval(role);
    writeMessage(frameBuffer.getData(), length);
}

void IpPacketsRebuilder::writeMessage(const uint8_t* frame, uint32_t length)
{
    // The frame may carry at most the MTU plus the Ethernet header.
    if (length > mtu + EthernetHeader::LENGTH)
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Frame message is too large: mtu = %u, dlen = %u.", mtu, length);
    writer->writeMessage(static_cast<const void*>(frame), length);
}

void IpPacketsRebuilder::waitResponseInterval(ROLE role)
{
    // Sleeps only when the role changes from one frame to the next. The first frame, and frames
    // that follow one of the same role, go out at once.
    if (lastRole != ROLE_NONE && lastRole != role)
        clock->sleep(responseInterval);
    lastRole = role;
}

// Sends SYN, then SYN/ACK, then ACK, stopping early for the shorter ops. SYN options are sent on
// the first two frames only. Each SYN moves its sender's sequence on by one, and the final ACK
// changes neither.
void IpPacketsRebuilder::writeTcpHandshake(TCP_HANDSHAKE_OP op)
{
    if (static_cast<uint32_t>(op) > HANDSHAKE_FULL)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    const EthernetHeader::TYPE type = determineIpVersion();
    const uint32_t cseq = clientSequence;
    const uint32_t sseq = serverSequence;

    uint32_t length = buildTcpFrame(type, clientEntity, serverEntity, TCP_SYN, cseq, 0, true, nullptr, 0);
    emit(length, ROLE_INITIATING);
    // A SYN takes up one sequence number, so the client's next byte is cseq + 1.
    clientSequence = cseq + 1;
    if (op == HANDSHAKE_SYN)
        return;

    length = buildTcpFrame(type, serverEntity, clientEntity, TCP_SYN_ACK, sseq, cseq + 1, true, nullptr, 0);
    emit(length, ROLE_ANSWERING);
    serverSequence = sseq + 1;
    if (op == HANDSHAKE_SYN_SYNACK)
        return;

    length = buildTcpFrame(type, clientEntity, serverEntity, TCP_ACK, cseq + 1, sseq + 1, false, nullptr, 0);
    emit(length, ROLE_INITIATING);
}

// An empty payload sends nothing.
void IpPacketsRebuilder::writeTcpPayload(INITIATOR who, const uint8_t* data, uint32_t length)
{
    if (length == 0)
        return;
    if (data == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    const EthernetHeader::TYPE type = determineIpVersion();
    if (who == CLIENT)
        writeTcpPayloadEx(type, clientEntity, serverEntity, data, length);
    else
        writeTcpPayloadEx(type, serverEntity, clientEntity, data, length);
}

// Splits the payload into segments. Each segment goes out as PSH/ACK from the sender followed by
// an ACK from the receiver, and only the sender's sequence advances, by each segment's size. For
// example, with MTU 1500 on IPv4 the segment size is 1460, so 3000 bytes go out as 1460, 1460 and
// 80.
void IpPacketsRebuilder::writeTcpPayloadEx(uint16_t type, Entity& from, Entity& to, const uint8_t* data,
                                           uint32_t length)
{
    const uint32_t headers = ipHeaderLength(type) + TCP_HEADER;
    // An MTU that holds only the headers would carry no data and never end.
    if (mtu <= headers)
        ORRIN_RAISEF(ErrorCode::TOO_MANY, "MTU is too small: %d.", static_cast<int>(mtu));
    uint32_t segmentMax = mtu - headers;
    // Keeps the headers plus the segment within 0xFFFF, the limit of the IP length fields.
    if (segmentMax > 0xFFFF - headers)
        segmentMax = 0xFFFF - headers;
    while (length != 0) {
        const uint32_t n = length < segmentMax ? length : segmentMax;
        const uint32_t x = *from.sequence;
        const uint32_t y = *to.sequence;
        uint32_t frameLength = buildTcpFrame(type, from, to, TCP_PSH_ACK, x, y, false, data, n);
        // The sender of the data is always the initiating role here, whether it is the client or
        // the server.
        emit(frameLength, ROLE_INITIATING);
        *from.sequence = x + n;
        frameLength = buildTcpFrame(type, to, from, TCP_ACK, y, x + n, false, nullptr, 0);
        emit(frameLength, ROLE_ANSWERING);
        data += n;
        length -= n;
    }
}

// Sends FIN/ACK, ACK, FIN/ACK and ACK, with the side given by who closing first. Both stored
// sequences end two past where they began.
void IpPacketsRebuilder::writeTcpShutdown(INITIATOR who)
{
    if (who != CLIENT && who != SERVER)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    const EthernetHeader::TYPE type = determineIpVersion();
    Entity& initiator = who == CLIENT ? clientEntity : serverEntity;
    Entity& responder = who == CLIENT ? serverEntity : clientEntity;
    const uint32_t i = *initiator.sequence;
    const uint32_t r = *responder.sequence;

    uint32_t length = buildTcpFrame(type, initiator, responder, TCP_FIN_ACK, i, r, false, nullptr, 0);
    emit(length, ROLE_INITIATING);
    *initiator.sequence = i + 1;

    length = buildTcpFrame(type, responder, initiator, TCP_ACK, r, i + 1, false, nullptr, 0);
    emit(length, ROLE_ANSWERING);

    // The responder's FIN is its ACK with the FIN flag added, made in place,
    // so in IPv4 both carry one identification.
    uint8_t* packet = frameBuffer.getData() + EthernetHeader::LENGTH;
    packet[ipHeaderLength(type) + TCP_FLAGS] = TCP_FIN_ACK;
    // The length passed excludes the Ethernet header. Refinalising recomputes the checksums after
    // the flag byte has changed.
    finalizeIpPacket(packet, length - EthernetHeader::LENGTH);
    emit(length, ROLE_ANSWERING);
    *responder.sequence = r + 1;

    length = buildTcpFrame(type, initiator, responder, TCP_ACK, i + 1, r + 1, false, nullptr, 0);
    emit(length, ROLE_INITIATING);
    *initiator.sequence = i + 2;
    *responder.sequence = r + 2;
}

// An empty payload sends nothing.
void IpPacketsRebuilder::writeUdpPacket(INITIATOR who, const uint8_t* data, uint32_t length)
{
    if (length == 0)
        return;
    if (data == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    const EthernetHeader::TYPE type = determineIpVersion();
    if (who == CLIENT)
        writeUdpPacketEx(type, clientEntity, serverEntity, data, length);
    else
        writeUdpPacketEx(type, serverEntity, clientEntity, data, length);
}

// Payload bytes one UDP frame can carry. For example, 1500 - 20 - 8 = 1472 for IPv4.
uint32_t IpPacketsRebuilder::getUdpPayloadRoom() const
{
    const uint32_t headers = ipHeaderLength(determineIpVersion()) + UDP_HEADER;
    return mtu < headers ? 0 : mtu - headers;
}

// Sends one datagram. Only the first room bytes of data are sent, and the rest is not sent.
void IpPacketsRebuilder::writeUdpPacketEx(uint16_t type, Entity& from, Entity& to, const uint8_t* data,
                                          uint32_t length)
{
    const uint32_t headers = ipHeaderLength(type) + UDP_HEADER;
    if (mtu < headers)
        ORRIN_RAISEF(ErrorCode::TOO_MANY, "MTU is too small: %d.", static_cast<int>(mtu));
    const uint32_t room = mtu - headers;
    const uint32_t n = length < room ? length : room;

    uint8_t* frame = frameBuffer.getData();
    const uint32_t ethLength = from.header->build(frame, type);
    uint8_t* packet = frame + ethLength;
    const uint32_t ipLength = buildIpHeaderTemplate(packet, type, PROTO_UDP, from, to);
    uint8_t* udp = packet + ipLength;
    put16(udp, from.addrPort->getPort());
    put16(udp + 2, to.addrPort->getPort());
    put16(udp + 4, 0); // length, set when finalised
    put16(udp + UDP_CHECKSUM, 0);
    std::memcpy(udp + UDP_HEADER, data, n);
    const uint32_t packetLength = ipLength + UDP_HEADER + n;
    finalizeIpPacket(packet, packetLength);
    emit(ethLength + packetLength, ROLE_INITIATING);
}

void IpPacketsRebuilder::finalizeIpPacket(uint8_t* packet, uint32_t length)
{
    // The version nibble written by the template decides which finaliser runs.
    if (length == 0 || packet == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    const uint32_t version = packet[0] >> 4;
    if (version == 4)
        finalizeIpv4(packet, length);
    else if (version == 6)
        finalizeIpv6(packet, length);
    else
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unsupported IP version: %u.", version);
}

// Adds one piece to a running sum, so the pseudo-header and the segment can be summed separately.
// The odd flag tracks whether the bytes so far have odd length, because then the next piece's
// bytes sit in the other halves of their words.
void IpPacketsRebuilder::updateChecksum(ChecksumState& state, const uint8_t* data, uint32_t length)
{
    if (length == 0)
        return;
    uint64_t piece = sumNative(data, length);
    // A piece that starts at an odd position pairs its bytes the other way
    // round: swapping the bytes of its folded sum moves them into place.
    if (state.odd)
        piece = swap16(fold(piece));
    state.sum += piece;
    // Folds the carry above 32 bits back in, so repeated pieces cannot overflow the 64-bit sum.
    state.sum = (state.sum & 0xFFFFFFFFu) + (state.sum >> 32);
    // For example, after a 3-byte piece odd is set, and a following 2-byte piece keeps it set.
    state.odd ^= (length & 1) != 0;
}

uint16_t IpPacketsRebuilder::finishChecksum(const ChecksumState& state)
{
    // The complement is taken in machine order. Reading its bytes back high byte first gives the
    // value that put16 writes in the right wire order.
    const uint16_t native = static_cast<uint16_t>(~fold(state.sum));
    uint8_t wire[2];
    std::memcpy(wire, &native, 2);
    return static_cast<uint16_t>((wire[0] << 8) | wire[1]);
}

// A one-piece sum. finalizeIpv4 uses it for the IPv4 header checksum.
uint16_t IpPacketsRebuilder::computeChecksum(const uint8_t* data, uint32_t length)
{
    ChecksumState state;
    updateChecksum(state, data, length);
    return finishChecksum(state);
}

} // namespace orrin
