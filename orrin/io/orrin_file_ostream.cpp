/*
 * Adapts a file or a standard stream to Ostream; post, close and flush pass straight through to
 * the file object.
 */
#include "orrin_file_ostream.h"

#include "orrin_random_access_file.h"

namespace orrin {

namespace {

smart_ptr<SerialAccessFile> openForWriting(const String& path, const char* mode, bool append)
{
    if (!append)
        return smart_ptr<SerialAccessFile>::create(path.c_str(), mode);
    // For append mode a RandomAccessFile is opened so that this seek can place the position before
    // any write; it is returned as a SerialAccessFile.
    auto file = smart_ptr<RandomAccessFile>::create(path.c_str(), mode);
    file->seek(0, 2);
    return file;
}

} // namespace

FileOstream::FileOstream(const String& path, const char* mode, bool append)
    : file(openForWriting(path, mode, append))
{
}

FileOstream::FileOstream(StdFile::TYPE type) : file(smart_ptr<StdFile>::create(type))
{
}

FileOstream::~FileOstream() {}

uint32_t FileOstream::post(const uint8_t* data, uint32_t length)
{
    return file->write(data, length);
}

void FileOstream::close()
{
    file->close();
}

void FileOstream::flush()
{
    file->flush();
}

} // namespace orrin
