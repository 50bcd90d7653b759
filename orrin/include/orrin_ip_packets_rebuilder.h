#ifndef ORRIN_IP_PACKETS_REBUILDER_H
#define ORRIN_IP_PACKETS_REBUILDER_H

#include "orrin_byte_buffer.h"
#include "orrin_cbytes.h"
#include "orrin_ethernet_header.h"
#include "orrin_ethernet_message_writer.h"
#include "orrin_inet_addr_port.h"
#include "orrin_monotonic_clock.h"
#include "orrin_noncopyable.h"

#include <cstdint>

namespace orrin {

// Synthesises the Ethernet frames of one client/server conversation: TCP
// handshakes, data with acknowledgements, shutdowns and UDP datagrams over
// IPv4 or IPv6, with correct lengths, checksums, sequence and acknowledgement
// numbers. It keeps one sequence number per side and no TCP state. Every
// frame is assembled in place in one buffer sized at construction and handed
// whole to the writer.
//
// Between frames it paces the exchange: when the role changes from the
// initiating side (SYN, final handshake ACK, data segments, the shutdown
// initiator's FIN and ACK, every UDP datagram) to the answering side or
// back, the calling thread sleeps for the response interval.
//
// Used by one thread at a time. Failures are raised before the failing frame
// reaches the writer; frames written earlier in the same call stay written.
// Address errors raise ErrorCode::INVALID_ARGUMENT: "Unmatched IP address length: client = %u,
// server = %u." or "Invalid IP address length: %u." (also when none is set).
class IpPacketsRebuilder : private noncopyable {
public:
    enum INITIATOR { CLIENT = 0, SERVER = 1 };
    enum TCP_HANDSHAKE_OP { HANDSHAKE_SYN = 0, HANDSHAKE_SYN_SYNACK = 1, HANDSHAKE_FULL = 2 };

    // One endpoint as the builder sees it; points into the builder's fields.
    struct Entity {
        EthernetHeader* header;
        InetAddrPort* addrPort;
        uint32_t* sequence;
    };

    // Running Internet checksum over several pieces; odd remembers whether
    // the bytes so far were of odd count, so that the next piece pairs its
    // bytes the other way.
    struct ChecksumState {
        uint64_t sum = 0;
        bool odd = false;
    };

    // Process-wide source of IPv4 identifications, incremented atomically;
    // the first identification is 1.
    static int32_t ipIdentification;

    static constexpr uint32_t FRAME_BUFFER_SIZE = 65642;

    // MTU 1500, no addresses, response interval 0; the two sequence numbers
    // are drawn from the process randomizer, client first. An empty writer
    // raises ErrorCode::ARGUMENT_REQUIRED; a MAC of other than 6 bytes ErrorCode::MALFORMED_DATA.
    IpPacketsRebuilder(EthernetMessageWriterPtr writer, const cbytes& clientMac, const cbytes& serverMac);
    virtual ~IpPacketsRebuilder();

    // Replace an endpoint's address and port; sequence numbers stay.
    void setClient(const InetAddrPort& addrPort);
    const InetAddrPort& getClient() const { return client; }
    void setServer(const InetAddrPort& addrPort);
    const InetAddrPort& getServer() const { return server; }
    void setResponseInterval(uint32_t ms) { responseInterval = ms; }
    // The clock whose sleep paces the exchange (the system clock by
    // default); an empty pointer raises ErrorCode::ARGUMENT_REQUIRED.
    void setClock(const MonotonicClockPtr& value);

