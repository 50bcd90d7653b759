#ifndef ORRIN_RANDOM_ACCESS_FILE_H
#define ORRIN_RANDOM_ACCESS_FILE_H

#include "orrin_serial_access_file.h"

namespace orrin {

// A file that can also be positioned.
class RandomAccessFile : public SerialAccessFile {
public:
    RandomAccessFile();
    RandomAccessFile(const char* path, const char* mode);
    ~RandomAccessFile() override;

    // Whence 0, 1, 2; raises ErrorCode::FILE_SEEK_FAILED on failure; returns the new position.
    uint64_t seek(int64_t offset, int whence);
};

} // namespace orrin

#endif
