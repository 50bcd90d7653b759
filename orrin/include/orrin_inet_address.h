#ifndef ORRIN_INET_ADDRESS_H
#define ORRIN_INET_ADDRESS_H

#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_cstring.h"
#include "orrin_list.h"
#include "orrin_string.h"

#include <cstdint>

namespace orrin {

// A list of IP addresses, each 4 (IPv4) or 16 (IPv6) bytes in network order.
typedef List<Bytes> BytesL;

// Conversions between numeric address text and address bytes, and lookups
// through the system resolver. An address is a Bytes of 4 or 16 bytes in
// network order; an empty Bytes stands for no address. No state is kept.
//
// Numbers inside the text are read by the library's integer parser without
// flags: a leading '+' is accepted, a number with a leading zero followed by
// more digits ("01", "0db8") is rejected, no white space is skipped.
class InetAddress {
public:
    // Mode of resolveAddrs: CALMLY gives an empty list for a name that does
    // not resolve; any other value raises.
    enum RESOLVE { RAISE = 0, CALMLY = 1 };

    // The system host name; a failing gethostname raises ErrorCode::SYSCALL_FAILED
    // "Failed at gethostname().".
    static String getLocalName();

    // Dotted IPv4 text (four decimal parts 0..255, one trailing '.'
    // tolerated) to 4 bytes; empty when the text is not valid.
    static Bytes parseNumericIpv4Name(const cbytes& text);
    // IPv6 text to 16 bytes (groups of up to 0xFFFF, one "::", an optional
    // dotted IPv4 tail after a qualifying ffff group); empty when not valid.
    static Bytes parseNumericIpv6Name(const cstring& text);
    // Chooses the parser by the first '.' or ':' of the text; empty when
    // there is neither or the text does not parse. Never raises.
    static Bytes parseNumericNameCalmly(const cbytes& text);
    // As parseNumericNameCalmly; an unparsable text raises ErrorCode::INVALID_ARGUMENT
    // "Invalid ip address: '%.*s'".
    static Bytes parseNumericName(const cstring& text);

    // "a.b.c.d" for 4 bytes, "::ffff:a.b.c.d" for an IPv4-mapped address,
    // else lower-case hexadecimal groups with the longest zero run (the
    // first of equal ones, also a single zero group) written as "::". Any
    // other length raises ErrorCode::INVALID_ARGUMENT "Invalid IP address. (length=%d)".
    static String makeNumericName(const cbytes& address);

    // A 16-byte address of the form ::ffff:a.b.c.d.
    static bool isIpv4Mapped(const cbytes& address);
    // The IPv4 address inside a mapped address, else a copy of the input.
    static Bytes unmapIpv4(const cbytes& address);

    // Every IPv4 and IPv6 address the system resolver gives for the name, in
    // its order, duplicates kept. A name that does not resolve raises
    // ErrorCode::HOST_UNRESOLVED "Unknown host name: %s" unless mode is CALMLY (empty list); a
    // null name raises ErrorCode::ARGUMENT_REQUIRED "Unknown host name: (null)." likewise.
    static BytesL resolveAddrs(const char* name, RESOLVE mode);
    // The first address of the name; an empty answer raises ErrorCode::NOT_FOUND
    // "Hostname not found: '%s'", an unknown name as resolveAddrs.
    static Bytes getHostAddr(const char* name);
    // As above; a NUL inside the name raises ErrorCode::INVALID_ARGUMENT "Invalid host name: '%s'".
    static Bytes getHostAddr(const String& name);
    // Every address of the name, or an empty list; never raises for an
    // unknown name.
    static BytesL findHostAddrs(const char* name);
    // As above with the NUL check of getHostAddr(const String&).
    static BytesL findHostAddrs(const String& name);
};

} // namespace orrin

#endif
