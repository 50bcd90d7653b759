#include "orrin_istream.h"

#include "orrin_endian_util.h"
#include "orrin_large_fixed_buffer_pool.h"
#include "orrin_system.h"

namespace orrin {

namespace {

// The first step of readAll(): room for most texts and short payloads.
constexpr uint32_t FIRST_READ_ALL_STEP = 256;

} // namespace

Bytes Istream::read(uint32_t length)
{
    Bytes result;
    bytes area = result.prepareAppend(length);
    result.fix(read(area.data, length));
    return result;
}

uint32_t Istream::readAll(uint8_t* data, uint32_t length)
{
    if (length == 0)
        return 0;
    if (data == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    uint32_t total = 0;
    while (total < length) {
        uint32_t n = read(data + total, length - total);
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

Bytes Istream::readAll(uint32_t length)
{
    Bytes result;
    bytes area = result.prepareAppend(length);
    result.fix(readAll(area.data, length));
    return result;
}

Bytes Istream::readAll()
{
    // Read straight into the result, in steps that start small and double:
    // a short stream costs one small block, and no shared scratch buffer is
    // leased (threads that read many short streams would meet at its lock).
    Bytes result;
    uint32_t step = FIRST_READ_ALL_STEP;
    for (;;) {
        bytes area = result.prepareAppend(step);
        const uint32_t n = readAll(area.data, step);
        result.fix(n);
        // A short count is the end of the stream.
        if (n < step)
            break;
        if (step < LargeFixedBuffer::SIZE)
            step *= 2;
    }
    return result;
}

uint32_t Istream::readFully(uint8_t* data, uint32_t length)
{
    if (readAll(data, length) != length)
        ORRIN_RAISE(ErrorCode::END_OF_STREAM, NO_MESSAGE);
    return length;
}

Bytes Istream::readFully(uint32_t length)
{
    Bytes result = readAll(length);
    if (result.length() != length)
        ORRIN_RAISE(ErrorCode::END_OF_STREAM, NO_MESSAGE);
    return result;
}

uint32_t Istream::skipAll()
{
    uint32_t total = 0;
    for (;;) {
        uint32_t n = skip(LargeFixedBuffer::SIZE);
        if (n == 0)
            return total;
        total += n;
    }
}

uint32_t Istream::skipFully(uint32_t length)
{
    uint32_t remaining = length;
    while (remaining > 0) {
        uint32_t n = skip(remaining);
        if (n == 0)
            ORRIN_RAISE(ErrorCode::END_OF_STREAM, NO_MESSAGE);
        remaining -= n;
    }
    return length;
}

bool Istream::readBool()
{
    return readUint8() != 0;
}

uint8_t Istream::readUint8()
{
    uint8_t value;
    readFully(&value, 1);
    return value;
}

int8_t Istream::readInt8()
{
    return static_cast<int8_t>(readUint8());
}

uint16_t Istream::readUint16()
{
    uint8_t area[2];
    readFully(area, sizeof(area));
    return EndianUtil::getBe16(area);
}

int16_t Istream::readInt16()
{
    return static_cast<int16_t>(readUint16());
}

uint32_t Istream::readUint32()
{
    uint8_t area[4];
    readFully(area, sizeof(area));
    return EndianUtil::getBe32(area);
}

int32_t Istream::readInt32()
{
    return static_cast<int32_t>(readUint32());
}

uint64_t Istream::readUint64()
{
    uint8_t area[8];
    readFully(area, sizeof(area));
    return EndianUtil::getBe64(area);
}

int64_t Istream::readInt64()
{
    return static_cast<int64_t>(readUint64());
}

} // namespace orrin
