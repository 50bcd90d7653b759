#ifndef ORRIN_TWO_WAY_IO_WATCHER_H
#define ORRIN_TWO_WAY_IO_WATCHER_H

#include "orrin_smart_ptr.h"

#include <cstdint>

namespace orrin {

// Observer of a two-way byte tunnel between a client and a server side. The
// tunnel calls it synchronously on its own thread, once per block of bytes a
// side writes, in the order written. An exception thrown from a
// notification makes the tunnel's write fail. The data pointer is only
// valid during the call.
class TwoWayIoWatcher {
public:
    virtual ~TwoWayIoWatcher() {}

    // Notifications of tunnels that report reads and closes; the local TLS
    // session raises none of them, so they do nothing unless overridden.
    virtual void onServerRead(const uint8_t* data, uint32_t length);
    virtual void onClientRead(const uint8_t* data, uint32_t length);
    virtual void onServerClose();
    virtual void onClientClose();

    // The server side (the client side) has just written these bytes.
    virtual void onServerWrite(const uint8_t* data, uint32_t length) = 0;
    virtual void onClientWrite(const uint8_t* data, uint32_t length) = 0;
};

typedef smart_ptr<TwoWayIoWatcher> TwoWayIoWatcherPtr;

} // namespace orrin

#endif
