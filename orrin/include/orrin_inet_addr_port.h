#ifndef ORRIN_INET_ADDR_PORT_H
#define ORRIN_INET_ADDR_PORT_H

#include "orrin_bytes.h"
#include "orrin_cstring.h"
#include "orrin_list.h"
#include "orrin_string.h"

#include <cstdint>

namespace orrin {

// An IP address (4 or 16 bytes, empty when unset) with a port. Copies share
// the address bytes until one side writes.
class InetAddrPort {
public:
    // toString flags.
    static constexpr uint32_t UNMAP_IPV4 = 1; // print an IPv4-mapped address as dotted IPv4
    static constexpr uint32_t NO_PORT = 2;    // leave out ":port"

    InetAddrPort() : port(0) {}
    // The bytes are stored as they are (no length check).
    InetAddrPort(const Bytes& addr, uint16_t port) : addr(addr), port(port) {}
    // The default state, then parse.
    explicit InetAddrPort(const cstring& text);
    InetAddrPort(const InetAddrPort&) = default;
    InetAddrPort& operator=(const InetAddrPort&) = default;
    virtual ~InetAddrPort() = default;

    // Reads "<ipaddr>:<port>", split at the last ':' (IPv6 is not
    // bracketed: "::1:80" is ::1 port 80). Raises ErrorCode::MALFORMED_TEXT "Invalid
    // <ipaddr>:<port>: %s." without ':', "Invalid port number in
    // <ipaddr>:<port>: %s." or "Port number too large in <ipaddr>:<port>:
    // %s." for a bad port (text after the number is ignored), and ErrorCode::INVALID_ARGUMENT
    // "Invalid ip address: '%.*s'" for a non-numeric address. On failure the
    // object is unchanged.
    void parse(const cstring& text);

    void setAddr(const Bytes& value) { addr = value; }
    const Bytes& getAddr() const { return addr; }
    void setPort(uint16_t value) { port = value; }
    uint16_t getPort() const { return port; }

    // The numeric address (see the flags) followed by ":port". An address of
    // a length other than 4 or 16 raises ErrorCode::INVALID_ARGUMENT "Invalid IP address.
    // (length=%d)".
    String toString(uint32_t flags) const;
    String toString() const { return toString(0); }

    // Addresses by Bytes::compare, then this port minus the other port.
    int compare(const InetAddrPort& other) const;

private:
    Bytes addr;
    uint16_t port;
};

// Strict weak ordering by address bytes, then port.
struct InetAddrPortCompPred {
    bool operator()(const InetAddrPort& a, const InetAddrPort& b) const { return a.compare(b) < 0; }
};

typedef List<InetAddrPort> InetAddrPortL;

} // namespace orrin

#endif
