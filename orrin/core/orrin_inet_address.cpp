/*
 * Converts IP addresses between text and raw bytes (4 for IPv4, 16 for IPv6) and resolves host
 * names to such bytes. IPv4 text is read as four dotted decimal parts. IPv6 text is first read
 * into a list of items (groups, at most one "::" gap and an optional dotted IPv4 tail), which a
 * second pass lays out into 16 bytes. The Calmly parsers return an empty Bytes on bad input, while
 * parseNumericName and getHostAddr raise. Printing shortens the longest run of zero groups to
 * "::".
 */
#include "orrin_inet_address.h"

#include "orrin_atoi_parser.h"
#include "orrin_inet_sys_default_addr_enumerator.h"
#include "orrin_system.h"

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orrin {

namespace {

// Reads one unsigned number of the given base from [p, end) without flags;
// false when there is none or it exceeds max.
bool readNumber(const char* p, const char* end, uint32_t base, uint32_t max, uint32_t* value, const char** after)
{
    // An empty range has no number, so "1..2.3" fails at the empty part.
    if (p >= end)
        return false;
    const char* stop = nullptr;
    uint32_t v = AtoiParser<char>::parseUint(cstring(p, static_cast<uint32_t>(end - p)), &stop, base, 0);
    // A null stop means no digits were read; the max check rejects values such as "256" in IPv4 or
    // "10000" in an IPv6 group.
    if (stop == nullptr || v > max)
        return false;
    *value = v;
    *after = stop;
    return true;
}

// Four dotted decimal parts filling out[0..3]; one '.' after the last part
// is tolerated, nothing else may follow.
bool readIpv4(const char* p, const char* end, uint8_t* out)
{
    for (int part = 0; part < 4; ++part) {
        uint32_t value;
        if (!readNumber(p, end, 10, 255, &value, &p))
            return false;
        out[part] = static_cast<uint8_t>(value);
        if (part < 3) {
            if (p >= end || *p != '.')
                return false;
            ++p;
        }
    }
    return p == end || (*p == '.' && p + 1 == end);
}

// One item of IPv6 text: a group, the "::" gap, or a dotted IPv4 tail.
struct Ipv6Item {
    enum Kind { GROUP, GAP, TAIL } kind;
    // Used only when kind is GROUP.
    uint32_t value;
};

// A dotted tail may follow an ffff group when only zero groups stand
// before it: exactly five reaching the start, or a "::" that opens the text
// or follows a non-zero group.
bool tailQualifies(const Ipv6Item* items, int ffffIndex)
{
    int j = ffffIndex - 1;
    int zeros = 0;
    while (j >= 0 && items[j].kind == Ipv6Item::GROUP && items[j].value == 0) {
        ++zeros;
        --j;
    }
    if (j < 0)
        return zeros == 5 && ffffIndex > 0;
    if (items[j].kind != Ipv6Item::GAP)
        return false;
    return j == 0 || (items[j - 1].kind == Ipv6Item::GROUP && items[j - 1].value != 0);
}

// Tells a dotted tail apart from further hex groups, so "::ffff:1:2" keeps being read as groups.
bool hasDotBeforeColon(const char* p, const char* end)
{
    for (; p < end && *p != ':'; ++p) {
        if (*p == '.')
            return true;
    }
    return false;
}

} // namespace

String InetAddress::getLocalName()
{
    char buffer[8192];
    if (gethostname(buffer, sizeof(buffer)) != 0)
        ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at gethostname().");
    // gethostname may leave a truncated name without a terminator, so the last byte is forced to
    // '\0'.
    buffer[sizeof(buffer) - 1] = '\0';
    return String(buffer);
}

Bytes InetAddress::parseNumericIpv4Name(const cbytes& text)
{
    uint8_t out[4];
    if (text.data == nullptr)
        return Bytes();
    const char* p = reinterpret_cast<const char*>(text.data);
    if (!readIpv4(p, p + text.length, out))
        return Bytes();
    return Bytes(out, 4);
}

Bytes InetAddress::parseNumericIpv6Name(const cstring& text)
{
    if (text.data == nullptr || text.length == 0)
        return Bytes();
    const char* p = text.data;
    const char* const end = p + text.length;
    Ipv6Item items[8];
    uint8_t tail[4] = {0, 0, 0, 0};
    int count = 0;  // items held
    int places = 0; // places they take (a tail takes two)
    int gap = -1;   // item index of "::"

    // A leading colon is valid only as the start of "::".
    if (*p == ':') {
        if (p + 1 >= end || p[1] != ':')
            return Bytes();
        items[count++] = {Ipv6Item::GAP, 0};
        gap = 0;
        places = 1;
        p += 2;
        if (p < end && *p == ':') {
            ++p; // ":::1" reads as "::1"; a group must follow
            if (p == end)
                return Bytes();
        }
    }
    while (p < end) {
        // Checked before each group is read, so a ninth place is rejected.
        if (places == 8)
            return Bytes();
        uint32_t value;
        if (!readNumber(p, end, 16, 0xFFFF, &value, &p))
            return Bytes();
        items[count++] = {Ipv6Item::GROUP, value};
        ++places;
        if (p == end)
            break;
        if (*p != ':')
            return Bytes();
        // places <= 6 leaves room for the two places the tail takes; the tail must run to the end
        // of the text.
        if (value == 0xFFFF && places <= 6 && tailQualifies(items, count - 1) && hasDotBeforeColon(p + 1, end)) {
            if (!readIpv4(p + 1, end, tail))
                return Bytes();
            items[count++] = {Ipv6Item::TAIL, 0};
            places += 2;
            p = end;
            break;
        }
        if (p + 1 < end && p[1] == ':') {
            // A second "::" is rejected, and so is one that would need a ninth place.
            if (gap >= 0 || places == 8)
                return Bytes();
            gap = count;
            items[count++] = {Ipv6Item::GAP, 0};
            ++places;
            p += 2;
            // A third colon after "::" is skipped, as at the start; "1::" ends here with the gap
            // as the last item.
            if (p < end && *p == ':')
                ++p;
            else if (p == end)
                break;
            if (p == end)
                return Bytes(); // three colons at the end
            continue;
        }
        // A single ':' separates two groups.
        ++p;
        if (p == end)
            return Bytes(); // a single ':' at the end
    }
    // Without a gap exactly eight places are needed; with one, the gap counts as a place, so it
    // always stands for at least one zero group.
    if (gap < 0 ? places != 8 : places > 8)
        return Bytes();

    Bytes result;
    bytes out = result.getWritable(16);
    // Zeroed first so that the groups the gap skips read as zero.
    std::memset(out.data, 0, 16);
    int slot = 0;
    for (int i = 0; i < count; ++i) {
        switch (items[i].kind) {
        case Ipv6Item::GROUP:
            out.data[slot * 2] = static_cast<uint8_t>(items[i].value >> 8);
            out.data[slot * 2 + 1] = static_cast<uint8_t>(items[i].value);
            ++slot;
            break;
        case Ipv6Item::GAP:
            // The other items take places - 1 slots, and the gap fills the rest; for "::1" places
            // is 2, so the gap covers 7 groups and 1 lands in bytes 14-15.
            slot += 8 - (places - 1);
            break;
        case Ipv6Item::TAIL:
            std::memcpy(out.data + slot * 2, tail, 4);
            slot += 2;
            break;
        }
    }
    result.fix(16);
    return result;
}

Bytes InetAddress::parseNumericNameCalmly(const cbytes& text)
{
    if (text.data == nullptr)
        return Bytes();
    for (uint32_t i = 0; i < text.length; ++i) {
        if (text.data[i] == '.')
            return parseNumericIpv4Name(text);
        if (text.data[i] == ':')
            return parseNumericIpv6Name(cstring(reinterpret_cast<const char*>(text.data), text.length));
    }
    return Bytes();
}

Bytes InetAddress::parseNumericName(const cstring& text)
{
    Bytes result = parseNumericNameCalmly(cbytes(reinterpret_cast<const uint8_t*>(text.data), text.length));
    // An empty result means any parse failure, which is raised as INVALID_ARGUMENT.
    if (result.isEmpty())
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid ip address: '%.*s'", static_cast<int>(text.length),
                     text.data != nullptr ? text.data : "");
    return result;
}

