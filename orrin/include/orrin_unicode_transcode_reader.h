#ifndef ORRIN_UNICODE_TRANSCODE_READER_H
#define ORRIN_UNICODE_TRANSCODE_READER_H

#include "orrin_istream.h"
#include "orrin_prefetchable_istream.h"
#include "orrin_noncopyable.h"
#include "orrin_transcode_reader.h"

namespace orrin {

// Decodes UTF-8, UTF-16 or UTF-32 into code points (character set UCS4,
// so a code and its code point are the same number). The scheme is chosen
// at construction: a byte-order mark at the start of the data decides
// (00 00 FE FF UTF-32BE, FF FE 00 00 UTF-32LE, FE FF UTF-16BE, FF FE
// UTF-16LE, EF BB BF UTF-8) and is dropped; without one the scheme the
// caller asked for is used, UTF-8 without mark by default.
//
// Malformed input never raises and never costs a well-formed character:
// each malformed piece decodes to U+FFFD and decoding goes on at the first
// byte or unit that the piece did not need. In UTF-8 that is a stray
// continuation byte, a sequence cut by the end or by a byte that is not a
// continuation byte (that byte starts the next character), an overlong
// form, a surrogate value or a value above U+10FFFF. In UTF-16 surrogate
// pairs are combined; an unpaired surrogate gives U+FFFD and the unit after
// it is decoded afresh. In UTF-32 a surrogate or a value above U+10FFFF
// gives U+FFFD. A unit cut by the end of the data gives U+FFFD.
//
// Bytes are consumed only as the next character needs them (four at
// construction for the mark), so a stream can carry other data after the
// text. Stream failures pass through unchanged.
//
// Over a stream with look-ahead (PrefetchableIstream) readRun decodes UTF-8
// straight from the stream's buffered bytes, a whole run per call, and
// consumes only the bytes of the characters it took.
class UnicodeTranscodeReader : public TranscodeReader, private noncopyable {
public:
    // UTF-8 without mark unless the data starts with a mark. An empty
    // stream raises ErrorCode::ARGUMENT_REQUIRED. Decodes the first character.
    explicit UnicodeTranscodeReader(IstreamPtr stream);
    // As above with the scheme used when the data has no mark: UTF_8,
    // UTF_8N, UTF_16BE, UTF_16LE, UTF_32BE or UTF_32LE; another scheme
    // raises ErrorCode::UNSUPPORTED "Invalid encoding scheme. CES = %u".
    UnicodeTranscodeReader(IstreamPtr stream, CharCoding::CES defaultCes);
    // Leaves the stream right after the character looked ahead at, as a
    // stream without a look-ahead buffer is.
    ~UnicodeTranscodeReader() override;

    // UCS4.
    CharCoding::CCS ccs() const override;
    bool isEnd() override;
    xchar_t read(char* ascii) override;
    xchar_t peek(char* ascii) override;
    uint32_t read(uint32_t* code) override;
    uint32_t peek(uint32_t* code) override;
    // The scheme in use: the mark's, else the requested one (UTF_8N when
    // UTF_8 was requested and the data has no mark).
    CharCoding::CES ces() const override;
    uint32_t readRun(uint32_t* codes, uint32_t max, const CharBmp& set, bool member) override;

private:
    void detectScheme(CharCoding::CES defaultCes);
    // Decodes the character after the current one into lookAhead.
    void advance();
    // Returns false at the end of the input.
    bool decodeUtf8(uint32_t* out);
    bool decodeUtf16(uint32_t* out);
    bool decodeUtf32(uint32_t* out);
    // Makes at least `count` bytes available from carry[0] on when the
    // stream has them; returns the bytes available.
    uint32_t fill(uint32_t count);
    void consume(uint32_t count);
    uint32_t unit16(const uint8_t* p) const;
    // With the current character taken (n counts it), decodes the next
    // ones from the window of buffered bytes, storing those of the run,
    // until the run ends (true: lookAhead holds the character that ended
    // it) or the buffered bytes do not hold a whole next character (false:
    // advance must decode it).
    bool decodeBufferedRun(uint32_t* codes, uint32_t max, const CharBmp& set, bool member, uint32_t& n);
    // Passes the stream over the window's decoded bytes and forgets the
    // window; before anything else reads the stream.
    void settle();

    IstreamPtr stream;
    Istream* raw;
    // The stream's look-ahead, when it has one.
    PrefetchableIstream* buffered;
    CharCoding::CES scheme;
    uint32_t lookAhead;
    bool hasLookAhead;
    // Bytes fetched but not yet decoded: the rest of the mark probe, or the
    // bytes after a malformed piece. At most one UTF-8 sequence of six.
    uint8_t carry[8];
    uint32_t carryCount;
    // The stream's buffered bytes that single ASCII characters and runs
    // are decoded from without a call to the stream each, and how many of
    // them were decoded (the stream passes over them at the next settle).
    const uint8_t* windowPos;
    const uint8_t* windowEnd;
    uint32_t windowTaken;
};

} // namespace orrin

#endif
