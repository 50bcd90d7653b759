#include "orrin_ip_packets_rebuilder.h"

#include "orrin_ipv4_header_view.h"
#include "orrin_ipv6_header_view.h"
#include "orrin_random_util.h"
#include "orrin_system.h"
#include "orrin_udp_header_view.h"

#include <cstring>

namespace orrin {

std::atomic<uint32_t> IpPacketsRebuilder::ipIdentification{0};

namespace {

constexpr uint8_t PROTO_TCP = 6;
constexpr uint8_t PROTO_UDP = 17;
// IPv4 time to live and IPv6 hop limit.
constexpr uint8_t HOP_LIMIT = 64;
constexpr uint16_t TCP_WINDOW = 0x2000;

// Pseudo-headers of the transport checksum: both addresses, then a zero byte,
// the protocol and the 16-bit transport length (IPv4), or the 32-bit
// upper-layer length, three zero bytes and the next header (IPv6).
constexpr uint32_t IPV4_PSEUDO_HEADER = 2 * Ipv4HeaderView::ADDRESS_LENGTH + 4;
constexpr uint32_t IPV6_PSEUDO_HEADER = 2 * Ipv6HeaderView::ADDRESS_LENGTH + 8;

constexpr uint8_t TCP_SYN = TcpHeaderView::FLAG_SYN;
constexpr uint8_t TCP_SYN_ACK = TcpHeaderView::FLAG_SYN | TcpHeaderView::FLAG_ACK;
constexpr uint8_t TCP_ACK = TcpHeaderView::FLAG_ACK;
constexpr uint8_t TCP_PSH_ACK = TcpHeaderView::FLAG_PSH | TcpHeaderView::FLAG_ACK;
constexpr uint8_t TCP_FIN_ACK = TcpHeaderView::FLAG_FIN | TcpHeaderView::FLAG_ACK;

// The SYN options, each a kind and, but for the no-op, a length.
constexpr uint32_t TCP_OPTIONS = 12;
constexpr uint8_t OPTION_NOP = 1;
constexpr uint8_t OPTION_MSS = 2;
constexpr uint8_t OPTION_MSS_LENGTH = 4;
constexpr uint8_t OPTION_WINDOW_SCALE = 3;
constexpr uint8_t OPTION_WINDOW_SCALE_LENGTH = 3;
constexpr uint8_t WINDOW_SHIFT = 8;
constexpr uint8_t OPTION_SACK_PERMITTED = 4;
constexpr uint8_t OPTION_SACK_PERMITTED_LENGTH = 2;

// One frame: its Ethernet header and one MTU of IP packet.
constexpr uint32_t FRAME_ROOM = EthernetHeader::LENGTH + IpPacketsRebuilder::MTU;
static_assert(FRAME_ROOM <= IpPacketsRebuilder::FRAME_BUFFER_SIZE, "a frame fits the frame buffer");
// The MTU holds the largest headers (IPv6, TCP with the SYN options) and
// data besides, so every MSS is positive and a data loop always advances;
// and one MTU is a valid IP packet, so a segment never needs a second limit.
static_assert(IpPacketsRebuilder::MTU > Ipv6HeaderView::LENGTH + TcpHeaderView::LENGTH + TCP_OPTIONS,
              "the MTU carries data after the largest headers");
static_assert(IpPacketsRebuilder::MTU <= 0xFFFF, "one MTU is a valid IP packet");

inline uint32_t ipHeaderLength(uint16_t type)
{
    return type == EthernetHeader::TYPE_IPV4 ? Ipv4HeaderView::LENGTH : Ipv6HeaderView::LENGTH;
}

// A datagram's payload fills the MTU after the IP and UDP headers.
inline uint32_t udpPayloadRoom(uint16_t type)
{
    return IpPacketsRebuilder::MTU - ipHeaderLength(type) - UdpHeaderView::LENGTH;
}

[[noreturn]] void raiseFrameTooLarge(uint32_t frameLength)
{
    ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Frame message is too large: mtu = %u, dlen = %u.",
                 IpPacketsRebuilder::MTU, frameLength);
}

// The next n bytes of the frame; a frame that would outgrow its room raises
// before anything is written past it.
inline uint8_t* take(FrameWriteCursor& frame, uint32_t n)
{
    uint8_t* span = nullptr;
    if (!frame.take(n, span))
        raiseFrameTooLarge(frame.offset() + n);
    return span;
}

inline void putPayload(FrameWriteCursor& frame, const uint8_t* data, uint32_t length)
{
    if (length != 0)
        std::memcpy(take(frame, length), data, length);
}

// The low 16 bits of the next process-wide identification.
uint16_t nextIdentification()
{
    return static_cast<uint16_t>(IpPacketsRebuilder::ipIdentification.fetch_add(1, std::memory_order_relaxed) + 1);
}

// Ones'-complement sum of the bytes taken as 16-bit words in the machine's
// own byte order, the way RFC 1071 allows: the folded result stored back in
// machine order is the checksum's wire form. 32-bit loads into a 64-bit
// accumulator cannot overflow for any IP packet.
uint64_t sumNative(const uint8_t* p, uint32_t n)
{
    uint64_t sum = 0;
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
    while ((sum >> 16) != 0)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(sum);
}

inline uint16_t swap16(uint16_t value)
{
    return static_cast<uint16_t>((value << 8) | (value >> 8));
}

// Internet checksum of the pseudo-header followed by the segment.
uint16_t transportChecksum(const uint8_t* pseudo, uint32_t pseudoLength, const uint8_t* segment, uint32_t segmentLength)
{
    IpPacketsRebuilder::ChecksumState state;
    IpPacketsRebuilder::updateChecksum(state, pseudo, pseudoLength);
    IpPacketsRebuilder::updateChecksum(state, segment, segmentLength);
    return IpPacketsRebuilder::finishChecksum(state);
}

// Transport length (UDP) and checksum of a TCP or UDP segment; other
// protocols, and segments too short for their own header, are left alone.
void finalizeTransport(uint8_t* segment, uint32_t segmentLength, uint8_t protocol, const uint8_t* pseudo,
                       uint32_t pseudoLength)
{
    if (protocol == PROTO_TCP && segmentLength >= TcpHeaderView::LENGTH) {
        TcpHeaderView tcp(segment);
        tcp.setChecksum(0);
        tcp.setChecksum(transportChecksum(pseudo, pseudoLength, segment, segmentLength));
    } else if (protocol == PROTO_UDP && segmentLength >= UdpHeaderView::LENGTH) {
        UdpHeaderView udp(segment);
        udp.setLength(static_cast<uint16_t>(segmentLength));
        udp.setChecksum(0);
        const uint16_t checksum = transportChecksum(pseudo, pseudoLength, segment, segmentLength);
        // Zero would mean "no checksum": a computed zero goes out as all ones.
        udp.setChecksum(checksum == 0 ? 0xFFFF : checksum);
    }
}

void finalizeIpv4(uint8_t* packet, uint32_t length)
{
    if (length > 0xFFFF)
        ORRIN_RAISEF(ErrorCode::TOO_MANY, "Packet is too large: %u.", length);
    Ipv4HeaderView ip(packet);
    const uint32_t headerLength = ip.headerLength();
    if (headerLength < Ipv4HeaderView::LENGTH || length < headerLength)
        ORRIN_RAISEF(ErrorCode::MALFORMED_DATA, "Packet is too small: %u.", length);
    ip.setTotalLength(static_cast<uint16_t>(length));
    ip.setHeaderChecksum(0);
    ip.setHeaderChecksum(IpPacketsRebuilder::computeChecksum(packet, headerLength));

    const uint32_t segmentLength = length - headerLength;
    uint8_t pseudo[IPV4_PSEUDO_HEADER];
    FrameWriteCursor out(pseudo, sizeof(pseudo));
    out.putBytes(ip.source(), Ipv4HeaderView::ADDRESS_LENGTH);
    out.putBytes(ip.destination(), Ipv4HeaderView::ADDRESS_LENGTH);
    out.putBe16(ip.protocol()); // a zero byte, then the protocol
    out.putBe16(static_cast<uint16_t>(segmentLength));
    finalizeTransport(packet + headerLength, segmentLength, ip.protocol(), pseudo, sizeof(pseudo));
}

void finalizeIpv6(uint8_t* packet, uint32_t length)
{
    if (length < Ipv6HeaderView::LENGTH)
        ORRIN_RAISEF(ErrorCode::MALFORMED_DATA, "Packet is too small: %u.", length);
    const uint32_t payloadLength = length - Ipv6HeaderView::LENGTH;
    if (payloadLength > 0xFFFF)
        ORRIN_RAISEF(ErrorCode::TOO_MANY, "Packet is too large: %u.", length);
    Ipv6HeaderView ip(packet);
    ip.setPayloadLength(static_cast<uint16_t>(payloadLength));

    uint8_t pseudo[IPV6_PSEUDO_HEADER];
    FrameWriteCursor out(pseudo, sizeof(pseudo));
    out.putBytes(ip.source(), Ipv6HeaderView::ADDRESS_LENGTH);
    out.putBytes(ip.destination(), Ipv6HeaderView::ADDRESS_LENGTH);
    out.putBe32(payloadLength);
    out.putBe32(ip.nextHeader()); // three zero bytes, then the next header
    finalizeTransport(packet + Ipv6HeaderView::LENGTH, payloadLength, ip.nextHeader(), pseudo, sizeof(pseudo));
}

} // namespace

