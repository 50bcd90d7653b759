#ifndef ORRIN_SERIAL_ACCESS_FILE_H
#define ORRIN_SERIAL_ACCESS_FILE_H

#include "orrin_bytes.h"
#include "orrin_file_handle.h"
#include "orrin_noncopyable.h"

namespace orrin {

// A sequential file over one FileHandle; the operations forward to it (see
// there for the mode letters and the errors). The destructor only cleans
// up: call close to learn whether the last flush and fclose succeeded.
class SerialAccessFile : private noncopyable {
public:
    SerialAccessFile();
    // Opens at once; a failure raises out of the constructor.
    SerialAccessFile(const char* path, const char* mode);
    virtual ~SerialAccessFile();

    virtual bool openCalmly(const char* path, const char* mode);
    virtual void open(const char* path, const char* mode);
    virtual bool openCalmly(const Xstring& path, const char* mode);
    virtual void open(const Xstring& path, const char* mode);
    virtual void close();
    virtual bool isOpen();
    virtual uint32_t read(uint8_t* buf, uint32_t len);
    // FileHandle::readArrived and FileHandle::isStreamDevice.
    virtual uint32_t readArrived(uint8_t* buf, uint32_t len);
    virtual bool isStreamDevice() const;
    // Raises ErrorCode::END_OF_STREAM when the file ends before len bytes.
    virtual uint32_t readFully(uint8_t* buf, uint32_t len);
    // The rest of the file.
    virtual Bytes readAll();
    // Passes over at most min(n, 4096) bytes; returns their number.
    virtual uint32_t skip(uint32_t n);
    virtual uint32_t write(const uint8_t* data, uint32_t len);
    virtual void flush();

protected:
    FileHandle handle;
};

} // namespace orrin

#endif
