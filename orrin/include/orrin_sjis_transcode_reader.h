#ifndef ORRIN_SJIS_TRANSCODE_READER_H
#define ORRIN_SJIS_TRANSCODE_READER_H

#include "orrin_jpc_code_source.h"
#include "orrin_noncopyable.h"
#include "orrin_transcode_reader.h"

namespace orrin {

// Reads Shift_JIS bytes as characters, one code ahead of its caller (the
// first code is read at construction); meant to sit on a buffered stream.
// Malformed bytes never fail: a lead byte that nothing continues is a code
// by itself, and codes outside the tables come back as their own value.
class SjisTranscodeReader : public TranscodeReader, private noncopyable {
public:
    typedef uint32_t (*Lookup)(uint32_t code);

    // An empty stream raises ErrorCode::ARGUMENT_REQUIRED.
    explicit SjisTranscodeReader(IstreamPtr stream);

    CharCoding::CCS ccs() const override { return CharCoding::CCS::SHIFT_JIS; }
    bool isEnd() override { return next < 0; }
    // The Shift_JIS code (0 at the end); ascii receives it when below 0x80,
    // else 0xFF (0 at the end).
    xchar_t read(char* ascii) override;
    xchar_t peek(char* ascii) override;
    // The character's Unicode value (0 at the end); code receives the
    // Shift_JIS code (0 at the end).
    uint32_t read(uint32_t* code) override;
    uint32_t peek(uint32_t* code) override;
    CharCoding::CES ces() const override { return CharCoding::CES::SHIFT_JIS; }

protected:
    // A variant with the Shift_JIS byte rules and its own lookup.
    SjisTranscodeReader(IstreamPtr stream, Lookup toUcs2);

private:
    JpcCodeSource source;
    Lookup lookup;
    // The code read ahead; -1 at the end.
    int32_t next;
};

} // namespace orrin

#endif
