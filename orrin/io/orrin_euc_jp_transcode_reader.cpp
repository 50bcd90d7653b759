/*
 * Reads EUC-JP text one code at a time. A JpcCodeSource over the stream joins lead and trail bytes
 * into one code, and the reader holds that code in next so that peek can show it and read can hand
 * it out before fetching the following one. The xchar_t overloads return the raw code with an
 * ASCII view of it; the uint32_t overloads map it to UCS-2 through CcttJpcToUcs2.
 */
#include "orrin_euc_jp_transcode_reader.h"

#include "orrin_cctt_jpc_to_ucs2.h"
#include "orrin_system.h"

namespace orrin {

namespace {

IstreamPtr checked(IstreamPtr stream)
{
    if (stream.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    return stream;
}

} // namespace

EucJpTranscodeReader::EucJpTranscodeReader(IstreamPtr stream)
    : source(checked(std::move(stream)), JpcCodeSource::EUC_JP), next(source.next())
{
}

xchar_t EucJpTranscodeReader::peek(char* ascii)
{
    // A negative next marks the end of input, and both peek overloads report it as 0.
    const xchar_t code = next < 0 ? 0 : static_cast<xchar_t>(next);
    if (ascii != nullptr)
        *ascii = static_cast<char>(code < 0x80 ? code : 0xFF);
    return code;
}

xchar_t EucJpTranscodeReader::read(char* ascii)
{
    const xchar_t code = peek(ascii);
    // Once the end is reached next stays negative, so the source is not read again.
    if (next >= 0)
        next = source.next();
    return code;
}

uint32_t EucJpTranscodeReader::peek(uint32_t* code)
{
    if (next < 0) {
        if (code != nullptr)
            *code = 0;
        return 0;
    }
    if (code != nullptr)
        *code = static_cast<uint32_t>(next);
    // A lone byte with bit 7 set is no code; the tables' arithmetic would
    // turn it into some kanji.
    if (next >= 0x80 && next <= 0xFF)
        return 0xFFFD;
    return CcttJpcToUcs2::fromEucJpToUcs2(static_cast<uint32_t>(next));
}

uint32_t EucJpTranscodeReader::read(uint32_t* code)
{
    const uint32_t value = peek(code);
    if (next >= 0)
        next = source.next();
    return value;
}

} // namespace orrin
