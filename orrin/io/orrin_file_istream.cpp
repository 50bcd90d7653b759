/*
 * Adapts a SerialAccessFile or a standard stream to Istream; the constructor decides once whether
 * reads use readArrived, for stream devices, or plain read.
 */
#include "orrin_file_istream.h"

namespace orrin {

FileIstream::FileIstream(const String& path)
    : file(smart_ptr<SerialAccessFile>::create(path.c_str(), "r")), ended(false), arrives(file->isStreamDevice())
{
}

FileIstream::FileIstream(StdFile::TYPE type)
    : file(smart_ptr<StdFile>::create(type)), ended(false), arrives(file->isStreamDevice())
{
}

bool FileIstream::isEnd() const
{
    return ended;
}

uint32_t FileIstream::read(uint8_t* data, uint32_t length)
{
    if (ended || length == 0)
        return 0;
    uint32_t n = arrives ? file->readArrived(data, length) : file->read(data, length);
    // A zero count from the file sets ended, after which read and skip return 0 without touching
    // the file again.
    if (n == 0)
        ended = true;
    return n;
}

uint32_t FileIstream::skip(uint32_t length)
{
    if (ended || length == 0)
        return 0;
    uint32_t n = file->skip(length);
    if (n == 0)
        ended = true;
    return n;
}

} // namespace orrin
