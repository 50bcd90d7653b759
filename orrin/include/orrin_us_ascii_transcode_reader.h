#ifndef ORRIN_US_ASCII_TRANSCODE_READER_H
#define ORRIN_US_ASCII_TRANSCODE_READER_H

#include "orrin_istream.h"
#include "orrin_noncopyable.h"
#include "orrin_transcode_reader.h"

namespace orrin {

// One character per byte. Bytes 0x80 to 0xFF are no US-ASCII but are
// handed out unchanged as their value, so nothing of the data is lost.
class UsAsciiTranscodeReader : public TranscodeReader, private noncopyable {
public:
    // An empty stream raises ErrorCode::ARGUMENT_REQUIRED; reads the first byte.
    explicit UsAsciiTranscodeReader(IstreamPtr stream);

    // US_ASCII.
    CharCoding::CCS ccs() const override;
    bool isEnd() override;
    xchar_t read(char* ascii) override;
    xchar_t peek(char* ascii) override;
    uint32_t read(uint32_t* code) override;
    uint32_t peek(uint32_t* code) override;
    // US_ASCII.
    CharCoding::CES ces() const override;

private:
    void readNext();

    IstreamPtr stream;
    // The next byte value, -1 at the end.
    int32_t lookAhead;
};

} // namespace orrin

#endif