IpPacketsRebuilder::IpPacketsRebuilder(EthernetMessageWriterPtr writer, const cbytes& clientMac,
                                       const cbytes& serverMac)
    : writer(writer), clientSequence(0),
      serverSequence(0), clientEntity{&clientHeader, &client, &clientSequence}, serverEntity{&serverHeader, &server,
                                                                                             &serverSequence},
      lastRole(ROLE_NONE), responseInterval(0), clock(MonotonicClock::getSystemClock())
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

IpPacketsRebuilder::~IpPacketsRebuilder()
{}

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

EthernetHeader::TYPE IpPacketsRebuilder::determineIpVersion() const
{
    const uint32_t clientLength = client.getAddr().length();
    const uint32_t serverLength = server.getAddr().length();
    if (clientLength != serverLength)
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Unmatched IP address length: client = %u, server = %u.",
                     clientLength, serverLength);
    if (clientLength == Ipv4HeaderView::ADDRESS_LENGTH)
        return EthernetHeader::TYPE_IPV4;
    if (clientLength == Ipv6HeaderView::ADDRESS_LENGTH)
        return EthernetHeader::TYPE_IPV6;
    ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid IP address length: %u.", clientLength);
}

uint32_t IpPacketsRebuilder::buildIpHeaderTemplate(FrameWriteCursor& frame, uint16_t type, uint8_t protocol,
                                                   const Entity& from, const Entity& to)
{
    const Bytes& source = from.addrPort->getAddr();
    const Bytes& destination = to.addrPort->getAddr();
    if (type == EthernetHeader::TYPE_IPV4) {
        if (source.length() != Ipv4HeaderView::ADDRESS_LENGTH || destination.length() != Ipv4HeaderView::ADDRESS_LENGTH)
            ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid IP address length: %u.",
                         source.length() != Ipv4HeaderView::ADDRESS_LENGTH ? source.length() : destination.length());
        Ipv4HeaderView ip(take(frame, Ipv4HeaderView::LENGTH));
        ip.setVersionAndHeaderLength(Ipv4HeaderView::LENGTH);
        ip.setTypeOfService(0);
        ip.setTotalLength(0); // set when finalised
        ip.setIdentification(nextIdentification());
        ip.setFlagsAndFragmentOffset(Ipv4HeaderView::DONT_FRAGMENT);
        ip.setTimeToLive(HOP_LIMIT);
        ip.setProtocol(protocol);
        ip.setHeaderChecksum(0); // set when finalised
        ip.setSource(source.data());
        ip.setDestination(destination.data());
        return Ipv4HeaderView::LENGTH;
    }
    if (type == EthernetHeader::TYPE_IPV6) {
        if (source.length() != Ipv6HeaderView::ADDRESS_LENGTH || destination.length() != Ipv6HeaderView::ADDRESS_LENGTH)
            ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid IP address length: %u.",
                         source.length() != Ipv6HeaderView::ADDRESS_LENGTH ? source.length() : destination.length());
        Ipv6HeaderView ip(take(frame, Ipv6HeaderView::LENGTH));
        ip.setVersionClassAndFlow(0, 0);
        ip.setPayloadLength(0); // set when finalised
        ip.setNextHeader(protocol);
        ip.setHopLimit(HOP_LIMIT);
        ip.setSource(source.data());
        ip.setDestination(destination.data());
        return Ipv6HeaderView::LENGTH;
    }
    ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unsupported IP type: %u.", static_cast<uint32_t>(type));
}

