#ifndef ORRIN_FILE_OSTREAM_H
#define ORRIN_FILE_OSTREAM_H

#include "orrin_ostream.h"
#include "orrin_serial_access_file.h"
#include "orrin_std_file.h"

namespace orrin {

// Writes a file or a standard stream. close reports a failed final flush or
// fclose (ErrorCode::WRITE_FAILED); destroying an unclosed stream closes the file quietly.
class FileOstream : public Ostream {
public:
    // Opens path with the file mode letters (see FileHandle); with append
    // the file is opened for positioning and writing starts at its end.
    FileOstream(const String& path, const char* mode, bool append);
    explicit FileOstream(StdFile::TYPE type);
    ~FileOstream() override;

    uint32_t post(const uint8_t* data, uint32_t length) override;
    void close() override;
    void flush() override;

private:
    smart_ptr<SerialAccessFile> file;
};

} // namespace orrin

#endif
