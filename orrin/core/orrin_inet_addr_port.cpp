/*
 * Parses and prints a numeric IP address with a port, splitting at the last ':' so that IPv6
 * colons stay with the address, and orders values by address bytes, then by port. Parsing raises
 * MALFORMED_TEXT for a missing colon or a bad port, and the fields are assigned only after both
 * the port and the address have parsed.
 */
#include "orrin_inet_addr_port.h"

#include "orrin_atoi_parser.h"
#include "orrin_inet_address.h"
#include "orrin_system.h"

namespace orrin {

namespace {

// The index of the last ':' in the text, or -1.
int64_t lastColon(const cstring& text)
{
    for (uint32_t i = text.length; i > 0; --i) {
        if (text.data[i - 1] == ':')
            return i - 1;
    }
    return -1;
}

} // namespace

InetAddrPort::InetAddrPort(const cstring& text) : port(0)
{
    parse(text);
}

void InetAddrPort::parse(const cstring& text)
{
    // Null data is read as empty text, so the colon search and the error message both see a valid
    // zero-length string.
    const char* data = text.data != nullptr ? text.data : "";
    const cstring whole(data, text.data != nullptr ? text.length : 0);
    // For example, "::1:80" splits at index 3 into the address "::1" and the port 80.
    int64_t colon = lastColon(whole);
    if (colon < 0)
        ORRIN_RAISEF(ErrorCode::MALFORMED_TEXT, "Invalid <ipaddr>:<port>: %a.", &whole);
    const char* end = nullptr;
    cstring portText(data + colon + 1, whole.length - static_cast<uint32_t>(colon) - 1);
    int32_t number = AtoiParser<char>::parseInt(portText, &end, 10, 0);
    if (end == nullptr || number < 0)
        ORRIN_RAISEF(ErrorCode::MALFORMED_TEXT, "Invalid port number in <ipaddr>:<port>: %a.", &whole);
    if (number > 65535)
        ORRIN_RAISEF(ErrorCode::MALFORMED_TEXT, "Port number too large in <ipaddr>:<port>: %a.", &whole);
    // A non-numeric address raises INVALID_ARGUMENT here, before addr or port is touched.
    Bytes parsed = InetAddress::parseNumericName(cstring(data, static_cast<uint32_t>(colon)));
    addr = parsed;
    port = static_cast<uint16_t>(number);
}

String InetAddrPort::toString(uint32_t flags) const
{
    String text = (flags & UNMAP_IPV4) != 0 ? InetAddress::makeNumericName(InetAddress::unmapIpv4(addr))
                                            : InetAddress::makeNumericName(addr);
    if ((flags & NO_PORT) == 0)
        text.appendFormat(":%u", static_cast<uint32_t>(port));
    return text;
}

int InetAddrPort::compare(const InetAddrPort& other) const
{
    int order = addr.compare(other.addr);
    if (order != 0)
        return order;
    // Both ports lie in 0..65535, so their difference cannot overflow an int.
    return static_cast<int>(port) - static_cast<int>(other.port);
}

} // namespace orrin
