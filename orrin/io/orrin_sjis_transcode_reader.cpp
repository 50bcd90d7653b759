/*
 * Reads Shift_JIS bytes through a code source one character at a time, always holding the next
 * code in next; a negative next means the input is exhausted. The char forms give the code itself,
 * the uint32_t forms map it to UCS-2 through the lookup function, and at the end both give 0.
 */
#include "orrin_sjis_transcode_reader.h"

#include "orrin_cctt_jpc_to_ucs2.h"
#include "orrin_system.h"

namespace orrin {

namespace {

// Checks for null while the member initializers run, before the code source is built from the
// stream.
IstreamPtr checked(IstreamPtr stream)
{
    if (stream.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    return stream;
}

} // namespace

SjisTranscodeReader::SjisTranscodeReader(IstreamPtr stream)
    : SjisTranscodeReader(std::move(stream), &CcttJpcToUcs2::fromSjisToUcs2)
{
}

SjisTranscodeReader::SjisTranscodeReader(IstreamPtr stream, Lookup toUcs2)
    : source(checked(std::move(stream)), JpcCodeSource::SHIFT_JIS), lookup(toUcs2), next(source.next())
{
}

xchar_t SjisTranscodeReader::peek(char* ascii)
{
    const xchar_t code = next < 0 ? 0 : static_cast<xchar_t>(next);
    if (ascii != nullptr)
        *ascii = static_cast<char>(code < 0x80 ? code : 0xFF);
    return code;
}

xchar_t SjisTranscodeReader::read(char* ascii)
{
    const xchar_t code = peek(ascii);
    // At the end, reading does not ask the source again.
    if (next >= 0)
        next = source.next();
    return code;
}

uint32_t SjisTranscodeReader::peek(uint32_t* code)
{
    if (next < 0) {
        if (code != nullptr)
            *code = 0;
        return 0;
    }
    if (code != nullptr)
        *code = static_cast<uint32_t>(next);
    // The raw code goes to the caller through code, and the mapped UCS-2 value is the return
    // value.
    return lookup(static_cast<uint32_t>(next));
}

uint32_t SjisTranscodeReader::read(uint32_t* code)
{
    const uint32_t value = peek(code);
    if (next >= 0)
        next = source.next();
    return value;
}

} // namespace orrin
