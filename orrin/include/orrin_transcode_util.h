#ifndef ORRIN_TRANSCODE_UTIL_H
#define ORRIN_TRANSCODE_UTIL_H

#include "orrin_istream.h"
#include "orrin_ostream.h"
#include "orrin_transcode_reader.h"
#include "orrin_transcode_writer.h"

namespace orrin {

// Picks the reader or writer class for an encoding scheme.
class TranscodeUtil {
public:
    // US_ASCII: a US-ASCII reader. SHIFT_JIS, MS932, EUC_JP: the Japanese
    // reader of that scheme. UTF_8, UTF_8N, UTF_16BE, UTF_16LE,
    // UTF_32BE, UTF_32LE: a Unicode reader that decodes data without a
    // byte-order mark in the requested scheme (UTF-8 for both UTF-8 forms)
    // and lets a mark in the data override it. An empty stream raises
    // ErrorCode::ARGUMENT_REQUIRED; any other scheme raises ErrorCode::UNSUPPORTED "Unsupported encoding
    // scheme: CharCoding::CES[%d].".
    static TranscodeReaderPtr createReader(IstreamPtr stream, CharCoding::CES ces);
    // US_ASCII: a US-ASCII writer; SHIFT_JIS, MS932, EUC_JP: the Japanese
    // writer of that scheme; the six Unicode schemes above: a Unicode
    // writer in that scheme, created without a byte-order mark (reset puts
    // one in). Failures as for createReader.
    static TranscodeWriterPtr createWriter(OstreamPtr stream, CharCoding::CES ces);

    TranscodeUtil() = delete;
};

} // namespace orrin

#endif
