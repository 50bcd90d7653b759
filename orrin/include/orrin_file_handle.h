#ifndef ORRIN_FILE_HANDLE_H
#define ORRIN_FILE_HANDLE_H

#include "orrin_handle_holder.h"
#include "orrin_string.h"

#include <cstdint>
#include <cstdio>

namespace orrin {

class Xstring;

// One buffered platform stream with 64-bit offsets, shared between copies of
// the handle: the last holder to let go closes it. Errors name the path (or
// "stdin", "stdout", "stderr"). Every descriptor is opened close-on-exec.
//
// Mode letters, read left to right: r read, w write (both: read-write), c
// create and truncate, a create if missing, x create exclusively (the last
// of c, a, x wins); other bytes are ignored. c needs r or w with it.
class FileHandle {
public:
    // Close flags kept as the shared context's user data.
    static constexpr uint32_t CLOSE_STREAM = 0x1;
    static constexpr uint32_t UNLOCK_FIRST = 0x2;

    // The shared context holding the FILE* and a heap word of close flags.
    class FileHandleHolder : public HandleHolder<FILE*> {
    public:
        FileHandleHolder() noexcept = default;
        FileHandleHolder(const FileHandleHolder&) noexcept = default;
        FileHandleHolder& operator=(const FileHandleHolder&) noexcept = default;
        const HandleOps& getHandleOps() const override;
        ~FileHandleHolder() override = default;

        // A live context with a stream.
        bool hasStream() const;
        FILE* getStream() const;
        // Holds stream with close flags; see HandleHolder::setHandle.
        void setStream(FILE* stream, uint32_t flags);
        // Drops this holder's share; the last one closes quietly.
        void release() noexcept;
        // When this is the only holder of a stream, takes the stream and its
        // flags out of the context (which is then dropped) for a checked
        // close; otherwise drops this share and returns null.
        FILE* takeLastStream(uint32_t* flags) noexcept;

        // What the last holder does with the stream: unlock when asked, then
        // flush and fclose when asked. Returns 0 or the errno of a failed
        // final flush or fclose.
        static int closeStream(FILE* stream, uint32_t flags) noexcept;
    };

    FileHandle();
    FileHandle(const FileHandle& other);
    FileHandle& operator=(const FileHandle& other);
    virtual ~FileHandle();

    // The one opening routine. Raises ErrorCode::FILE_OPEN_FAILED "File path is required.",
    // "Open mode is required.", "Open file is exists.", "Invalid open mode:
    // %s" or "Failed to open the file: <path>: <the system's reason>.";
    // calmly, every failure returns false instead.
    bool openInternal(const char* path, const char* mode, bool calmly);
    void open(const char* path, const char* mode);
    bool openCalmly(const char* path, const char* mode);
    // The path encoded into the local scheme by a default FilePathEngine,
    // then opened as above; conversion errors pass on (calmly: false).
    void open(const Xstring& path, const char* mode);
    bool openCalmly(const Xstring& path, const char* mode);
    // Binds to standard input (0), output (1) or error (2), never closed.
    // Raises ErrorCode::FILE_OPEN_FAILED "File is already opened." or ErrorCode::ARGUMENT_REQUIRED "Unsupported std
    // file handle.".
    void open(int type);
    // Drops this handle's share; the last holder closes the stream. When
    // that close flushes written data and the flush or fclose fails, raises
    // ErrorCode::WRITE_FAILED "Failed to close the file: <path>: <the
    // system's reason>.".
    void close();
    // Drops this handle's share without reporting anything.
    void release() noexcept;
    bool isOpen() const;

    // Reads until len bytes arrived or the end of file; 0 at the end. A null
    // buf with len > 0 raises ErrorCode::ARGUMENT_REQUIRED; a stream error ErrorCode::FILE_READ_FAILED.
    uint32_t read(uint8_t* buf, uint32_t len);
    // For a stream device: the bytes that have arrived, at most len, waiting
    // only until there is at least one or the end came (0 at the end);
    // bytes the stream holds from earlier reads come first. Errors as read.
    uint32_t readArrived(uint8_t* buf, uint32_t len);
    // True for a pipe, terminal, socket or other character device, whose
    // bytes come as the writer sends them; false for a regular file and
    // when not open.
    bool isStreamDevice() const;
    // One platform read; never raises; false when not open, for a null buf
    // or on a stream error.
    bool readCalmly(uint8_t* buf, uint32_t len, uint32_t* readCount);
    // Writes everything; a short write or error raises ErrorCode::WRITE_FAILED
    // "Failed to write to the file: <path>: <the system's reason>.". A
    // failure for which the system gave no reason leaves out ": <reason>.".
    uint32_t write(const uint8_t* data, uint32_t len);
    // Raises ErrorCode::FILE_FLUSH_FAILED "Failed at fflush(): <path>: <the
    // system's reason>.".
    void flush();
    // Raises ErrorCode::FILE_FLUSH_FAILED "Failed at ftello(): %s".
    uint64_t tell();
    // Whence 0, 1, 2; raises ErrorCode::FILE_SEEK_FAILED; returns the new position.
    uint64_t seek(int64_t offset, int whence);

    const String& getPath() const { return path; }

private:
    FILE* requireStream(uint32_t code) const;
    // The stream to read len bytes from into buf: a closed handle raises
    // ErrorCode::FILE_READ_FAILED, a null buf with len > 0
    // ErrorCode::ARGUMENT_REQUIRED.
    FILE* requireReadTarget(const uint8_t* buf, uint32_t len) const;

    FileHandleHolder holder;
    String path;
};

} // namespace orrin

#endif
