#ifndef ORRIN_US_ASCII_TRANSCODE_WRITER_H
#define ORRIN_US_ASCII_TRANSCODE_WRITER_H

#include "orrin_noncopyable.h"
#include "orrin_ostream.h"
#include "orrin_transcode_writer.h"

namespace orrin {

// One byte per character. A character that US-ASCII lacks (above 0x7F) is
// written as '?': its low 8 bits would be some other character (U+0122
// would become a quote). Output is collected and handed to the stream in
// one write whenever 512 bytes are waiting, on flush and finish, and from
// the destructor.
class UsAsciiTranscodeWriter : public TranscodeWriter, private noncopyable {
public:
    explicit UsAsciiTranscodeWriter(OstreamPtr stream);
    // Flushes; a failure is logged ("Failed to flush buffer."), never raised.
    ~UsAsciiTranscodeWriter() override;

    // US_ASCII.
    CharCoding::CCS ccs() const override;
    // The same as writeCode: US-ASCII codes are code points.
    void write(xchar_t code) override;
    using CharWriter::write;
    void writeCode(uint32_t codePoint) override;
    using CharWriter::writeCode;
    // Writes the waiting bytes with one stream write; an empty stream
    // raises ErrorCode::ILLEGAL_STATE "Null pointer exception.".
    void flush() override;
    // US_ASCII.
    CharCoding::CES ces() const override;
    // Drops the waiting bytes; US-ASCII has no byte-order mark.
    void reset() override;
    // Flushes.
    void finish() override;

private:
    static constexpr uint32_t FLUSH_LIMIT = 512;

    OstreamPtr stream;
    uint32_t used;
    uint8_t buffer[FLUSH_LIMIT + 1];
};

} // namespace orrin

#endif
