/*
 * Wraps a file handle for sequential reading and writing. Most methods pass straight through to
 * the handle, and each calm open returns false where the plain open raises. readFully, readAll and
 * skip are built on read, and the latter two take scratch space from LargeFixedBufferPool.
 */
#include "orrin_serial_access_file.h"

#include "orrin_large_fixed_buffer_pool.h"
#include "orrin_system.h"

namespace orrin {

SerialAccessFile::SerialAccessFile() {}

SerialAccessFile::SerialAccessFile(const char* path, const char* mode)
{
    handle.open(path, mode);
}

SerialAccessFile::~SerialAccessFile()
{
    handle.release();
}

bool SerialAccessFile::openCalmly(const char* path, const char* mode)
{
    return handle.openCalmly(path, mode);
}

void SerialAccessFile::open(const char* path, const char* mode)
{
    handle.open(path, mode);
}

bool SerialAccessFile::openCalmly(const Xstring& path, const char* mode)
{
    return handle.openCalmly(path, mode);
}

void SerialAccessFile::open(const Xstring& path, const char* mode)
{
    handle.open(path, mode);
}

void SerialAccessFile::close()
{
    handle.close();
}

bool SerialAccessFile::isOpen()
{
    return handle.isOpen();
}

uint32_t SerialAccessFile::read(uint8_t* buf, uint32_t len)
{
    return handle.read(buf, len);
}

uint32_t SerialAccessFile::readArrived(uint8_t* buf, uint32_t len)
{
    return handle.readArrived(buf, len);
}

bool SerialAccessFile::isStreamDevice() const
{
    return handle.isStreamDevice();
}

uint32_t SerialAccessFile::readFully(uint8_t* buf, uint32_t len)
{
    uint32_t total = 0;
    while (total < len) {
        uint32_t n = read(buf + total, len - total);
        // A zero-length read counts as the end of input, so a short source raises END_OF_STREAM
        // rather than returning a partial count.
        if (n == 0)
            ORRIN_RAISE(ErrorCode::END_OF_STREAM, NO_MESSAGE);
        total += n;
    }
    return len;
}

Bytes SerialAccessFile::readAll()
{
    Bytes result;
    LargeFixedBufferPool::ScopedBuffer buffer;
    for (;;) {
        uint32_t n = read(buffer.data, LargeFixedBuffer::SIZE);
        if (n == 0)
            return result;
        result.append(buffer.data, n);
    }
}

// Reads and discards at most one pool buffer of data and returns the count actually read, which
// may be less than n, so skipping more takes repeated calls.
uint32_t SerialAccessFile::skip(uint32_t n)
{
    LargeFixedBufferPool::ScopedBuffer buffer;
    return read(buffer.data, n < LargeFixedBuffer::SIZE ? n : LargeFixedBuffer::SIZE);
}

uint32_t SerialAccessFile::write(const uint8_t* data, uint32_t len)
{
    return handle.write(data, len);
}

void SerialAccessFile::flush()
{
    handle.flush();
}

} // namespace orrin
