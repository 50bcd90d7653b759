#ifndef ORRIN_DEFLATE_ENCODER_H
#define ORRIN_DEFLATE_ENCODER_H

#include "orrin_deflate_encode_engine.h"

#include <cstdint>
#include <memory>

namespace orrin {

// Streaming compressor that frames the deflate engine's output as raw
// deflate data (RFC 1951), a zlib stream (RFC 1950) or a gzip member
// (RFC 1952, no optional header fields). It queues the header and trailer
// between the engine and the caller and runs the life cycle idle -> init ->
// active -> finish -> trailer handed out -> finished; init may start a new,
// independent stream at any time.
class DeflateEncoder {
public:
    enum FORMAT : uint32_t {
        FORMAT_RAW = 0,
        FORMAT_ZLIB = 1,
        FORMAT_GZIP = 2,
    };

    static constexpr uint32_t BUFFER_SIZE = 4096;

    // The encoder is idle until init. A level above 9, taken as unsigned (so
    // a negative one too), raises "Invalid compression level: level = %u."
    // (0x28013); a format other than the three raises 0xAA022.
    DeflateEncoder(FORMAT format, int level);
    virtual ~DeflateEncoder();
    DeflateEncoder(const DeflateEncoder&) = delete;
    DeflateEncoder& operator=(const DeflateEncoder&) = delete;

    // Starts a stream: fresh engine run and checksums, the zlib or gzip
    // header (with the current time as gzip MTIME) queued for output.
    void init();

    // Compresses from a buffer into a buffer. Queued output (the header, or
    // what did not fit before) is handed out first and such a call consumes
    // no input; otherwise the engine runs until output was produced or input
    // consumed. The engine does not flush, so input may be taken without any
    // output. With outSize 0, or when the encoder is not active, both counts
    // are 0. Null count pointers, or null data with a non-zero size, raise
    // 0xAA022.
    void update(uint8_t* out, uint32_t outSize, uint32_t* outWritten, const uint8_t* in, uint32_t inSize,
                uint32_t* inRead);

    // Ends the stream into the buffer: the rest of the compressed data, then
    // the trailer. True once every byte has been handed out (at once, with
    // nothing written, when idle or finished); false when the buffer filled
    // first, to be called again with fresh space. Null arguments as update.
    bool finish(uint8_t* out, uint32_t outSize, uint32_t* outWritten);

    FORMAT getFormat() const { return format; }

private:
    enum STATE : uint32_t {
        STATE_ACTIVE = 0,
        STATE_TRAILER = 1,
        STATE_IDLE = 2,
    };

    // Framing bytes waiting for the caller: written at the end, read from
    // the front, rewound whenever it runs empty.
    class ByteQueue {
    public:
        void setCapacity(uint32_t capacity);
        void clear() { head = tail = 0; }
        bool isEmpty() const { return head == tail; }
        void write(const uint8_t* data, uint32_t length);
        // Moves at most `size` queued bytes to out; returns the count.
        uint32_t read(uint8_t* out, uint32_t size);

    private:
        std::unique_ptr<uint8_t[]> data;
        uint32_t capacity = 0;
        uint32_t head = 0;
        uint32_t tail = 0;
    };

    void queueTrailer();

    FORMAT format;
    DeflateEncodeEngine engine;
    DeflateEncodeEngine::CompStream stream{};
    ByteQueue output;
    STATE state = STATE_IDLE;
};

} // namespace orrin

#endif
