/*
 * Keeps an Ethernet source and destination address pair and writes it with a chosen EtherType in
 * front of a packet. MAC addresses are checked for length when set, and a new header starts with
 * both addresses zeroed.
 */
#include "orrin_ethernet_header.h"

#include "orrin_endian_util.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

namespace {

void checkMac(const cbytes& mac)
{
    // Only addresses of exactly MAC_LENGTH bytes with data are accepted.
    if (mac.length != EthernetHeader::MAC_LENGTH || mac.data == nullptr)
        ORRIN_RAISEF(ErrorCode::MALFORMED_DATA, "Invalid MAC address length: %u.", mac.length);
}

} // namespace

EthernetHeader::EthernetHeader()
{
    std::memset(header, 0, sizeof(header));
}

void EthernetHeader::setSource(const cbytes& mac)
{
    checkMac(mac);
    std::memcpy(header + SOURCE, mac.data, MAC_LENGTH);
}

void EthernetHeader::setDestination(const cbytes& mac)
{
    checkMac(mac);
    std::memcpy(header + DESTINATION, mac.data, MAC_LENGTH);
}

// Needs at least LENGTH bytes at buffer. The EtherType is not stored, so one header can frame IPv4
// and IPv6 alike, and the return value is always LENGTH.
uint32_t EthernetHeader::build(uint8_t* buffer, uint16_t type) const
{
    if (buffer == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    std::memcpy(buffer, header, ETHER_TYPE); // both addresses
    EndianUtil::putBe16(buffer + ETHER_TYPE, type);
    return LENGTH;
}

} // namespace orrin
