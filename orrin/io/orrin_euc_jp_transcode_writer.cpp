/*
 * Encodes UCS-2 units as EUC-JP: each unit is mapped by CcttUcs2ToJpc, and the code is queued in a
 * JpcPendingBytes buffer that writes to the stream in batches and is flushed once more by the
 * destructor.
 */
#include "orrin_euc_jp_transcode_writer.h"

#include "orrin_cctt_ucs2_to_jpc.h"
#include "orrin_jpc_byte_rules.h"
#include "orrin_system.h"

namespace orrin {

EucJpTranscodeWriter::EucJpTranscodeWriter(OstreamPtr stream) : pending(std::move(stream)) {}

EucJpTranscodeWriter::~EucJpTranscodeWriter()
{
    try {
        // A destructor must not throw, so a failed final flush is only reported, and only when a
        // logger is enabled.
        pending.flush();
    } catch (...) {
        if (System::getEnabledLogger(nullptr, 2, 0x6403) != nullptr)
            System::report(nullptr, 4, ErrorCode::ILLEGAL_STATE, 0x6403, __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__,
                           "Failed to flush buffer.");
    }
}

void EucJpTranscodeWriter::write(xchar_t unit) { writeCode(CcttUcs2ToJpc::fromUcs2ToEucJp(unit)); }

void EucJpTranscodeWriter::writeCode(uint32_t code)
{
    // Any code wider than 16 bits is written as EUC_JP_FALLBACK instead.
    if (code > 0xFFFF)
        code = CcttUcs2ToJpc::EUC_JP_FALLBACK;
    pending.put(code, JpcByteRules::isEucJpSingle(code));
}

} // namespace orrin
