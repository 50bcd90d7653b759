/*
 * Reads text lines from a file through a caller-supplied fixed-size buffer. fill moves unread
 * bytes to the buffer start and tops it up until it is full or the file ends or fails. readLine
 * then splits off one line with LineUtil::findLineEnd. A line that fills the whole buffer without
 * a terminator is skipped through the overlong flag and skipPending rather than returned.
 * lastConsumed remembers the last byte taken, so a CR LF split across two fills counts as one
 * terminator.
 */
#include "orrin_fixed_buffer_text_file_reader.h"

#include "orrin_line_util.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

// A buffer of one byte or less is rejected. lastConsumed starts as '\n' so no pending CR is
// assumed before the first line.
FixedBufferTextFileReader::FixedBufferTextFileReader(const FileHandle& source, uint8_t* buffer, uint32_t size)
    : file(source), state(READING), bufferStart(buffer), bufferEnd(buffer + size), position(buffer), dataEnd(buffer),
      lastConsumed('\n'), overlong(false)
{
    if (buffer == nullptr || size <= 1)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, NO_MESSAGE);
}

void FixedBufferTextFileReader::fill()
{
    const uint32_t unread = static_cast<uint32_t>(dataEnd - position);
    if (position != bufferStart && unread > 0)
        std::memmove(bufferStart, position, unread);
    position = bufferStart;
    dataEnd = bufferStart + unread;
    // Reading stops once state leaves READING, so after EOF or a failure fill only compacts.
    while (state == READING && dataEnd < bufferEnd) {
        uint32_t got = 0;
        if (!file.readCalmly(dataEnd, static_cast<uint32_t>(bufferEnd - dataEnd), &got)) {
            state = FAILED;
            break;
        }
        if (got == 0) {
            state = AT_EOF;
            break;
        }
        dataEnd += got;
    }
}

bool FixedBufferTextFileReader::ensureData()
{
    if (position < dataEnd)
        return true;
    fill();
    return position < dataEnd;
}

void FixedBufferTextFileReader::skipPending()
{
    // Each pass drops buffered data up to the next terminator. With no terminator in the buffer,
    // it drops everything and refills. If the file ends first, the flag is cleared.
    while (overlong) {
        if (!ensureData()) {
            overlong = false;
            return;
        }
        uint32_t eol = 0;
        const uint32_t len =
            LineUtil::findLineEnd(reinterpret_cast<const char*>(position), static_cast<uint32_t>(dataEnd - position), &eol);
        if (eol == 0) {
            lastConsumed = dataEnd[-1];
            position = dataEnd;
            continue;
        }
        position += len + eol;
        lastConsumed = position[-1];
        overlong = false;
    }
    // A CR that ended the buffered data may be the first half of CR LF.
    if (lastConsumed == '\r' && ensureData() && *position == '\n') {
        ++position;
        lastConsumed = '\n';
    }
}

// Returns -1 on a read failure, 0 at end of input, and otherwise the terminator length from
// findLineEnd; a final line with no terminator returns 1.
int FixedBufferTextFileReader::readLine(cstring* line)
{
    if (line == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    for (;;) {
        *line = cstring();
        if (state == FAILED)
            return -1;
        skipPending();
        if (state == FAILED)
            return -1;
        // Filling before the search lets a line that started late in the buffer be moved forward
        // and completed, so only a line as long as the whole buffer counts as overlong.
        fill();
        if (position == dataEnd)
            return state == FAILED ? -1 : 0;
        uint32_t eol = 0;
        const uint32_t available = static_cast<uint32_t>(dataEnd - position);
        const uint32_t len = LineUtil::findLineEnd(reinterpret_cast<const char*>(position), available, &eol);
        if (eol != 0) {
            *line = cstring(reinterpret_cast<const char*>(position), len);
            position += len + eol;
            lastConsumed = position[-1];
            return static_cast<int>(eol);
        }
        if (state != READING) {
            *line = cstring(reinterpret_cast<const char*>(position), len);
            position = dataEnd;
            // Set to 0 rather than the last byte, so the CR LF check in skipPending never fires
            // after the final unterminated line.
            lastConsumed = 0;
            return 1;
        }
        // The line fills the whole buffer: too long to hand out.
        lastConsumed = dataEnd[-1];
        position = dataEnd;
        overlong = true;
    }
}

} // namespace orrin
