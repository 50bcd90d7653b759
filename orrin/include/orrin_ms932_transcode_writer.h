#ifndef ORRIN_MS932_TRANSCODE_WRITER_H
#define ORRIN_MS932_TRANSCODE_WRITER_H

#include "orrin_sjis_transcode_writer.h"

namespace orrin {

// Writes characters as MS932 bytes: the Shift_JIS writer with the MS932
// lookup (U+005C and U+00A5 as 5C, U+FF3C as 81 5F).
class Ms932TranscodeWriter : public SjisTranscodeWriter {
public:
    explicit Ms932TranscodeWriter(OstreamPtr stream);

    CharCoding::CCS ccs() const override { return CharCoding::CCS::MS932; }
    CharCoding::CES ces() const override { return CharCoding::CES::MS932; }
};

} // namespace orrin

#endif
