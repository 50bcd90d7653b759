#ifndef ORRIN_INET_IF_ADDR_H
#define ORRIN_INET_IF_ADDR_H

#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_cstring.h"

#include <cstdint>

namespace orrin {

// An interface address: IP address, network mask of the same length, and
// an optional port (-1 when none), as written "addr[:port][/prefix]".
class InetIfAddr {
public:
    // parseCidrEx flags.
    static constexpr uint32_t PREFIX_OPTIONAL = 1; // no "/prefix" means the full length
    static constexpr uint32_t WITH_PORT = 2;       // the text after the last ':' is a port

    InetIfAddr() : port(-1) {}
    InetIfAddr(const InetIfAddr&) = default;
    InetIfAddr& operator=(const InetIfAddr&) = default;
    virtual ~InetIfAddr() = default;

    void setAddr(const Bytes& value) { addr = value; }
    const Bytes& getAddr() const { return addr; }
    void setMask(const Bytes& value) { mask = value; }
    const Bytes& getMask() const { return mask; }
    // The port when it is 0..65535, else -1.
    int getPort() const { return port >= 0 && port <= 65535 ? port : -1; }

    // Parses "addr[:port][/prefix]" under the flags; false (the object
    // unchanged) when the text does not fit. With WITH_PORT an IPv6 address
    // needs a port appended, since the text after its last ':' is taken as
    // the port.
    bool parseCidrExCalmly(const cstring& text, uint32_t flags);
    bool parseCidrCalmly(const cstring& text) { return parseCidrExCalmly(text, 0); }
    // Raising forms: ErrorCode::MALFORMED_TEXT "Invalid CIDR: %a." with the whole text.
    void parseCidr(const cstring& text) { parseCidrEx(text, 0); }
    void parseCidrEx(const cstring& text, uint32_t flags);

    // Address OR NOT mask, byte by byte; empty when the lengths differ.
    Bytes getBroadcastAddr() const;
    // True when address, mask and candidate have one length and the
    // candidate lies in the network (three empty values count as inside).
    bool contains(const cbytes& candidate) const;

private:
    Bytes addr;
    Bytes mask;
    int32_t port;
};

} // namespace orrin

#endif
