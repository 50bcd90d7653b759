/*
 * Writes UCS-2 units as Shift_JIS codes. write maps each unit through the lookup, which is the
 * UCS-2 to Shift_JIS table unless another is given, and writeCode hands the code to the pending
 * buffer. The destructor flushes that buffer and only reports a failure.
 */
#include "orrin_sjis_transcode_writer.h"

#include "orrin_cctt_ucs2_to_jpc.h"
#include "orrin_jpc_byte_rules.h"
#include "orrin_system.h"

namespace orrin {

SjisTranscodeWriter::SjisTranscodeWriter(OstreamPtr stream)
    : SjisTranscodeWriter(std::move(stream), &CcttUcs2ToJpc::fromUcs2ToSjis)
{
}

SjisTranscodeWriter::SjisTranscodeWriter(OstreamPtr stream, Lookup fromUcs2)
    : pending(std::move(stream)), lookup(fromUcs2)
{
}

SjisTranscodeWriter::~SjisTranscodeWriter()
{
    try {
        pending.flush();
    } catch (...) {
        if (System::getEnabledLogger(nullptr, 2, 0x6403) != nullptr)
            System::report(nullptr, 4, ErrorCode::ILLEGAL_STATE, 0x6403, __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__,
                           "Failed to flush buffer.");
    }
}

void SjisTranscodeWriter::write(xchar_t unit) { writeCode(lookup(unit)); }

void SjisTranscodeWriter::writeCode(uint32_t code)
{
    // A code past 16 bits cannot go out as one or two bytes, so it becomes the fallback code.
    if (code > 0xFFFF)
        code = CcttUcs2ToJpc::SJIS_FALLBACK;
    // isSjisSingle tells the buffer whether the code goes out as one byte or two.
    pending.put(code, JpcByteRules::isSjisSingle(code));
}

} // namespace orrin
