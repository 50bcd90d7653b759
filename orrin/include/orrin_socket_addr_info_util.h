#ifndef ORRIN_SOCKET_ADDR_INFO_UTIL_H
#define ORRIN_SOCKET_ADDR_INFO_UTIL_H

#include "orrin_cbytes.h"
#include "orrin_dns_resource_record.h"
#include "orrin_socket_addr_info.h"
#include "orrin_socket_addr_info_array.h"

#include <cstdint>

namespace orrin {

// Builders with which every resolver turns an address or a DNS answer into
// address records. Family arguments: 0 any, 2 IPv4 only, 10 IPv6 only. They
// raise nothing but the out-of-memory error of a growing array.
class SocketAddrInfoUtil {
public:
    // Fills one record from 4 or 16 address bytes with the port in network
    // order; false when the family excludes the address or its length is
    // neither (the record must then not be used).
    static bool makeAddrInfo(SocketAddrInfo* out, int family, int socktype, int protocol, uint16_t port,
                             const cbytes& addr);
    // One record per usable A (family 0 or 2) or AAAA (family 0 or 10)
    // answer, in list order; other types are skipped. The array grows at
    // most once. Returns the number appended.
    static uint32_t appendDnsAnswers(SocketAddrInfoArray* out, int family, int socktype, int protocol, uint16_t port,
                                     const DnsResourceRecordL& answers);
};

} // namespace orrin

#endif
