/*
 * A Shift_JIS writer that encodes from UCS-2 through the MS932 table.
 */
#include "orrin_ms932_transcode_writer.h"

#include "orrin_cctt_ucs2_to_jpc.h"

namespace orrin {

Ms932TranscodeWriter::Ms932TranscodeWriter(OstreamPtr stream)
    : SjisTranscodeWriter(std::move(stream), &CcttUcs2ToJpc::fromUcs2ToMs932)
{
}

} // namespace orrin
