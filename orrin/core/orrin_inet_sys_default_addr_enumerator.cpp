/*
 * Resolves a host name and port into a list of socket addresses through getaddrinfo and hands them
 * out one at a time. resolveEx owns the addrinfo list in results, with current as the cursor and
 * canonicalName borrowed from its first entry. release frees the list and clears all three; it
 * runs before every new resolution and in the destructor. next copies the entry at current into
 * the single record member and advances, isEnd reports when current has run off the list, and
 * rewind moves it back to the first entry.
 */
#include "orrin_inet_sys_default_addr_enumerator.h"

#include "orrin_system.h"

#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>

namespace orrin {

InetSysDefaultAddrEnumerator::InetSysDefaultAddrEnumerator()
    : results(nullptr), current(nullptr), canonicalName(nullptr), record()
{
}

InetSysDefaultAddrEnumerator::InetSysDefaultAddrEnumerator(const char* name, uint16_t port, uint32_t flags, int family,
                                                           int socktype)
    : InetSysDefaultAddrEnumerator()
{
    // The result is dropped: unless resolveEx raises, a failure leaves results null, so isEnd is
    // true at once.
    resolveEx(name, port, flags, family, socktype);
}

InetSysDefaultAddrEnumerator::~InetSysDefaultAddrEnumerator()
{
    release();
}

void InetSysDefaultAddrEnumerator::release()
{
    if (results != nullptr)
        freeaddrinfo(results);
    results = nullptr;
    current = nullptr;
    canonicalName = nullptr;
}

bool InetSysDefaultAddrEnumerator::resolveEx(const char* name, uint16_t port, uint32_t flags, int family, int socktype)
{
    if (name == nullptr) {
        release();
        // A null name still empties the enumerator first; the report uses level 9 when RAISE is
        // set and 12 otherwise.
        ORRIN_REPORT((flags & RAISE) != 0 ? 9 : 12, ErrorCode::ARGUMENT_REQUIRED, "Unknown host name: (null).");
        return false;
    }
    release();
    char service[8];
    // A port is at most 65535, five digits plus the terminator, so 8 bytes always fit; port 80
    // becomes the string 80.
    std::snprintf(service, sizeof(service), "%d", static_cast<int>(port));
    struct addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = family;
    hints.ai_socktype = socktype;
    if ((flags & NUMERIC_HOST) != 0)
        hints.ai_flags |= AI_NUMERICHOST;
    if ((flags & CANONICAL_NAME) != 0)
        hints.ai_flags |= AI_CANONNAME;
    struct addrinfo* found = nullptr;
    // Success needs both a zero return and a non-empty list; the cursor then starts at the first
    // entry.
    if (getaddrinfo(name, service, &hints, &found) == 0 && found != nullptr) {
        results = found;
        current = found;
        canonicalName = found->ai_canonname;
        return true;
    }
    if (found != nullptr)
        freeaddrinfo(found);
    // With RAISE set the failure goes through ORRIN_RAISEF; the level-12 report below covers the
    // quiet path.
    if ((flags & RAISE) != 0)
        ORRIN_RAISEF(ErrorCode::HOST_UNRESOLVED, "Unknown host name: %s", name);
    System::reportf(nullptr, 12, ErrorCode::HOST_UNRESOLVED, 0x4401, __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__,
                    "Unknown host name: %s", name);
    return false;
}

bool InetSysDefaultAddrEnumerator::isEnd() const
{
    return current == nullptr;
}

void InetSysDefaultAddrEnumerator::rewind()
{
    current = results;
}

const SocketAddrInfo& InetSysDefaultAddrEnumerator::next()
{
    if (current == nullptr)
        ORRIN_RAISE(ErrorCode::NO_MORE_DATA, "No more socket address.");
    // An address longer than record.address is refused rather than truncated.
    if (current->ai_addrlen > sizeof(record.address))
        ORRIN_RAISEF(ErrorCode::TOO_MANY, "Address size is too large: %u.", static_cast<uint32_t>(current->ai_addrlen));
    record.family = current->ai_family;
    record.socktype = current->ai_socktype;
    record.protocol = current->ai_protocol;
    record.length = static_cast<uint32_t>(current->ai_addrlen);
    // Zeroing first leaves every byte past length at zero, so no bytes from an earlier, longer
    // address remain in the record.
    std::memset(record.address, 0, sizeof(record.address));
    std::memcpy(record.address, current->ai_addr, current->ai_addrlen);
    current = current->ai_next;
    // The same record is refilled by each call, so the contents behind a returned reference change
    // with the next call to next.
    return record;
}

} // namespace orrin
