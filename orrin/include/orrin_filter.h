#ifndef ORRIN_FILTER_H
#define ORRIN_FILTER_H

#include "orrin_bytes.h"
#include "orrin_smart_ptr.h"
#include "orrin_string.h"

#include <cstdint>

namespace orrin {

class Istream;
class Ostream;

// A restartable streaming transformation of bytes: input goes in piece by
// piece, transformed output comes out, and finish releases whatever the
// transformation still holds (a partial group, a digest, the end of a
// compressed stream).
//
// The contract every implementation keeps:
// 1. A null buffer with a non-zero length, or a null count pointer, raises
//    ErrorCode::ARGUMENT_REQUIRED before anything changes.
// 2. init() starts a new computation and discards the previous one; a filter
//    runs init, updates, finish, init, ... and callers init before the
//    first update.
// 3. The update to buffers consumes a prefix of the input and produces
//    output; both counts are always set (0 when nothing happened) and may
//    be less than offered, the caller offering the rest again.
// 4. The update to a stream consumes a prefix of the input and writes all
//    output made from it; every call makes progress (consumes input or
//    drains data kept back), so callers loop until the input is used up.
// 5. The update from a stream reads what it needs and produces at most
//    outLen bytes.
// 6. The finish to a buffer returns true when the last output is in `out`,
//    false when the area filled first (call again, no update in between);
//    after true, another finish without init gives nothing and true.
// 7. The finish into a stream writes all remaining output; a repeated call
//    gives nothing more.
class Filter {
public:
    virtual ~Filter();

    virtual void init() = 0;
    virtual void update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in, uint32_t inLen,
                        uint32_t* inUsed) = 0;
    virtual void update(Ostream& out, const uint8_t* in, uint32_t inLen, uint32_t* inUsed) = 0;
    virtual void update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, Istream& in) = 0;
    virtual bool finish(uint8_t* out, uint32_t outLen, uint32_t* outUsed) = 0;
    virtual void finish(Ostream& out) = 0;

    // One whole computation: init, the data through the update to a stream,
    // finish, and the output. `sizeHint` (0: none) is reserved in the output
    // beforehand. Null data with a non-zero length raises ErrorCode::ARGUMENT_REQUIRED; errors of
    // the filter pass through.
    Bytes computeToBytes(const uint8_t* data, uint32_t length, uint32_t sizeHint);
    Bytes computeToBytes(const uint8_t* data, uint32_t length);
    Bytes computeToBytes(const String& text);
    // The same, collecting the output as text.
    String computeToString(const uint8_t* data, uint32_t length, uint32_t sizeHint);
    String computeToString(const Bytes& data);

protected:
    // Rule 1 of the contract: raise ErrorCode::ARGUMENT_REQUIRED for a null area with a non-zero
    // length or a null count pointer.
    static void checkArea(const void* data, uint32_t length);
    static void checkCount(const uint32_t* count);

    // Feeds the whole input to the update to a stream, call after call.
    void updateAll(Ostream& out, const uint8_t* data, uint32_t length);
};

typedef smart_ptr<Filter> FilterPtr;

} // namespace orrin

#endif
