/*
 * Splits host:port text at the last ':' into a host string and a port, using the default port when
 * there is no colon, and orders values by case-insensitive host, then port.
 */
#include "orrin_inet_name_port.h"

#include "orrin_atoi_parser.h"
#include "orrin_system.h"

namespace orrin {

void InetNamePort::clear()
{
    host.clear();
    port = 0;
}

void InetNamePort::parse(const cstring& text, uint16_t defaultPort)
{
    const cstring whole(text.data != nullptr ? text.data : "", text.data != nullptr ? text.length : 0);
    uint32_t hostLength = whole.length;
    int32_t number = defaultPort;
    // "db:5432" gives the host "db" and the port 5432; "db" alone keeps defaultPort.
    for (uint32_t i = whole.length; i > 0; --i) {
        if (whole.data[i - 1] != ':')
            continue;
        hostLength = i - 1;
        const char* end = nullptr;
        number = AtoiParser<char>::parseInt(cstring(whole.data + i, whole.length - i), &end, 10, 0);
        // The range is checked first, so a well-formed number above 65535 gets its own message.
        if (end != nullptr && number > 65535)
            ORRIN_RAISEF(ErrorCode::MALFORMED_TEXT, "Port number too large in <host>:<port>: %a.", &whole);
        if (end == nullptr || number < 0)
            ORRIN_RAISEF(ErrorCode::MALFORMED_TEXT, "Invalid port number in <host>:<port>: %a.", &whole);
        break;
    }
    // Text such as ":80" or an empty string has no host and raises.
    if (hostLength == 0)
        ORRIN_RAISEF(ErrorCode::MALFORMED_TEXT, "No host in <host>:<port>: %a.", &whole);
    host.assign(whole.data, hostLength);
    port = static_cast<uint16_t>(number);
}

int InetNamePort::compare(const InetNamePort& other) const
{
    // Hosts that differ only in case compare equal, and the port then decides.
    int order = host.casecmp(other.host);
    if (order != 0)
        return order;
    return static_cast<int>(port) - static_cast<int>(other.port);
}

} // namespace orrin
