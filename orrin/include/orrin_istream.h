#ifndef ORRIN_ISTREAM_H
#define ORRIN_ISTREAM_H

#include "orrin_bytes.h"
#include "orrin_smart_ptr.h"

#include <cstdint>

namespace orrin {

// Byte input stream. A concrete stream supplies isEnd, read and skip; every
// other operation has a default built on those three that most streams
// keep. A read that returns 0 for a non-empty request means the end to all
// the defaults. One stream is used by one thread at a time.
class Istream {
public:
    virtual ~Istream() {}

    // True when the stream knows that no more byte will come. A stream may
    // answer false and still return 0 from the next read.
    virtual bool isEnd() const = 0;
    // One attempt: 0 to length bytes into data, 0 at the end.
    virtual uint32_t read(uint8_t* data, uint32_t length) = 0;
    // One read into a new Bytes of at most length bytes.
    virtual Bytes read(uint32_t length);
    // Loops read until the area is full or a read returns 0; returns the
    // total. Length 0 returns 0 at once; null data otherwise raises ErrorCode::ARGUMENT_REQUIRED.
    virtual uint32_t readAll(uint8_t* data, uint32_t length);
    // The same loop into a new Bytes.
    virtual Bytes readAll(uint32_t length);
    // Everything up to the end of the stream.
    virtual Bytes readAll();
    // readAll, raising ErrorCode::END_OF_STREAM when fewer than length bytes arrived (the
    // bytes that did arrive stay consumed); returns length.
    virtual uint32_t readFully(uint8_t* data, uint32_t length);
    virtual Bytes readFully(uint32_t length);
    // One attempt to pass over at most length bytes; 0 at the end.
    virtual uint32_t skip(uint32_t length) = 0;
    // Skips to the end; the 32-bit sum of the bytes passed over.
    virtual uint32_t skipAll();
    // Skips exactly length bytes; raises ErrorCode::END_OF_STREAM when the stream ends first.
    virtual uint32_t skipFully(uint32_t length);
    // Fixed-width big-endian numbers; a stream that ends inside one raises
    // ErrorCode::END_OF_STREAM. readBool is true for any non-zero byte.
    virtual bool readBool();
    virtual uint8_t readUint8();
    virtual int8_t readInt8();
    virtual uint16_t readUint16();
    virtual int16_t readInt16();
    virtual uint32_t readUint32();
    virtual int32_t readInt32();
    virtual uint64_t readUint64();
    virtual int64_t readInt64();
};

typedef smart_ptr<Istream> IstreamPtr;

} // namespace orrin

#endif
