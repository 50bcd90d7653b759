/*
 * Picks the reader or writer class for a character encoding scheme and builds it around the given
 * stream. Both factories reject a null stream first. They then test US-ASCII, Shift_JIS, MS932 and
 * EUC-JP in turn, hand any of the six UTF forms to the Unicode class along with the scheme, and
 * raise UNSUPPORTED for anything else.
 */
#include "orrin_transcode_util.h"

#include "orrin_euc_jp_transcode_reader.h"
#include "orrin_euc_jp_transcode_writer.h"
#include "orrin_ms932_transcode_reader.h"
#include "orrin_ms932_transcode_writer.h"
#include "orrin_sjis_transcode_reader.h"
#include "orrin_sjis_transcode_writer.h"
#include "orrin_system.h"
#include "orrin_unicode_transcode_reader.h"
#include "orrin_unicode_transcode_writer.h"
#include "orrin_us_ascii_transcode_reader.h"
#include "orrin_us_ascii_transcode_writer.h"

namespace orrin {

namespace {

// Marked noreturn, so the factories may end with this call and need no return value after it.
[[noreturn]] void raiseUnsupported(CharCoding::CES ces)
{
    ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unsupported encoding scheme: CharCoding::CES[%d].", static_cast<int>(ces));
}

// The UTF-8 forms with and without a mark, and UTF-16 and UTF-32 in both byte orders.
bool isUnicodeScheme(CharCoding::CES ces)
{
    switch (ces) {
    case CharCoding::CES::UTF_8:
    case CharCoding::CES::UTF_8N:
    case CharCoding::CES::UTF_16BE:
    case CharCoding::CES::UTF_16LE:
    case CharCoding::CES::UTF_32BE:
    case CharCoding::CES::UTF_32LE:
        return true;
    default:
        return false;
    }
}

} // namespace

TranscodeReaderPtr TranscodeUtil::createReader(IstreamPtr stream, CharCoding::CES ces)
{
    if (stream.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if (ces == CharCoding::CES::US_ASCII)
        return smart_ptr<UsAsciiTranscodeReader>::create(std::move(stream));
    if (ces == CharCoding::CES::SHIFT_JIS)
        return smart_ptr<SjisTranscodeReader>::create(std::move(stream));
    if (ces == CharCoding::CES::MS932)
        return smart_ptr<Ms932TranscodeReader>::create(std::move(stream));
    if (ces == CharCoding::CES::EUC_JP)
        return smart_ptr<EucJpTranscodeReader>::create(std::move(stream));
    // Only the Unicode class takes the scheme, because one class serves all six forms.
    if (isUnicodeScheme(ces))
        return smart_ptr<UnicodeTranscodeReader>::create(std::move(stream), ces);
    raiseUnsupported(ces);
}

TranscodeWriterPtr TranscodeUtil::createWriter(OstreamPtr stream, CharCoding::CES ces)
{
    if (stream.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if (ces == CharCoding::CES::US_ASCII)
        return smart_ptr<UsAsciiTranscodeWriter>::create(std::move(stream));
    if (ces == CharCoding::CES::SHIFT_JIS)
        return smart_ptr<SjisTranscodeWriter>::create(std::move(stream));
    if (ces == CharCoding::CES::MS932)
        return smart_ptr<Ms932TranscodeWriter>::create(std::move(stream));
    if (ces == CharCoding::CES::EUC_JP)
        return smart_ptr<EucJpTranscodeWriter>::create(std::move(stream));
    // The writer applies the same order of tests as createReader, so a scheme that reads also
    // writes.
    if (isUnicodeScheme(ces))
        return smart_ptr<UnicodeTranscodeWriter>::create(std::move(stream), ces);
    raiseUnsupported(ces);
}

} // namespace orrin
