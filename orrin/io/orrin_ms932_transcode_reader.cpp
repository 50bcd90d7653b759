/*
 * A Shift_JIS reader that decodes through the MS932 table into UCS-2.
 */
#include "orrin_ms932_transcode_reader.h"

#include "orrin_cctt_jpc_to_ucs2.h"

namespace orrin {

Ms932TranscodeReader::Ms932TranscodeReader(IstreamPtr stream)
    : SjisTranscodeReader(std::move(stream), &CcttJpcToUcs2::fromMs932ToUcs2)
{
}

} // namespace orrin
