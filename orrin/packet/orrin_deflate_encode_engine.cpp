/*
 * Compresses data in the deflate format and builds the framing and checksums that zlib and gzip
 * streams put around it. The engine owns a CompTree and a CompWindow built over that tree. begin
 * resets both at the current level and returns a fresh CompStream. update and finish move data
 * through the window with flushPending and compress. The calls go in this order:
 * setCompressionLevel, then begin, then update any number of times, then finish until it returns
 * true. The header and trailer builders only format bytes, and updateAdler32 keeps the running
 * Adler-32 sum.
 */
#include "orrin_deflate_encode_engine.h"

#include "orrin_deflate_comp_tree.h"
#include "orrin_deflate_comp_window.h"
#include "orrin_system.h"

namespace orrin {

namespace {

constexpr uint32_t ADLER_MODULUS = 65521;
// The most bytes whose sums cannot overflow 32 bits before the modulus is taken.
constexpr uint32_t ADLER_BLOCK = 5552;

} // namespace

// The window is built over *tree, so the tree must exist first. runState starts as finished, so
// update raises until begin is called.
DeflateEncodeEngine::DeflateEncodeEngine()
    : tree(new CompTree()), window(new CompWindow(*tree)), level(0), runState(RUN_FINISHED)
{}

DeflateEncodeEngine::~DeflateEncodeEngine() = default;

void DeflateEncodeEngine::setCompressionLevel(uint32_t newLevel)
{
    // A negative level cast to uint32_t becomes a huge value and is refused here as well.
    if (newLevel > MAX_LEVEL) {
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid compression level: level = %u.", newLevel);
    }
    level = newLevel;
}

DeflateEncodeEngine::CompStream DeflateEncodeEngine::begin(uint32_t checksumFlags)
{
    // The window and tree are reset with the level in force now, so a level set later takes effect
    // only at the next begin.
    window->reset(level);
    tree->reset(level);
    runState = RUN_RUNNING;
    CompStream stream{};
    stream.checksumFlags = checksumFlags;
    if (checksumFlags & CHECKSUM_ADLER32) {
        // Adler-32 starts at 1, while the other fields, including crc32, start at zero from
        // value-initialization.
        stream.adler32 = 1;
    }
    return stream;
}

void DeflateEncodeEngine::update(CompStream& stream)
{
    if (runState != RUN_RUNNING) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
    }
    // Output still pending goes out before any new input is compressed. If flushPending reports
    // false, this call compresses nothing.
    if (!window->flushPending(stream)) {
        return;
    }
    window->compress(stream, false);
}

// finish can be called again: it returns false while output space runs short. RUN_FINISHING marks
// that the final block is already compressed, so a repeat call only flushes.
bool DeflateEncodeEngine::finish(CompStream& stream)
{
    if (runState == RUN_FINISHED) {
        return true;
    }
    if (runState == RUN_RUNNING) {
        // All input must have been taken by update before finishing.
        if (stream.availIn != 0) {
            ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
        }
        if (!window->flushPending(stream) || !window->compress(stream, true)) {
            return false;
        }
        runState = RUN_FINISHING;
    }
    if (!window->flushPending(stream)) {
        return false;
    }
    runState = RUN_FINISHED;
    return true;
}

void DeflateEncodeEngine::makeZlibHeader(uint8_t* out) const
{
    out[0] = 0x78; // CMF: deflate with a 32 KB window
    // FLG: the level class in the top two bits, check bits making CMF FLG a multiple of 31.
    out[1] = level <= 1 ? 0x01 : level <= 5 ? 0x5E : level == 6 ? 0x9C : 0xDA;
}

void DeflateEncodeEngine::makeZlibTrailer(const CompStream& stream, uint8_t* out)
{
    // The zlib trailer stores Adler-32 big-endian.
    out[0] = uint8_t(stream.adler32 >> 24);
    out[1] = uint8_t(stream.adler32 >> 16);
    out[2] = uint8_t(stream.adler32 >> 8);
    out[3] = uint8_t(stream.adler32);
}

void DeflateEncodeEngine::makeGzipHeader(uint8_t* out, uint32_t mtime) const
{
    out[0] = 0x1F; // ID1
    out[1] = 0x8B; // ID2
    out[2] = 0x08; // CM: deflate
    out[3] = 0x00; // FLG: no name, comment or extra field
    out[4] = uint8_t(mtime);
    out[5] = uint8_t(mtime >> 8);
    out[6] = uint8_t(mtime >> 16);
    out[7] = uint8_t(mtime >> 24);
    out[8] = level == 9 ? 2 : level <= 1 ? 4 : 0; // XFL: smallest or fastest
    out[9] = 3; // OS: Unix
}

void DeflateEncodeEngine::makeGzipTrailer(const CompStream& stream, uint8_t* out)
{
    // gzip ISIZE is the input length modulo 2^32, hence the truncation. Both fields are written
    // little-endian.
    const uint32_t size = uint32_t(stream.totalIn);
    for (int i = 0; i < 4; i++) {
        out[i] = uint8_t(stream.crc32 >> (8 * i));
        out[4 + i] = uint8_t(size >> (8 * i));
    }
}

uint32_t DeflateEncodeEngine::updateAdler32(uint32_t adler, const uint8_t* data, uint32_t length)
{
    if (data == nullptr) {
        // A null pointer returns the starting value 1, so callers can get the seed this way.
        return 1;
    }
    // The low half holds sum a and the high half holds sum b. Example: seed 1 and the single byte
    // 97 give a=98 and b=98, so the result is 0x00620062.
    uint32_t a = adler & 0xFFFF;
    uint32_t b = adler >> 16;
    while (length != 0) {
        // Taking the modulus after at most ADLER_BLOCK bytes keeps b within 32 bits.
        uint32_t n = length < ADLER_BLOCK ? length : ADLER_BLOCK;
        length -= n;
        while (n >= 8) {
            a += data[0];
            b += a;
            a += data[1];
            b += a;
            a += data[2];
            b += a;
            a += data[3];
            b += a;
            a += data[4];
            b += a;
            a += data[5];
            b += a;
            a += data[6];
            b += a;
            a += data[7];
            b += a;
            data += 8;
            n -= 8;
        }
        while (n != 0) {
            a += *data++;
            b += a;
            n--;
        }
        a %= ADLER_MODULUS;
        b %= ADLER_MODULUS;
    }
    return (b << 16) | a;
}

} // namespace orrin
