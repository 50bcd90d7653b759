/*
 * Reads a byte stream as US-ASCII characters, one byte at a time. One byte of lookahead lets isEnd
 * and peek avoid consuming input. The constructor fetches the first byte, and each read returns
 * the lookahead and then refills it, with -1 marking the end of the stream.
 */
#include "orrin_us_ascii_transcode_reader.h"

#include "orrin_system.h"

namespace orrin {

UsAsciiTranscodeReader::UsAsciiTranscodeReader(IstreamPtr in) : stream(std::move(in)), lookAhead(-1)
{
    if (stream.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    readNext();
}

void UsAsciiTranscodeReader::readNext()
{
    uint8_t byte;
    lookAhead = stream->read(&byte, 1) == 1 ? byte : -1;
}

CharCoding::CCS UsAsciiTranscodeReader::ccs() const { return CharCoding::CCS::US_ASCII; }

CharCoding::CES UsAsciiTranscodeReader::ces() const { return CharCoding::CES::US_ASCII; }

bool UsAsciiTranscodeReader::isEnd() { return lookAhead < 0; }

xchar_t UsAsciiTranscodeReader::peek(char* ascii)
{
    // At the end of the stream both peek forms return 0, so callers must test isEnd to tell a real
    // NUL byte from the end.
    xchar_t value = lookAhead < 0 ? 0 : static_cast<xchar_t>(lookAhead);
    // A byte of 0x80 or above is outside US-ASCII, so it is reported through ascii as 0xFF while
    // the returned value keeps the byte itself.
    if (ascii != nullptr)
        *ascii = static_cast<char>(value < 0x80 ? value : 0xFF);
    return value;
}

xchar_t UsAsciiTranscodeReader::read(char* ascii)
{
    xchar_t value = peek(ascii);
    if (lookAhead >= 0)
        readNext();
    return value;
}

uint32_t UsAsciiTranscodeReader::peek(uint32_t* code)
{
    uint32_t value = lookAhead < 0 ? 0 : static_cast<uint32_t>(lookAhead);
    if (code != nullptr)
        *code = value;
    return value;
}

uint32_t UsAsciiTranscodeReader::read(uint32_t* code)
{
    uint32_t value = peek(code);
    if (lookAhead >= 0)
        readNext();
    return value;
}

} // namespace orrin
