#ifndef ORRIN_DEFLATE_ENCODER_H
#define ORRIN_DEFLATE_ENCODER_H

#include "orrin_deflate_encode_engine.h"
#include "orrin_filter.h"
#include "orrin_noncopyable.h"
#include "orrin_round_buffer.h"

#include <cstdint>

namespace orrin {

// Streaming compressor filter that frames the deflate engine's output as raw
// deflate data (RFC 1951), a zlib stream (RFC 1950) or a gzip member
// (RFC 1952, no optional header fields). It queues the header and trailer
// between the engine and the caller and runs the life cycle idle -> init ->
// active -> finish -> trailer handed out -> finished; init may start a new,
// independent stream at any time.
//
// Input read from an Istream is staged in a 4096-byte input buffer and is
// compressed before any input the other forms are given. Null count
// pointers, or null areas with a non-zero size, raise ErrorCode::ARGUMENT_REQUIRED in every form.
class DeflateEncoder : public Filter, public noncopyable {
public:
    enum FORMAT : uint32_t {
        FORMAT_RAW = 0,
        FORMAT_ZLIB = 1,
        FORMAT_GZIP = 2,
    };

    static constexpr uint32_t BUFFER_SIZE = 4096;

    // The encoder is idle until init. A level above 9, taken as unsigned (so
    // a negative one too), raises "Invalid compression level: level = %u."
    // (ErrorCode::INVALID_ARGUMENT); a format other than the three raises ErrorCode::ARGUMENT_REQUIRED.
    DeflateEncoder(FORMAT format, int level);
    ~DeflateEncoder() override;

    // Starts a stream: both buffers emptied, fresh engine run and
    // checksums, the zlib or gzip header (with the current time as gzip
    // MTIME) queued for output.
    void init() override;

    // Compresses from a buffer into a buffer. Queued output (the header, or
    // what did not fit before) is handed out first and such a call consumes
    // no input; otherwise the engine runs until output was produced or input
    // consumed. The engine does not flush, so input may be taken without any
    // output. With outSize 0, or when the encoder is not active (idle,
    // finishing or finished), both counts are 0.
    void update(uint8_t* out, uint32_t outSize, uint32_t* outWritten, const uint8_t* in, uint32_t inSize,
                uint32_t* inRead) override;

    // Compresses into a stream. Queued output is written first, consuming no
    // input; otherwise the engine runs until some input was consumed, every
    // step's output written to `out`. Raises ErrorCode::ILLEGAL_STATE unless active, since an
    // encoder that takes no input would keep a writer's loop spinning.
    void update(Ostream& out, const uint8_t* in, uint32_t inSize, uint32_t* inRead) override;

    // Reads one piece of `in` into the input buffer when it is empty (the
    // call ends when the read gives nothing), then compresses buffered input
    // into the caller's buffer until output was produced or the buffered
    // input used up. Raises ErrorCode::ILLEGAL_STATE unless active.
    void update(uint8_t* out, uint32_t outSize, uint32_t* outWritten, Istream& in) override;

    // Ends the stream into the buffer: buffered input, the rest of the
    // compressed data, then the trailer. True once every byte has been
    // handed out (at once, with nothing written, when idle or finished);
    // false when the buffer filled first, to be called again with fresh space.
    bool finish(uint8_t* out, uint32_t outSize, uint32_t* outWritten) override;

    // Ends the stream onto `out` in steps of at most 4096 bytes; nothing
    // when idle or finished.
    void finish(Ostream& out) override;

    FORMAT getFormat() const { return format; }

private:
    enum STATE : uint32_t {
        STATE_ACTIVE = 0,
        STATE_TRAILER = 1,
        STATE_IDLE = 2,
    };

    void queueTrailer();
    void checkActive() const;
    // One engine step from in to out; the counts of what moved.
    void step(uint8_t* out, uint32_t outSize, const uint8_t* in, uint32_t inSize, uint32_t* produced,
              uint32_t* consumed);
    // Engine steps over the staged input into out until output appears or
    // the staged input is used up; returns the bytes produced.
    uint32_t compressStaged(uint8_t* out, uint32_t outSize);
    // Writes every queued output byte to out.
    void drainOutput(Ostream& out);

    FORMAT format;
    DeflateEncodeEngine engine;
    DeflateEncodeEngine::CompStream stream{};
    RoundBuffer input;
    RoundBuffer output;
    STATE state = STATE_IDLE;
};

} // namespace orrin

#endif
