#ifndef ORRIN_FILE_ISTREAM_H
#define ORRIN_FILE_ISTREAM_H

#include "orrin_istream.h"
#include "orrin_serial_access_file.h"
#include "orrin_std_file.h"

namespace orrin {

// Reads a file or a standard stream. Once a non-empty read or skip returned
// 0 the stream stays ended, even if the file grows. From a pipe, terminal
// or socket a read hands out what has arrived rather than waiting for the
// whole length, so that a reader acts on each piece as its writer sends it.
class FileIstream : public Istream {
public:
    // Opens path with mode "r"; open failures raise out of the constructor.
    explicit FileIstream(const String& path);
    explicit FileIstream(StdFile::TYPE type);

    bool isEnd() const override;
    // A pipe, terminal or socket (whose reads may wait for the writer), as
    // decided when the file was opened; false for a regular file.
    bool isStreamDevice() const noexcept { return arrives; }
    uint32_t read(uint8_t* data, uint32_t length) override;
    using Istream::read;
    uint32_t skip(uint32_t length) override;

private:
    smart_ptr<SerialAccessFile> file;
    bool ended;
    // The file is a stream device (decided once, as it was opened).
    bool arrives;
};

} // namespace orrin

#endif