uint32_t IpPacketsRebuilder::appendTcpOptions(uint16_t type, FrameWriteCursor& frame, TcpHeaderView& tcp)
{
    if (type != EthernetHeader::TYPE_IPV4 && type != EthernetHeader::TYPE_IPV6)
        ORRIN_RAISE(ErrorCode::UNSUPPORTED_METHOD, NO_MESSAGE);
    const uint16_t mss = static_cast<uint16_t>(MTU - ipHeaderLength(type) - TcpHeaderView::LENGTH);
    FrameWriteCursor options(take(frame, TCP_OPTIONS), TCP_OPTIONS);
    options.putU8(OPTION_MSS);
    options.putU8(OPTION_MSS_LENGTH);
    options.putBe16(mss);
    options.putU8(OPTION_NOP);
    options.putU8(OPTION_WINDOW_SCALE);
    options.putU8(OPTION_WINDOW_SCALE_LENGTH);
    options.putU8(WINDOW_SHIFT);
    options.putU8(OPTION_NOP);
    options.putU8(OPTION_NOP);
    options.putU8(OPTION_SACK_PERMITTED);
    options.putU8(OPTION_SACK_PERMITTED_LENGTH);
    tcp.setHeaderLength(TcpHeaderView::LENGTH + TCP_OPTIONS);
    return TCP_OPTIONS;
}

