#ifndef ORRIN_EUC_JP_TRANSCODE_READER_H
#define ORRIN_EUC_JP_TRANSCODE_READER_H

#include "orrin_jpc_code_source.h"
#include "orrin_noncopyable.h"
#include "orrin_transcode_reader.h"

namespace orrin {

// Reads EUC-JP bytes as characters, one code ahead of its caller (the first
// code is read at construction); meant to sit on a buffered stream.
// Half-width katakana arrive as 8E xx and give the code 0x8Exx; three-byte
// JIS X 0212 sequences are not recognised. A byte with bit 7 set that no
// such byte follows is a code by itself, and U+FFFD as a character.
class EucJpTranscodeReader : public TranscodeReader, private noncopyable {
public:
    // An empty stream raises ErrorCode::ARGUMENT_REQUIRED.
    explicit EucJpTranscodeReader(IstreamPtr stream);

    CharCoding::CCS ccs() const override { return CharCoding::CCS::EUC_JP; }
    bool isEnd() override { return next < 0; }
    // The EUC-JP code (0 at the end); ascii receives it when below 0x80,
    // else 0xFF (0 at the end).
    xchar_t read(char* ascii) override;
    xchar_t peek(char* ascii) override;
    // The character's Unicode value (0 at the end, U+FFFD for a lone byte
    // from 0x80 up); code receives the EUC-JP
    // code (0 at the end).
    uint32_t read(uint32_t* code) override;
    uint32_t peek(uint32_t* code) override;
    CharCoding::CES ces() const override { return CharCoding::CES::EUC_JP; }

private:
    JpcCodeSource source;
    // The code read ahead; -1 at the end.
    int32_t next;
};

} // namespace orrin

#endif
