#ifndef ORRIN_TWO_WAY_SESSION_H
#define ORRIN_TWO_WAY_SESSION_H

#include "orrin_cbytes.h"
#include "orrin_smart_ptr.h"

#include <cstdint>

namespace orrin {

// One end of a bidirectional byte connection. Two styles of I/O: blocking
// (read, write, readFully, writeFully, flush) transfers bytes and returns
// when something moved; event style (wait, then readOnce, writeOnce,
// flushOnce) transfers at most what the reported readiness allows and
// reports the outcome in a status word instead of an exception. Time-outs
// are milliseconds, 0xFFFFFFFF meaning no limit. One thread uses a session
// at a time.
class TwoWaySession {
public:
    // Keys of pryInfo and getInfo, with the type *out must have.
    enum INFO {
        INFO_DESCRIPTOR = 0,      // int
        INFO_PEER_ADDR_PORT = 1,  // InetAddrPort
        INFO_PEER_ADDR = 2,       // Bytes (4 or 16 bytes)
        INFO_PEER_PORT = 3,       // uint16_t
        INFO_PEER_HOST = 4,       // String: numeric address or the name connected to
        INFO_PEER_NAME_PORT = 5,  // InetNamePort
        INFO_LOCAL_ADDR_PORT = 6, // InetAddrPort
        INFO_LOCAL_ADDR = 7,      // Bytes
        INFO_LOCAL_PORT = 8,      // uint16_t
    };

    // Outcome of the once-operations.
    enum STATUS {
        STATUS_NONE = 0,
        STATUS_CLOSED_BY_PEER = 1, // a read found the end of the stream
        STATUS_NOT_READABLE = 2,   // no read was done
        STATUS_NOT_WRITABLE = 3,   // no write was done
    };

    static constexpr uint32_t EVENT_READ = 1;
    static constexpr uint32_t EVENT_WRITE = 2;

    virtual ~TwoWaySession() {}

    // Ends the session and releases the connection; the flag is passed on
    // by decorators (an implementation may read it as an abortive close).
    virtual void close(bool flag) = 0;
    // Ends both directions in an orderly way.
    virtual void shutdown() = 0;
    // With EVENT_READ set in *events: one read, the bit cleared, the count
    // returned (0 sets STATUS_CLOSED_BY_PEER); otherwise 0 with
    // STATUS_NOT_READABLE. Null events or status, or null buf with a
    // length, raise ErrorCode::ARGUMENT_REQUIRED.
    virtual uint32_t readOnce(uint8_t* buf, uint32_t len, uint32_t* events, STATUS* status) = 0;
    // The same for writing with EVENT_WRITE and STATUS_NOT_WRITABLE.
    virtual uint32_t writeOnce(const uint8_t* buf, uint32_t len, uint32_t* events, STATUS* status) = 0;
    virtual void flushOnce(uint32_t* events, STATUS* status) = 0;
    // Blocks until at least one byte arrives; 0 means the peer ended.
    virtual uint32_t read(uint8_t* buf, uint32_t len) = 0;
    // Repeats read until len bytes arrived; a read of 0 first raises
    // ErrorCode::END_OF_STREAM (the bytes read so far stay in buf). Returns len.
    virtual uint32_t readFully(uint8_t* buf, uint32_t len);
    // The count taken, at least 1 for a non-empty buffer, or raises; 0 when
    // the peer has closed the connection.
    virtual uint32_t write(const uint8_t* buf, uint32_t len) = 0;
    // Repeats write until len bytes are taken; a write that takes nothing
    // raises ErrorCode::WRITE_FAILED "Failed to write to the session.". Returns len.
    virtual uint32_t writeFully(const uint8_t* buf, uint32_t len);
    // writeFully of the span.
    virtual uint32_t write(const cbytes& data);
    virtual void flush() = 0;
    // Writes *out and answers true when the session knows; a null out
    // raises ErrorCode::ARGUMENT_REQUIRED; an unknown key answers false.
    virtual bool pryInfo(INFO key, void* out) const = 0;
    // pryInfo, raising ErrorCode::NOT_FOUND "Unable to find the session info: %u." when
    // it answers false.
    virtual void getInfo(INFO key, void* out) const;
    // *events holds the requested bits on entry and the ready bits on
    // return; false when the time-out passed first. Null events raises
    // ErrorCode::ARGUMENT_REQUIRED.
    virtual bool wait(uint32_t* events, uint32_t timeoutMs) const = 0;
    virtual bool waitReadable(uint32_t timeoutMs) const;
    virtual bool waitWritable(uint32_t timeoutMs) const;
};

typedef smart_ptr<TwoWaySession> TwoWaySessionPtr;

} // namespace orrin

#endif