    // SYN; SYN and SYN/ACK; or the full three frames (the default). An op
    // above 2 raises ErrorCode::ARGUMENT_REQUIRED.
    void writeTcpHandshake(TCP_HANDSHAKE_OP op = HANDSHAKE_FULL);
    // Data from who (CLIENT, else the server) in segments of at most the
    // MSS, each acknowledged by the receiver. Length 0 writes nothing; null
    // data with a length raises ErrorCode::ARGUMENT_REQUIRED.
    void writeTcpPayload(INITIATOR who, const uint8_t* data, uint32_t length);
    // FIN, ACK, FIN, ACK started by who; who other than 0 or 1 raises ErrorCode::ARGUMENT_REQUIRED.
    void writeTcpShutdown(INITIATOR who);
    // One datagram with the first MTU - IP header - 8 bytes; the rest is
    // dropped. Length 0 writes nothing; null data with a length raises ErrorCode::ARGUMENT_REQUIRED.
    void writeUdpPacket(INITIATOR who, const uint8_t* data, uint32_t length);
    void writeUdpPacket(INITIATOR who, const cbytes& data) { writeUdpPacket(who, data.data, data.length); }
    // The most payload bytes writeUdpPacket puts in its datagram between the
    // two endpoints: MTU - IP header - 8 (0 when the MTU is smaller). The
    // endpoints' IP versions must match, as for writing.
    uint32_t getUdpPayloadRoom() const;

    // Sets the length fields and the header and transport checksums of the
    // IPv4 or IPv6 packet of length bytes at packet (TCP and UDP only get a
    // transport checksum; a UDP checksum of 0 goes out as 0xFFFF). Length 0
    // or a null packet raises ErrorCode::ARGUMENT_REQUIRED, a version other than 4 and 6 ErrorCode::UNSUPPORTED
    // "Unsupported IP version: %u.", a packet above 65535 bytes (IPv4) or a
    // payload above 65535 bytes (IPv6) ErrorCode::TOO_MANY "Packet is too large: %u.",
    // a packet shorter than its own header ErrorCode::MALFORMED_DATA "Packet is too small: %u.".
    static void finalizeIpPacket(uint8_t* packet, uint32_t length);

    // RFC 1071 Internet checksum. updateChecksum adds a piece; finishChecksum
    // gives the complemented 16-bit result as a number to store big-endian.
    static void updateChecksum(ChecksumState& state, const uint8_t* data, uint32_t length);
    static uint16_t finishChecksum(const ChecksumState& state);
    static uint16_t computeChecksum(const uint8_t* data, uint32_t length);

private:
    enum ROLE { ROLE_NONE, ROLE_INITIATING, ROLE_ANSWERING };

    // Chooses IPv4 or IPv6 from the two address lengths.
    EthernetHeader::TYPE determineIpVersion() const;
    // IP header template with zero lengths and checksum; returns its length.
    // A type other than the two EtherTypes raises ErrorCode::UNSUPPORTED "Unsupported IP
    // type: %u.".
    static uint32_t buildIpHeaderTemplate(uint8_t* buffer, uint16_t type, uint8_t protocol, const Entity& from,
                                          const Entity& to);
    // The SYN options after the 20-byte TCP header at tcpHeader, with the
    // data offset updated; returns 12.
    uint32_t appendTcpOptions(uint16_t type, uint8_t* tcpHeader) const;
    // Builds and finalises one TCP frame at the start of the frame buffer;
    // returns the frame length.
    uint32_t buildTcpFrame(uint16_t type, const Entity& from, const Entity& to, uint8_t flags, uint32_t seq,
                           uint32_t ack, bool withOptions, const uint8_t* data, uint32_t length);
    // Paces, then hands the first length bytes of the frame buffer over.
    void emit(uint32_t length, ROLE role);
    void writeMessage(const uint8_t* frame, uint32_t length);
    void writeTcpPayloadEx(uint16_t type, Entity& from, Entity& to, const uint8_t* data, uint32_t length);
    void writeUdpPacketEx(uint16_t type, Entity& from, Entity& to, const uint8_t* data, uint32_t length);
    void waitResponseInterval(ROLE role);

    EthernetMessageWriterPtr writer;
    EthernetHeader clientHeader;
    EthernetHeader serverHeader;
    uint32_t mtu;
    InetAddrPort client;
    InetAddrPort server;
    uint32_t clientSequence;
    uint32_t serverSequence;
    Entity clientEntity;
    Entity serverEntity;
    ByteBuffer frameBuffer;
    ROLE lastRole;
    uint32_t responseInterval;
    MonotonicClockPtr clock;
};

} // namespace orrin

#endif
