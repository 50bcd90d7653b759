#include "orrin_line_count_transcode_reader.h"

#include "orrin_system.h"

namespace orrin {

LineCountTranscodeReader::LineCountTranscodeReader(TranscodeReaderPtr reader)
    : inner(std::move(reader)), lastLine(1), nextLine(1)
{
    if (inner.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Transcode reader is required.");
}

CharCoding::CCS LineCountTranscodeReader::ccs() const { return inner->ccs(); }

CharCoding::CES LineCountTranscodeReader::ces() const { return inner->ces(); }

bool LineCountTranscodeReader::isEnd() { return inner->isEnd(); }

xchar_t LineCountTranscodeReader::peek(char* ascii) { return inner->peek(ascii); }

uint32_t LineCountTranscodeReader::peek(uint32_t* code) { return inner->peek(code); }

void LineCountTranscodeReader::count(uint32_t code)
{
    if (code == '\r') {
        uint32_t next;
        inner->peek(&next);
        if (next == '\n')
            return;
        lastLine = nextLine++;
        return;
    }
    lastLine = nextLine;
    if (code == '\n')
        ++nextLine;
}

xchar_t LineCountTranscodeReader::read(char* ascii)
{
    // The line test needs the code in the reader's set, which this form
    // returns; CR and LF have the same value in every set used here.
    bool counted = !inner->isEnd();
    xchar_t code = inner->read(ascii);
    if (counted)
        count(code);
    return code;
}

uint32_t LineCountTranscodeReader::read(uint32_t* code)
{
    bool counted = !inner->isEnd();
    uint32_t own;
    uint32_t codePoint = inner->read(&own);
    if (code != nullptr)
        *code = own;
    if (counted)
        count(own);
    return codePoint;
}

void LineCountTranscodeReader::setLineNumber(uint32_t line)
{
    lastLine = line;
    nextLine = line;
}

uint32_t LineCountTranscodeReader::getLineNumber() { return nextLine; }

uint32_t LineCountTranscodeReader::getLastLineNumber() { return lastLine; }

} // namespace orrin
