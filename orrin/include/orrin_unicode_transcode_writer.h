#ifndef ORRIN_UNICODE_TRANSCODE_WRITER_H
#define ORRIN_UNICODE_TRANSCODE_WRITER_H

#include "orrin_noncopyable.h"
#include "orrin_ostream.h"
#include "orrin_transcode_writer.h"

namespace orrin {

// Encodes code points (character set UCS4: a code is its code point) in
// UTF-8, UTF-16 or UTF-32 of the byte order the caller chooses. Output is
// collected in a buffer and handed to the stream in one write whenever 512
// bytes are waiting, on flush and finish, and from the destructor.
//
// Output is always well-formed: a high surrogate followed by a low one (the
// two halves of a UTF-16 pair written one after the other) is written as
// the character they form; any other surrogate and any value above
// U+10FFFF is written as U+FFFD, and a high surrogate still waiting for its
// low half when another value or finish comes is written as U+FFFD before
// it.
class UnicodeTranscodeWriter : public TranscodeWriter, private noncopyable {
public:
    // ces: UTF_8, UTF_8N, UTF_16BE, UTF_16LE, UTF_32BE or UTF_32LE; another
    // raises ErrorCode::UNSUPPORTED "Invalid encoding scheme. CES = %u". An empty stream
    // raises ErrorCode::ARGUMENT_REQUIRED. Nothing is written yet, not even a byte-order mark.
    UnicodeTranscodeWriter(OstreamPtr stream, CharCoding::CES ces);
    // Flushes; a failure is logged ("Failed to flush buffer."), never raised.
    ~UnicodeTranscodeWriter() override;

    // UCS4.
    CharCoding::CCS ccs() const override;
    void write(xchar_t code) override;
    uint32_t write(xchar_t code, uint32_t count) override;
    using CharWriter::write;
    void writeCode(uint32_t codePoint) override;
    // Writes the character count times; count 0 writes nothing. Returns count.
    uint32_t writeCode(uint32_t codePoint, uint32_t count) override;
    // Writes the waiting bytes with one stream write; stream failures pass
    // through (the bytes are dropped then).
    void flush() override;
    CharCoding::CES ces() const override;
    // Drops the waiting bytes (and a waiting high surrogate) and puts the
    // scheme's byte-order mark into the buffer: EF BB BF for UTF_8, FE FF
    // and FF FE for UTF-16, 00 00 FE FF and FF FE 00 00 for UTF-32, nothing
    // for UTF_8N.
    void reset() override;
    // Completes a waiting high surrogate as U+FFFD, then flushes.
    void finish() override;

    // Writes the 1 to 4 bytes of one code point (no surrogate, at most
    // U+10FFFF) in one of the six schemes to out; returns the byte count.
    static uint32_t encodeCharacter(CharCoding::CES ces, uint8_t* out, uint32_t codePoint);

private:
    static constexpr uint32_t FLUSH_LIMIT = 512;

    void emit(uint32_t codePoint, uint32_t count);

    OstreamPtr stream;
    Ostream* raw;
    CharCoding::CES scheme;
    // A high surrogate waiting for the low half of its pair; 0 when none.
    uint32_t pendingHigh;
    uint32_t used;
    // The limit is checked after every character of at most 4 bytes.
    uint8_t buffer[FLUSH_LIMIT + 6];
};

} // namespace orrin

#endif
