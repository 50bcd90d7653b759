/*
 * Adds seeking to SerialAccessFile by passing the offset and whence to the shared handle and
 * returning its result.
 */
#include "orrin_random_access_file.h"

namespace orrin {

RandomAccessFile::RandomAccessFile() {}

RandomAccessFile::RandomAccessFile(const char* path, const char* mode) : SerialAccessFile(path, mode) {}

RandomAccessFile::~RandomAccessFile()
{
    handle.release();
}

uint64_t RandomAccessFile::seek(int64_t offset, int whence)
{
    return handle.seek(offset, whence);
}

} // namespace orrin