inline uint32_t IpPacketsRebuilder::beginFrame(FrameWriteCursor& frame, uint16_t type, uint8_t protocol,
                                               const Entity& from, const Entity& to)
{
    from.header->build(take(frame, EthernetHeader::LENGTH), type);
    const uint32_t packetStart = frame.offset();
    buildIpHeaderTemplate(frame, type, protocol, from, to);
    return packetStart;
}

inline uint32_t IpPacketsRebuilder::finishFrame(const FrameWriteCursor& frame, uint32_t packetStart)
{
    finalizeIpPacket(frameBuffer.getData() + packetStart, frame.offset() - packetStart);
    return frame.offset();
}

uint32_t IpPacketsRebuilder::buildTcpFrame(uint16_t type, const Entity& from, const Entity& to, uint8_t flags,
                                           uint32_t seq, uint32_t ack, bool withOptions, const uint8_t* data,
                                           uint32_t length)
{
    FrameWriteCursor frame(frameBuffer.getData(), FRAME_ROOM);
    const uint32_t packetStart = beginFrame(frame, type, PROTO_TCP, from, to);
    TcpHeaderView tcp(take(frame, TcpHeaderView::LENGTH));
    tcp.setSourcePort(from.addrPort->getPort());
    tcp.setDestinationPort(to.addrPort->getPort());
    tcp.setSequence(seq);
    tcp.setAcknowledgement(ack);
    tcp.setHeaderLength(TcpHeaderView::LENGTH);
    tcp.setFlags(flags);
    tcp.setWindow(TCP_WINDOW);
    tcp.setChecksum(0); // set when finalised
    tcp.setUrgentPointer(0);
    if (withOptions)
        appendTcpOptions(type, frame, tcp);
    putPayload(frame, data, length);
    return finishFrame(frame, packetStart);
}

void IpPacketsRebuilder::emit(uint32_t length, ROLE role)
{
    waitResponseInterval(role);
    writeMessage(frameBuffer.getData(), length);
}

void IpPacketsRebuilder::writeMessage(const uint8_t* frame, uint32_t length)
{
    writer->writeMessage(static_cast<const void*>(frame), length);
}

void IpPacketsRebuilder::waitResponseInterval(ROLE role)
{
    if (lastRole != ROLE_NONE && lastRole != role)
        clock->sleep(responseInterval);
    lastRole = role;
}

