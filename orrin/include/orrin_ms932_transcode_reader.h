#ifndef ORRIN_MS932_TRANSCODE_READER_H
#define ORRIN_MS932_TRANSCODE_READER_H

#include "orrin_sjis_transcode_reader.h"

namespace orrin {

// Reads MS932 bytes: the Shift_JIS reader with the MS932 lookup (0x8160 is
// U+FF5E).
class Ms932TranscodeReader : public SjisTranscodeReader {
public:
    // An empty stream raises ErrorCode::ARGUMENT_REQUIRED.
    explicit Ms932TranscodeReader(IstreamPtr stream);

    CharCoding::CCS ccs() const override { return CharCoding::CCS::MS932; }
    CharCoding::CES ces() const override { return CharCoding::CES::MS932; }
};

} // namespace orrin

#endif
