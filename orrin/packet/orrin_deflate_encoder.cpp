/*
 * Streams deflate data as raw, zlib or gzip through three update overloads (buffer to buffer,
 * buffer to Ostream, Istream to buffer) and two finish overloads. Two staging buffers sit around
 * the engine. output queues the header and trailer bytes and also serves as scratch space. input
 * holds bytes pulled from an Istream. init starts a run and moves state to ACTIVE. Each update
 * first hands back queued output, then staged input, and only then takes the caller's input.
 * finish compresses what is still staged, ends the engine, queues the trailer, and moves state
 * through TRAILER back to IDLE.
 */
#include "orrin_deflate_encoder.h"

#include "orrin_istream.h"
#include "orrin_ostream.h"
#include "orrin_system.h"

#include <ctime>

namespace orrin {

DeflateEncoder::DeflateEncoder(FORMAT format, int level) : format(format)
{
    if (format != FORMAT_RAW && format != FORMAT_ZLIB && format != FORMAT_GZIP) {
        ORRIN_RAISEF(ErrorCode::ARGUMENT_REQUIRED, "Invalid deflate format: format = %u.", uint32_t(format));
    }
    // The level is checked as unsigned before anything keeps it, so that a
    // negative level is refused rather than taken as "no compression".
    engine.setCompressionLevel(uint32_t(level));
}

DeflateEncoder::~DeflateEncoder() = default;

void DeflateEncoder::init()
{
    // Clearing both buffers drops any bytes left over from an earlier run.
    input.clear();
    input.setCapacity(BUFFER_SIZE);
    output.clear();
    output.setCapacity(BUFFER_SIZE);
    uint32_t flags = 0;
    if (format == FORMAT_ZLIB) {
        flags = DeflateEncodeEngine::CHECKSUM_ADLER32;
    } else if (format == FORMAT_GZIP) {
        flags = DeflateEncodeEngine::CHECKSUM_CRC32;
    }
    // Raw streams get no checksum. Each framed format asks for the checksum its trailer needs.
    stream = engine.begin(flags);
    if (format == FORMAT_ZLIB) {
        uint8_t header[DeflateEncodeEngine::ZLIB_HEADER_SIZE];
        engine.makeZlibHeader(header);
        // The header is queued in output, so the first update returns it before any compressed
        // data.
        output.write(header, sizeof header);
    } else if (format == FORMAT_GZIP) {
        uint8_t header[DeflateEncodeEngine::GZIP_HEADER_SIZE];
        // The gzip MTIME field is the current time truncated to 32 bits.
        engine.makeGzipHeader(header, uint32_t(::time(nullptr)));
        output.write(header, sizeof header);
    }
    state = STATE_ACTIVE;
}

// Reads the final checksum and totals from stream, so it must run only after engine.finish reports
// done.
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

void DeflateEncoder::checkActive() const
{
    if (state != STATE_ACTIVE) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Deflate encoder is not active.");
    }
}

void DeflateEncoder::step(uint8_t* out, uint32_t outSize, const uint8_t* in, uint32_t inSize, uint32_t* produced,
                          uint32_t* consumed)
{
    // The stream points at the caller's buffers for this one engine call only and is cleared
    // afterwards. Example: inSize 100 with availIn left at 40 gives consumed 60.
    stream.nextIn = in;
    stream.availIn = inSize;
    stream.nextOut = out;
    stream.availOut = outSize;
    engine.update(stream);
    *produced = outSize - stream.availOut;
    *consumed = inSize - stream.availIn;
    stream.nextIn = nullptr;
    stream.availIn = 0;
    stream.nextOut = nullptr;
    stream.availOut = 0;
    // The engine moves something on every step that has output space; a
    // step that moved nothing would repeat forever.
    if (*produced == 0 && *consumed == 0 && inSize != 0) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Deflate engine made no progress.");
    }
}

uint32_t DeflateEncoder::compressStaged(uint8_t* out, uint32_t outSize)
{
    // Stops after the first step that produces output, so one call returns at most one step's
    // output. Steps that only consume input are repeated.
    uint32_t total = 0;
    while (!input.isEmpty() && total < outSize) {
        cbytes staged = input.getReadable();
        uint32_t produced = 0;
        uint32_t consumed = 0;
        step(out + total, outSize - total, staged.data, staged.length, &produced, &consumed);
        // Consumed bytes are dropped from the staging buffer even when the step produced nothing.
        input.skip(consumed);
        total += produced;
        if (produced != 0) {
            break;
        }
    }
    return total;
}

void DeflateEncoder::drainOutput(Ostream& out)
{
    while (!output.isEmpty()) {
        cbytes queued = output.getReadable();
        out.write(queued.data, queued.length);
        output.skip(queued.length);
    }
}

