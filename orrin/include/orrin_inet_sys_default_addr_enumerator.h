#ifndef ORRIN_INET_SYS_DEFAULT_ADDR_ENUMERATOR_H
#define ORRIN_INET_SYS_DEFAULT_ADDR_ENUMERATOR_H

#include "orrin_inet_addr_enumerator.h"
#include "orrin_noncopyable.h"

#include <cstdint>

struct addrinfo;

namespace orrin {

// The system resolver (getaddrinfo) for one host name, its results handed
// out one socket address at a time in the resolver's order. Belongs to one
// thread; the lookup may block as long as the system's name lookup takes.
class InetSysDefaultAddrEnumerator : public InetAddrEnumerator, private noncopyable {
public:
    // Flags of resolveEx.
    static constexpr uint32_t NUMERIC_HOST = 1;   // no name lookup (AI_NUMERICHOST)
    static constexpr uint32_t CANONICAL_NAME = 2; // ask for the canonical name (AI_CANONNAME)
    static constexpr uint32_t RAISE = 4;          // raise on failure instead of answering false

    InetSysDefaultAddrEnumerator();
    // An empty enumerator, then resolveEx with the same arguments.
    InetSysDefaultAddrEnumerator(const char* name, uint16_t port, uint32_t flags, int family, int socktype);
    ~InetSysDefaultAddrEnumerator() override;

    // Resolves name for the port, family (0 any) and socket type (0 any);
    // true when at least one address came back. Failures (also a null name)
    // leave the enumerator at its end and are logged and answered false, or
    // with RAISE raise ErrorCode::HOST_UNRESOLVED "Unknown host name: %s" (ErrorCode::ARGUMENT_REQUIRED "Unknown
    // host name: (null)." for a null name).
    bool resolveEx(const char* name, uint16_t port, uint32_t flags, int family, int socktype);

    bool isEnd() const override;
    void rewind() override;
    // At the end raises ErrorCode::NO_MORE_DATA "No more socket address."; an address above
    // 128 bytes raises ErrorCode::TOO_MANY "Address size is too large: %u.".
    const SocketAddrInfo& next() override;

    // The canonical name of the first result when CANONICAL_NAME was asked
    // for and the resolver gave one, else null.
    const char* getCanonicalName() const { return canonicalName; }

private:
    void release();

    struct addrinfo* results;
    struct addrinfo* current;
    const char* canonicalName;
    SocketAddrInfo record;
};

} // namespace orrin

#endif
