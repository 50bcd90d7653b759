#ifndef ORRIN_GROWABLE_BUFFER_WRITER_H
#define ORRIN_GROWABLE_BUFFER_WRITER_H

#include "orrin_math_util.h"
#include "orrin_system.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace orrin {

// The writing position over a growing buffer (Bytes or String) shared by the
// output streams that write into one: a write overwrites the bytes at the
// position and appends the rest; a seek stays within the buffer.
class GrowableBufferWriter {
public:
    // Writes length bytes at *position and moves it past them; returns
    // length. Null data with a non-zero length raises ErrorCode::ARGUMENT_REQUIRED, a position
    // that would pass 4 GiB raises ErrorCode::INDEX_OUT_OF_RANGE.
    template <class Buffer>
    static uint32_t post(Buffer& target, uint32_t* position, const uint8_t* data, uint32_t length)
    {
        if (length == 0)
            return 0;
        if (data == nullptr)
            ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
        if (*position > UINT32_MAX - length)
            ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, NO_MESSAGE);
        using Unit = std::remove_pointer_t<decltype(target.getWritable().data)>;
        uint32_t size = target.length();
        uint32_t overwrite = 0;
        if (*position < size) {
            overwrite = size - *position < length ? size - *position : length;
            std::memcpy(reinterpret_cast<uint8_t*>(target.getWritable().data) + *position, data, overwrite);
        }
        if (overwrite < length)
            target.append(reinterpret_cast<const Unit*>(data + overwrite), length - overwrite);
        *position += length;
        return length;
    }

    // The position offset from the start (whence 0), from position (1) or
    // from the end (2), kept within [0, length]; another whence raises
    // ErrorCode::INVALID_ARGUMENT "Invalid seek mode: %d".
    static uint32_t seek(uint32_t position, uint32_t length, int64_t offset, int whence)
    {
        int64_t origin;
        switch (whence) {
        case 0: origin = 0; break;
        case 1: origin = position; break;
        case 2: origin = length; break;
        default: ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid seek mode: %d", whence);
        }
        return static_cast<uint32_t>(MathUtil::addInt64Clamped(origin, offset, 0, length));
    }
};

} // namespace orrin

#endif
