#ifndef ORRIN_DEFLATE_ENCODE_ENGINE_H
#define ORRIN_DEFLATE_ENCODE_ENGINE_H

#include <cstdint>
#include <memory>

namespace orrin {

// Compresses a byte stream into RFC 1951 deflate data: LZ77 matching over a
// 32 KB sliding window with hash chains, then Huffman coding of the symbols,
// block by block. It also keeps the Adler-32 and CRC-32 of its input for the
// zlib and gzip framing. All memory is allocated at construction and reused
// for every run; a call never allocates and never blocks, it only works
// within the caller's buffers described by a CompStream.
class DeflateEncodeEngine {
public:
    // Bits of CompStream::checksumFlags: which checksums the run keeps.
    enum CHECKSUM : uint32_t {
        CHECKSUM_ADLER32 = 1,
        CHECKSUM_CRC32 = 2,
    };

    static constexpr uint32_t MAX_LEVEL = 9;
    static constexpr uint32_t ZLIB_HEADER_SIZE = 2;
    static constexpr uint32_t ZLIB_TRAILER_SIZE = 4;
    static constexpr uint32_t GZIP_HEADER_SIZE = 10;
    static constexpr uint32_t GZIP_TRAILER_SIZE = 8;

    // The caller's view of a run: where input comes from and output goes, and
    // what has passed so far. The engine advances the pointers and counts.
    struct CompStream {
        const uint8_t* nextIn;
        uint32_t availIn;
        uint8_t* nextOut;
        uint32_t availOut;
        uint64_t totalIn;
        uint64_t totalOut;
        uint32_t checksumFlags;
        uint32_t adler32;
        uint32_t crc32;
    };

    // Window, hash chains, match finding, level strategies, pending output.
    class CompWindow;
    // Symbol buffer, Huffman tree construction and block emission.
    class CompTree;

    // Allocates every buffer; the level is 0 and no run is active.
    DeflateEncodeEngine();
    virtual ~DeflateEncodeEngine();
    DeflateEncodeEngine(const DeflateEncodeEngine&) = delete;
    DeflateEncodeEngine& operator=(const DeflateEncodeEngine&) = delete;

    // Sets the level (0 stores, 1 fastest to 9 smallest) used from the next
    // begin on. Above 9 raises "Invalid compression level: level = %u."
    // (ErrorCode::INVALID_ARGUMENT) and keeps the previous level.
    void setCompressionLevel(uint32_t level);
    uint32_t getCompressionLevel() const { return level; }

    // Starts a new run, discarding any previous one, and returns its zeroed
    // stream state with the checksum flags and their initial values.
    CompStream begin(uint32_t checksumFlags);

    // Hands out pending output, then compresses as much input as the output
    // space allows. Nothing is forced out: input that has not completed a
    // block stays inside until more input or finish. Raises ErrorCode::ILLEGAL_STATE outside
    // a running run.
    void update(CompStream& stream);

    // Ends the data with the final block and hands out everything; true once
    // all output is out (at once when the run is already finished), false
    // when more output space is needed. Raises ErrorCode::ILLEGAL_STATE while input remains.
    bool finish(CompStream& stream);

    // The RFC 1950 header of the current level (ZLIB_HEADER_SIZE bytes).
    void makeZlibHeader(uint8_t* out) const;
    // The Adler-32 of the run, big-endian (ZLIB_TRAILER_SIZE bytes).
    static void makeZlibTrailer(const CompStream& stream, uint8_t* out);
    // The RFC 1952 member header without optional fields, with the given
    // modification time and the level's extra flags (GZIP_HEADER_SIZE bytes).
    void makeGzipHeader(uint8_t* out, uint32_t mtime) const;
    // CRC-32 and input length modulo 2^32, little-endian (GZIP_TRAILER_SIZE bytes).
    static void makeGzipTrailer(const CompStream& stream, uint8_t* out);

    // RFC 1950 Adler-32 of `length` bytes continued from `adler` (1 for a
    // fresh run); a null data pointer returns the initial value 1.
    static uint32_t updateAdler32(uint32_t adler, const uint8_t* data, uint32_t length);

private:
    enum RUN_STATE : uint32_t {
        RUN_RUNNING = 0,
        RUN_FINISHING = 1,
        RUN_FINISHED = 2,
    };

    std::unique_ptr<CompTree> tree;
    std::unique_ptr<CompWindow> window;
    uint32_t level;
    uint32_t runState;
};

} // namespace orrin

#endif
