#ifndef ORRIN_INET_ADDR_ENUMERATOR_H
#define ORRIN_INET_ADDR_ENUMERATOR_H

#include "orrin_socket_addr_info.h"

namespace orrin {

// Hands out resolved socket addresses one at a time.
class InetAddrEnumerator {
public:
    virtual ~InetAddrEnumerator() {}
    // True when no address is left.
    virtual bool isEnd() const = 0;
    // Starts again from the first address.
    virtual void rewind() = 0;
    // The current address, then moves on; the record stays valid until the
    // next call.
    virtual const SocketAddrInfo& next() = 0;
};

} // namespace orrin

#endif