void DeflateEncoder::update(uint8_t* out, uint32_t outSize, uint32_t* outWritten, const uint8_t* in, uint32_t inSize,
                            uint32_t* inRead)
{
    // When earlier bytes are still pending, the caller's input is not touched and inRead stays 0,
    // so the caller must offer the same input again.
    checkCount(outWritten);
    checkCount(inRead);
    checkArea(out, outSize);
    checkArea(in, inSize);
    *outWritten = 0;
    *inRead = 0;
    // Unlike the other overloads, an inactive state or zero output space returns quietly instead
    // of raising.
    if (outSize == 0 || state != STATE_ACTIVE) {
        return;
    }
    if (!output.isEmpty()) {
        *outWritten = output.read(out, outSize);
        return;
    }
    if (!input.isEmpty()) {
        *outWritten = compressStaged(out, outSize);
        return;
    }
    uint32_t produced = 0;
    uint32_t consumed = 0;
    // Repeat until the caller sees progress: output, or input taken.
    do {
        step(out, outSize, in, inSize, &produced, &consumed);
    } while (inSize != 0 && produced == 0 && consumed == 0);
    *outWritten = produced;
    *inRead = consumed;
}

void DeflateEncoder::update(Ostream& out, const uint8_t* in, uint32_t inSize, uint32_t* inRead)
{
    checkCount(inRead);
    checkArea(in, inSize);
    *inRead = 0;
    checkActive();
    if (!output.isEmpty()) {
        drainOutput(out);
        return;
    }
    // The free space of the empty output buffer is borrowed as scratch without being committed, so
    // output stays empty.
    bytes area = output.getWritable();
    if (!input.isEmpty()) {
        while (!input.isEmpty()) {
            // All staged input is compressed and written before the caller's input is looked at.
            out.write(area.data, compressStaged(area.data, area.length));
        }
        return;
    }
    uint32_t consumed = 0;
    // Repeats until some input is taken, writing whatever each pass produced. With inSize 0
    // nothing runs.
    while (consumed == 0 && inSize != 0) {
        uint32_t produced = 0;
        step(area.data, area.length, in, inSize, &produced, &consumed);
        out.write(area.data, produced);
    }
    *inRead = consumed;
}

void DeflateEncoder::update(uint8_t* out, uint32_t outSize, uint32_t* outWritten, Istream& in)
{
    checkCount(outWritten);
    checkArea(out, outSize);
    *outWritten = 0;
    checkActive();
    if (outSize == 0) {
        return;
    }
    if (!output.isEmpty()) {
        *outWritten = output.read(out, outSize);
        return;
    }
    // A new bufferful is read from the Istream only when nothing is still staged. A read of 0 ends
    // the call with nothing written.
    if (input.isEmpty()) {
        bytes free = input.getWritable();
        uint32_t n = in.read(free.data, free.length);
        if (n == 0) {
            return;
        }
        // Commits the n bytes just read into input.
        input.fix(n);
    }
    *outWritten = compressStaged(out, outSize);
}

// Returns true only once every byte, trailer included, has been delivered and state is back to
// IDLE. Otherwise it writes what fits and must be called again with more space.
bool DeflateEncoder::finish(uint8_t* out, uint32_t outSize, uint32_t* outWritten)
{
    checkCount(outWritten);
    checkArea(out, outSize);
    *outWritten = 0;
    if (state == STATE_IDLE) {
        return true;
    }
    uint32_t written = output.read(out, outSize);
    // The engine is driven only after queued bytes are gone, so the header always comes out before
    // anything else.
    if (state == STATE_ACTIVE && output.isEmpty()) {
        // Input staged from an Istream is compressed before the final block.
        while (!input.isEmpty() && written < outSize) {
            cbytes staged = input.getReadable();
            uint32_t produced = 0;
            uint32_t consumed = 0;
            step(out + written, outSize - written, staged.data, staged.length, &produced, &consumed);
            input.skip(consumed);
            written += produced;
        }
        // Staged input left over means the caller's buffer filled up. Finishing waits for the next
        // call.
        if (!input.isEmpty()) {
            *outWritten = written;
            return false;
        }
        stream.nextIn = nullptr;
        stream.availIn = 0;
        // A null out stays null instead of being offset.
        stream.nextOut = out == nullptr ? nullptr : out + written;
        stream.availOut = outSize - written;
        bool done = engine.finish(stream);
        written = outSize - stream.availOut;
        stream.nextOut = nullptr;
        stream.availOut = 0;
        // The trailer is queued and as much as fits is copied now. The rest comes out through the
        // read at the top of a later call.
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

// Runs the whole ending in one call and leaves state IDLE, writing all remaining data, the final
// block and the trailer to out.
void DeflateEncoder::finish(Ostream& out)
{
    if (state == STATE_IDLE) {
        return;
    }
    drainOutput(out);
    if (state == STATE_ACTIVE) {
        // The emptied output buffer is the scratch area of every step.
        output.clear();
        bytes area = output.getWritable();
        while (!input.isEmpty()) {
            out.write(area.data, compressStaged(area.data, area.length));
        }
        bool done = false;
        while (!done) {
            stream.nextIn = nullptr;
            stream.availIn = 0;
            stream.nextOut = area.data;
            stream.availOut = area.length;
            done = engine.finish(stream);
            uint32_t produced = area.length - stream.availOut;
            stream.nextOut = nullptr;
            stream.availOut = 0;
            out.write(area.data, produced);
            // Guards against an endless loop when the engine reports neither completion nor
            // output.
            if (!done && produced == 0) {
                ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Deflate engine made no progress.");
            }
        }
        queueTrailer();
        drainOutput(out);
    }
    state = STATE_IDLE;
}

} // namespace orrin
