#include "orrin_deflate_encoder.h"

#include "orrin_system.h"

#include <cstring>
#include <ctime>

namespace orrin {

namespace {

void checkBuffer(const void* data, uint32_t size)
{
    if (data == nullptr && size != 0) {
        ORRIN_RAISE(0xAA022, "Buffer is required.");
    }
}

void checkCount(const uint32_t* count)
{
    if (count == nullptr) {
        ORRIN_RAISE(0xAA022, "Count pointer is required.");
    }
}

} // namespace

void DeflateEncoder::ByteQueue::setCapacity(uint32_t newCapacity)
{
    if (newCapacity != capacity) {
        data.reset(new uint8_t[newCapacity]);
        capacity = newCapacity;
    }
    clear();
}

void DeflateEncoder::ByteQueue::write(const uint8_t* bytes, uint32_t length)
{
    if (length > capacity - tail) {
        ORRIN_RAISE(0xAA023, "Deflate output queue overflow.");
    }
    std::memcpy(data.get() + tail, bytes, length);
    tail += length;
}

uint32_t DeflateEncoder::ByteQueue::read(uint8_t* out, uint32_t size)
{
    uint32_t n = tail - head;
    if (n > size) {
        n = size;
    }
    if (n != 0) {
        std::memcpy(out, data.get() + head, n);
        head += n;
    }
    if (head == tail) {
        clear();
    }
    return n;
}

DeflateEncoder::DeflateEncoder(FORMAT format, int level) : format(format)
{
    if (format != FORMAT_RAW && format != FORMAT_ZLIB && format != FORMAT_GZIP) {
        ORRIN_RAISEF(0xAA022, "Invalid deflate format: format = %u.", uint32_t(format));
    }
    // The level is checked as unsigned before anything keeps it, so that a
    // negative level is refused rather than taken as "no compression".
    engine.setCompressionLevel(uint32_t(level));
}

DeflateEncoder::~DeflateEncoder() = default;

void DeflateEncoder::init()
{
    output.setCapacity(BUFFER_SIZE);
    uint32_t flags = 0;
    if (format == FORMAT_ZLIB) {
        flags = DeflateEncodeEngine::CHECKSUM_ADLER32;
    } else if (format == FORMAT_GZIP) {
        flags = DeflateEncodeEngine::CHECKSUM_CRC32;
    }
    stream = engine.begin(flags);
    if (format == FORMAT_ZLIB) {
        uint8_t header[DeflateEncodeEngine::ZLIB_HEADER_SIZE];
        engine.makeZlibHeader(header);
        output.write(header, sizeof header);
    } else if (format == FORMAT_GZIP) {
        uint8_t header[DeflateEncodeEngine::GZIP_HEADER_SIZE];
        engine.makeGzipHeader(header, uint32_t(::time(nullptr)));
        output.write(header, sizeof header);
    }
    state = STATE_ACTIVE;
}

void DeflateEncoder::queueTrailer()
{
    if (format == FORMAT_ZLIB) {
        uint8_t trailer[DeflateEncodeEngine::ZLIB_TRAILER_SIZE];
        DeflateEncodeEngine::makeZlibTrailer(stream, trailer);
        output.write(trailer, sizeof trailer);
    } else if (format == FORMAT_GZIP) {
        uint8_t trailer[DeflateEncodeEngine::GZIP_TRAILER_SIZE];
        DeflateEncodeEngine::makeGzipTrailer(stream, trailer);
        output.write(trailer, sizeof trailer);
    }
    state = STATE_TRAILER;
}

void DeflateEncoder::update(uint8_t* out, uint32_t outSize, uint32_t* outWritten, const uint8_t* in,
                            uint32_t inSize, uint32_t* inRead)
{
    checkCount(outWritten);
    checkCount(inRead);
    checkBuffer(out, outSize);
    checkBuffer(in, inSize);
    *outWritten = 0;
    *inRead = 0;
    if (outSize == 0 || state != STATE_ACTIVE) {
        return;
    }
    if (!output.isEmpty()) {
        *outWritten = output.read(out, outSize);
        return;
    }
    stream.nextIn = in;
    stream.availIn = inSize;
    stream.nextOut = out;
    stream.availOut = outSize;
    // The engine always moves something while it has output space; repeat
    // until it did, so that the caller sees progress on every call.
    do {
        engine.update(stream);
    } while (inSize != 0 && stream.availIn == inSize && stream.availOut == outSize);
    *outWritten = outSize - stream.availOut;
    *inRead = inSize - stream.availIn;
    stream.nextIn = nullptr;
    stream.availIn = 0;
    stream.nextOut = nullptr;
    stream.availOut = 0;
}

bool DeflateEncoder::finish(uint8_t* out, uint32_t outSize, uint32_t* outWritten)
{
    checkCount(outWritten);
    checkBuffer(out, outSize);
    *outWritten = 0;
    if (state == STATE_IDLE) {
        return true;
    }
    uint32_t written = output.read(out, outSize);
    if (state == STATE_ACTIVE && output.isEmpty()) {
        stream.nextIn = nullptr;
        stream.availIn = 0;
        stream.nextOut = out == nullptr ? nullptr : out + written;
        stream.availOut = outSize - written;
        bool done = engine.finish(stream);
        written = outSize - stream.availOut;
        stream.nextOut = nullptr;
        stream.availOut = 0;
        if (done) {
            queueTrailer();
            written += output.read(out + written, outSize - written);
        }
    }
    *outWritten = written;
    if (state == STATE_TRAILER && output.isEmpty()) {
        state = STATE_IDLE;
        return true;
    }
    return false;
}

} // namespace orrin