void IpPacketsRebuilder::writeTcpHandshake(TCP_HANDSHAKE_OP op)
{
    if (static_cast<uint32_t>(op) > HANDSHAKE_FULL)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    const EthernetHeader::TYPE type = determineIpVersion();
    const uint32_t cseq = clientSequence;
    const uint32_t sseq = serverSequence;

    uint32_t length = buildTcpFrame(type, clientEntity, serverEntity, TCP_SYN, cseq, 0, true, nullptr, 0);
    emit(length, ROLE_INITIATING);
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

void IpPacketsRebuilder::writeTcpPayloadEx(uint16_t type, Entity& from, Entity& to, const uint8_t* data,
                                           uint32_t length)
{
    const uint32_t segmentMax = MTU - ipHeaderLength(type) - TcpHeaderView::LENGTH;
    while (length != 0) {
        const uint32_t n = length < segmentMax ? length : segmentMax;
        const uint32_t x = *from.sequence;
        const uint32_t y = *to.sequence;
        uint32_t frameLength = buildTcpFrame(type, from, to, TCP_PSH_ACK, x, y, false, data, n);
        emit(frameLength, ROLE_INITIATING);
        *from.sequence = x + n;
        frameLength = buildTcpFrame(type, to, from, TCP_ACK, y, x + n, false, nullptr, 0);
        emit(frameLength, ROLE_ANSWERING);
        data += n;
        length -= n;
    }
}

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
    TcpHeaderView(packet + ipHeaderLength(type)).setFlags(TCP_FIN_ACK);
    finalizeIpPacket(packet, length - EthernetHeader::LENGTH);
    emit(length, ROLE_ANSWERING);
    *responder.sequence = r + 1;

    length = buildTcpFrame(type, initiator, responder, TCP_ACK, i + 1, r + 1, false, nullptr, 0);
    emit(length, ROLE_INITIATING);
    *initiator.sequence = i + 2;
    *responder.sequence = r + 2;
}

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

uint32_t IpPacketsRebuilder::getUdpPayloadRoom() const
{
    return udpPayloadRoom(determineIpVersion());
}

void IpPacketsRebuilder::writeUdpPacketEx(uint16_t type, Entity& from, Entity& to, const uint8_t* data, uint32_t length)
{
    const uint32_t room = udpPayloadRoom(type);
    const uint32_t n = length < room ? length : room;

    FrameWriteCursor frame(frameBuffer.getData(), FRAME_ROOM);
    const uint32_t packetStart = beginFrame(frame, type, PROTO_UDP, from, to);
    UdpHeaderView udp(take(frame, UdpHeaderView::LENGTH));
    udp.setSourcePort(from.addrPort->getPort());
    udp.setDestinationPort(to.addrPort->getPort());
    udp.setLength(0); // set when finalised
    udp.setChecksum(0);
    putPayload(frame, data, n);
    emit(finishFrame(frame, packetStart), ROLE_INITIATING);
}

void IpPacketsRebuilder::finalizeIpPacket(uint8_t* packet, uint32_t length)
{
    if (length == 0 || packet == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // The version nibble sits where every IP version keeps it.
    const uint32_t version = Ipv4HeaderView(packet).version();
    if (version == Ipv4HeaderView::VERSION)
        finalizeIpv4(packet, length);
    else if (version == Ipv6HeaderView::VERSION)
        finalizeIpv6(packet, length);
    else
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unsupported IP version: %u.", version);
}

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
    state.sum = (state.sum & 0xFFFFFFFFu) + (state.sum >> 32);
    state.odd ^= (length & 1) != 0;
}

uint16_t IpPacketsRebuilder::finishChecksum(const ChecksumState& state)
{
    const uint16_t native = static_cast<uint16_t>(~fold(state.sum));
    uint8_t wire[2];
    std::memcpy(wire, &native, 2);
    return static_cast<uint16_t>((wire[0] << 8) | wire[1]);
}

uint16_t IpPacketsRebuilder::computeChecksum(const uint8_t* data, uint32_t length)
{
    ChecksumState state;
    updateChecksum(state, data, length);
    return finishChecksum(state);
}

} // namespace orrin
