#ifndef ORRIN_FIXED_BUFFER_TEXT_FILE_READER_H
#define ORRIN_FIXED_BUFFER_TEXT_FILE_READER_H

#include "orrin_cstring.h"
#include "orrin_file_handle.h"
#include "orrin_noncopyable.h"

#include <cstdint>

namespace orrin {

// Line reader over a caller's fixed buffer, for the system's small resolver
// files. CR, LF and CR LF end a line (also when CR and LF arrive in separate
// reads). A line reaches the caller when it has at most size - 1 bytes; a
// longer one is skipped whole with its terminator. It never allocates.
class FixedBufferTextFileReader : private noncopyable {
public:
    // A null buffer or a size of 1 or less raises ErrorCode::INVALID_ARGUMENT.
    FixedBufferTextFileReader(const FileHandle& file, uint8_t* buffer, uint32_t size);
    virtual ~FixedBufferTextFileReader() {}

    // 1 or 2 (the terminator's length; 1 also for a last line without one)
    // with the line, which points into the buffer until the next call; 0 at
    // the end of the file and -1 after a read error, both with an empty line.
    int readLine(cstring* line);

private:
    static constexpr int READING = 0;
    static constexpr int AT_EOF = 1;
    static constexpr int FAILED = -1;

    void fill();
    void skipPending();
    // Reads more when the buffer is drained; false when nothing is left.
    bool ensureData();

    FileHandle file;
    int state;
    uint8_t* bufferStart;
    uint8_t* bufferEnd;
    uint8_t* position;
    uint8_t* dataEnd;
    uint8_t lastConsumed;
    bool overlong;
};

} // namespace orrin

#endif
