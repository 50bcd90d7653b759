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

void LineCountTranscodeReader::countRun(const uint32_t* codes, uint32_t n)
{
    // count() for each character, with the character after a CR taken from
    // the run while there is one.
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t code = codes[i];
        if (code == '\n') {
            lastLine = nextLine++;
        } else if (code != '\r') {
            lastLine = nextLine;
        } else if (i + 1 == n) {
            count(code);
        } else if (codes[i + 1] != '\n') {
            lastLine = nextLine++;
        }
    }
}

uint32_t LineCountTranscodeReader::readRun(uint32_t* codes, uint32_t max, const CharBmp& set, bool member)
{
    if (codes != nullptr) {
        uint32_t n = inner->readRun(codes, max, set, member);
        countRun(codes, n);
        return n;
    }
    // Passed over, the run is still looked at for its line ends.
    uint32_t chunk[256];
    uint32_t total = 0;
    while (total < max) {
        uint32_t asked = max - total < 256 ? max - total : 256;
        uint32_t n = inner->readRun(chunk, asked, set, member);
        countRun(chunk, n);
        total += n;
        if (n < asked)
            break;
    }
    return total;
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