String InetAddress::makeNumericName(const cbytes& address)
{
    String text;
    const uint8_t* a = address.data;
    if (address.length == 4) {
        text.format("%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
        return text;
    }
    // Lengths other than 4 or 16 raise INVALID_ARGUMENT.
    if (address.length != 16)
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid IP address. (length=%d)", static_cast<int>(address.length));
    if (isIpv4Mapped(address)) {
        text.format("::ffff:%d.%d.%d.%d", a[12], a[13], a[14], a[15]);
        return text;
    }
    uint32_t groups[8];
    for (int i = 0; i < 8; ++i)
        groups[i] = (static_cast<uint32_t>(a[i * 2]) << 8) | a[i * 2 + 1];
    int bestStart = -1;
    int bestLength = 0;
    // Strict > keeps the first of equally long zero runs, and a single zero group also counts as a
    // run.
    for (int i = 0; i < 8;) {
        if (groups[i] != 0) {
            ++i;
            continue;
        }
        int start = i;
        while (i < 8 && groups[i] == 0)
            ++i;
        if (i - start > bestLength) {
            bestStart = start;
            bestLength = i - start;
        }
    }
    // For 1:0:0:2:0:0:0:3 the best run starts at 4 with length 3, giving "1:0:0:2::3"; all zeros
    // give "::".
    for (int i = 0; i < 8; ++i) {
        if (i == bestStart) {
            // The separator after the previous group supplies the first colon, so mid-text gaps
            // append just one; a trailing run gives "1::".
            text.append(i == 0 ? "::" : ":");
            i += bestLength - 1;
            continue;
        }
        text.appendFormat("%x", groups[i]);
        if (i < 7)
            text.append(':');
    }
    return text;
}

bool InetAddress::isIpv4Mapped(const cbytes& address)
{
    static const uint8_t prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    // Checks for ten zero bytes followed by ff ff.
    return address.length == 16 && address.data != nullptr && std::memcmp(address.data, prefix, 12) == 0;
}

Bytes InetAddress::unmapIpv4(const cbytes& address)
{
    if (isIpv4Mapped(address))
        return Bytes(address.data + 12, 4);
    // Anything that is not mapped is copied unchanged.
    return Bytes(address);
}

BytesL InetAddress::resolveAddrs(const char* name, RESOLVE mode)
{
    // CALMLY leaves out the enumerator's RAISE flag.
    uint32_t flags = mode == CALMLY ? 0 : InetSysDefaultAddrEnumerator::RAISE;
    InetSysDefaultAddrEnumerator enumerator(name, 0, flags, 0, 0);
    BytesL found;
    while (!enumerator.isEnd()) {
        const SocketAddrInfo& info = enumerator.next();
        if (info.family == AF_INET) {
            const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(info.address);
            found.push_back(Bytes(reinterpret_cast<const uint8_t*>(&in->sin_addr), 4));
        } else if (info.family == AF_INET6) {
            const sockaddr_in6* in6 = reinterpret_cast<const sockaddr_in6*>(info.address);
            found.push_back(Bytes(reinterpret_cast<const uint8_t*>(&in6->sin6_addr), 16));
        } else {
            // Families other than IPv4 and IPv6 are reported and skipped.
            ORRIN_REPORTF(8, ErrorCode::UNSUPPORTED_METHOD, "Unknown protocol family: %d", info.family);
        }
    }
    return found;
}

Bytes InetAddress::getHostAddr(const char* name)
{
    BytesL found = resolveAddrs(name, RAISE);
    // Only the first resolved address is returned; none at all raises NOT_FOUND.
    if (found.empty())
        ORRIN_RAISEF(ErrorCode::NOT_FOUND, "Hostname not found: '%s'", name);
    return found.front();
}

Bytes InetAddress::getHostAddr(const String& name)
{
    // Names that fail isCstring raise INVALID_ARGUMENT before any lookup.
    if (!name.isCstring())
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid host name: '%s'", name.c_str());
    return getHostAddr(name.c_str());
}

BytesL InetAddress::findHostAddrs(const char* name)
{
    return resolveAddrs(name, CALMLY);
}

BytesL InetAddress::findHostAddrs(const String& name)
{
    if (!name.isCstring())
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid host name: '%s'", name.c_str());
    return findHostAddrs(name.c_str());
}

} // namespace orrin
