/*
 * Wraps a C stdio stream in a reference-counted holder so that copies of a FileHandle share one
 * open file, and turns each stdio or system failure into a raised error carrying the path and the
 * system's reason. Opening turns the mode letters into open flags, opens a descriptor (retrying on
 * EINTR), wraps it with fdopen and stores the stream together with a heap word of close flags as
 * the holder's user data. Closing takes the stream only from the last reference; other references
 * just drop theirs. The read and write loops work in pieces of at most MAX_PIECE bytes and
 * continue after EINTR, while the Calmly variants report failure by their result instead of
 * raising.
 */
#include "orrin_file_handle.h"

#include "orrin_file_path_engine.h"
#include "orrin_platform.h"
#include "orrin_system.h"
#include "orrin_xstring.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrin {

namespace {

// Largest count passed to one fread, fwrite or read call; longer requests are split, e.g.
// 0xFFFFFFFF bytes go as 0x7FFFFFFF + 0x7FFFFFFF + 1.
constexpr uint32_t MAX_PIECE = 0x7FFFFFFF;

// Close callback registered in FILE_OPS: the user word holds the CLOSE_STREAM and UNLOCK_FIRST
// bits stored by setStream, and a missing word means plain closing. The word is freed before
// closeStream runs, so it is released on every path.
void closeFunction(FILE* stream, void* user)
{
    auto* word = static_cast<uint32_t*>(user);
    uint32_t flags = word == nullptr ? FileHandle::CLOSE_STREAM : *word;
    delete word;
    FileHandle::FileHandleHolder::closeStream(stream, flags);
}

const HandleHolder<FILE*>::HandleOps FILE_OPS = {nullptr, &closeFunction, nullptr};

// "<failure> <path>: <the system's text for reason>.", or "<failure> <path>"
// when the system gave no reason.
[[noreturn]] void raiseFileFailure(uint32_t code, const char* failure, const char* path, int reason)
{
    if (reason == 0)
        ORRIN_RAISEF(code, "%s %s", failure, path);
    char text[128];
    Platform::getErrorText(reason, text, sizeof text);
    ORRIN_RAISEF(code, "%s %s: %s.", failure, path, text);
}

// The mode letters turned into open flags and an fdopen mode; false for a
// mode that cannot work (c, a or x alone would create or truncate a file
// that the stream could then not write).
bool parseMode(const char* mode, int* flags, const char** streamMode)
{
    // access builds the open() access mode and stream builds the fdopen mode; 'c' counts only
    // toward access, so only a 'c' with no 'r' or 'w' is refused. The last of c, a and x decides
    // creation. For example, "wc" gives O_RDWR|O_CREAT|O_TRUNC|O_CLOEXEC with stream mode "wb".
    enum { UNSET, READ, WRITE, BOTH };
    int access = UNSET;
    int stream = UNSET;
    int creation = 0;
    bool create = false;
    for (const char* p = mode; *p != 0; ++p) {
        switch (*p) {
        case 'r':
            access = access == UNSET ? READ : BOTH;
            stream = stream == UNSET ? READ : BOTH;
            break;
        case 'w':
            access = access == UNSET ? WRITE : BOTH;
            stream = stream == UNSET ? WRITE : BOTH;
            break;
        case 'c':
            access = access == UNSET ? WRITE : BOTH;
            creation = O_CREAT | O_TRUNC;
            create = true;
            break;
        case 'a': creation = O_CREAT; break;
        case 'x': creation = O_CREAT | O_EXCL; break;
        // Other letters, such as 'b' or '+', are ignored.
        default: break;
        }
    }
    if (create && stream == UNSET)
        return false;
    // A mode with no r, w or c leaves access UNSET, which opens read-only.
    int accessFlags = access == BOTH ? O_RDWR : access == WRITE ? O_WRONLY : O_RDONLY;
    *flags = accessFlags | creation | O_CLOEXEC;
    *streamMode = stream == BOTH ? "r+b" : stream == WRITE ? "wb" : "rb";
    return true;
}

} // namespace

const HandleHolder<FILE*>::HandleOps& FileHandle::FileHandleHolder::getHandleOps() const
{
    return FILE_OPS;
}

bool FileHandle::FileHandleHolder::hasStream() const
{
    // A stream counts as present only while the context has a nonzero refcount and a non-null
    // handle; a handle cleared by takeLastStream reads as closed.
    Context* c = getContext();
    return c != nullptr && Platform::atomicLoad(&c->refcount) != 0 && c->loadHandle() != nullptr;
}

FILE* FileHandle::FileHandleHolder::getStream() const
{
    return hasStream() ? getContext()->loadHandle() : nullptr;
}

void FileHandle::FileHandleHolder::setStream(FILE* stream, uint32_t flags)
{
    // The flags live on the heap so that they travel with the shared context as its user pointer.
    // On allocation failure the stream is closed before the error is raised.
    auto* word = new (std::nothrow) uint32_t(flags);
    if (word == nullptr) {
        std::fclose(stream);
        ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, NO_MESSAGE);
    }
    setHandle(stream, word);
}

// Drops this holder's reference by assigning a default-constructed holder over it.
void FileHandle::FileHandleHolder::release() noexcept
{
    *this = FileHandleHolder();
}

// Succeeds only for the sole reference. It moves the stream and its flags out of the context,
// clearing the handle and the user word before releasing, so the caller becomes the one to close
// the stream. With other references alive it releases only this one and returns null with flags 0.
FILE* FileHandle::FileHandleHolder::takeLastStream(uint32_t* flags) noexcept
{
    Context* c = getContext();
    *flags = 0;
    if (c == nullptr || Platform::atomicLoad(&c->refcount) != 1 || c->loadHandle() == nullptr) {
        release();
        return nullptr;
    }
    FILE* stream = c->loadHandle();
    auto* word = static_cast<uint32_t*>(c->user);
    *flags = word == nullptr ? CLOSE_STREAM : *word;
    delete word;
    c->user = nullptr;
    c->storeHandle(nullptr);
    release();
    return stream;
}

// Unlocks first when asked, then closes only if CLOSE_STREAM is set, so std streams stored with
// flags 0 stay open. Returns the first errno from fflush or fclose, or 0.
int FileHandle::FileHandleHolder::closeStream(FILE* stream, uint32_t bits) noexcept
{
    if (stream == nullptr)
        return 0;
    if ((bits & UNLOCK_FIRST) != 0)
        flock(fileno(stream), LOCK_UN);
    if ((bits & CLOSE_STREAM) == 0)
        return 0;
    int failure = 0;
    if (std::fflush(stream) != 0)
        failure = errno;
    if (std::fclose(stream) != 0 && failure == 0)
        failure = errno;
    return failure;
}

FileHandle::FileHandle() {}

FileHandle::FileHandle(const FileHandle& other) : holder(other.holder), path(other.path) {}

FileHandle& FileHandle::operator=(const FileHandle& other)
{
    holder = other.holder;
    path = other.path;
    return *this;
}

FileHandle::~FileHandle() {}

// Checks the path, the mode, that nothing is open yet, then the mode letters; each failure returns
// false when calmly is set and raises FILE_OPEN_FAILED otherwise. The path is stored before the
// mode letters are checked, so a handle refused for a bad mode still names that path.
bool FileHandle::openInternal(const char* filePath, const char* mode, bool calmly)
{
    if (filePath == nullptr || *filePath == 0) {
        if (calmly)
            return false;
        ORRIN_RAISE(ErrorCode::FILE_OPEN_FAILED, "File path is required.");
    }
    if (mode == nullptr || *mode == 0) {
        if (calmly)
            return false;
        ORRIN_RAISE(ErrorCode::FILE_OPEN_FAILED, "Open mode is required.");
    }
    if (holder.hasStream()) {
        if (calmly)
            return false;
        ORRIN_RAISE(ErrorCode::FILE_OPEN_FAILED, "Open file is exists.");
    }
    path.assign(filePath);
    int flags = 0;
    const char* streamMode = nullptr;
    if (!parseMode(mode, &flags, &streamMode)) {
        if (calmly)
            return false;
        ORRIN_RAISEF(ErrorCode::FILE_OPEN_FAILED, "Invalid open mode: %s", mode);
    }
    int fd;
    // Retried while a signal interrupts it; when the file is created, 0666 is reduced by the
    // process umask.
    do {
        fd = ::open64(filePath, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (calmly)
            return false;
        raiseFileFailure(ErrorCode::FILE_OPEN_FAILED, "Failed to open the file:", filePath, errno);
    }
    // fdopen owns fd only on success; on failure the descriptor is closed here, with errno saved
    // first because close may change it.
    FILE* stream = ::fdopen(fd, streamMode);
    if (stream == nullptr) {
        const int reason = errno;
        ::close(fd);
        if (calmly)
            return false;
        raiseFileFailure(ErrorCode::FILE_OPEN_FAILED, "Failed to open the file:", filePath, reason);
    }
    // setStream raises when it cannot allocate the flag word, so the calm path catches that and
    // returns false.
    if (calmly) {
        try {
            holder.setStream(stream, CLOSE_STREAM);
        } catch (...) {
            return false;
        }
        return true;
    }
    holder.setStream(stream, CLOSE_STREAM);
    return true;
}

void FileHandle::open(const char* filePath, const char* mode)
{
    openInternal(filePath, mode, false);
}

bool FileHandle::openCalmly(const char* filePath, const char* mode)
{
    return openInternal(filePath, mode, true);
}

void FileHandle::open(const Xstring& filePath, const char* mode)
{
    String encoded = FilePathEngine().encode(filePath);
    openInternal(encoded.c_str(), mode, false);
}

// Whatever the path encoding raises is turned into a false result.
bool FileHandle::openCalmly(const Xstring& filePath, const char* mode)
{
    String encoded;
    try {
        encoded = FilePathEngine().encode(filePath);
    } catch (...) {
        return false;
    }
    return openInternal(encoded.c_str(), mode, true);
}

// Type 0, 1 or 2 wraps stdin, stdout or stderr with flags 0, so close() neither unlocks nor closes
// them.
void FileHandle::open(int type)
{
    if (holder.hasStream())
        ORRIN_RAISE(ErrorCode::FILE_OPEN_FAILED, "File is already opened.");
    FILE* stream;
    const char* name;
    switch (type) {
    case 0: stream = stdin; name = "stdin"; break;
    case 1: stream = stdout; name = "stdout"; break;
    case 2: stream = stderr; name = "stderr"; break;
    default: ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Unsupported std file handle.");
    }
    holder.setStream(stream, 0);
    path.assign(name);
}

// Through a copy that shares the stream with others, this only detaches that copy; the last holder
// does the real close and raises WRITE_FAILED if flushing or closing failed.
void FileHandle::close()
{
    uint32_t flags = 0;
    FILE* stream = holder.takeLastStream(&flags);
    if (stream == nullptr)
        return;
    int failure = FileHandleHolder::closeStream(stream, flags);
    if (failure != 0)
        raiseFileFailure(ErrorCode::WRITE_FAILED, "Failed to close the file:", path.c_str(), failure);
}

void FileHandle::release() noexcept
{
    holder.release();
}

bool FileHandle::isOpen() const
{
    return holder.hasStream();
}

// Each stream operation starts here; code chooses the error raised when nothing is open.
FILE* FileHandle::requireStream(uint32_t code) const
{
    FILE* stream = holder.getStream();
    if (stream == nullptr)
        ORRIN_RAISEF(code, "File is not opened or already closed: %s", path.c_str());
    return stream;
}

// A null buffer is allowed only with len 0.
FILE* FileHandle::requireReadTarget(const uint8_t* buf, uint32_t len) const
{
    FILE* stream = requireStream(ErrorCode::FILE_READ_FAILED);
    if (buf == nullptr && len > 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    return stream;
}

// Loops until len bytes are in or the stream stops short: end of file returns the count so far, an
// EINTR error clears the error flag and retries, and any other error raises. For example, len 10
// with 4 bytes left in the file returns 4.
uint32_t FileHandle::read(uint8_t* buf, uint32_t len)
{
    FILE* stream = requireReadTarget(buf, len);
    if (len == 0)
        return 0;
    uint32_t total = 0;
    while (total < len) {
        uint32_t piece = len - total < MAX_PIECE ? len - total : MAX_PIECE;
        size_t n = std::fread(buf + total, 1, piece, stream);
        total += static_cast<uint32_t>(n);
        if (n == piece)
            continue;
        if (std::ferror(stream)) {
            if (errno == EINTR) {
                std::clearerr(stream);
                continue;
            }
            ORRIN_RAISEF(ErrorCode::FILE_READ_FAILED, "Failed to read from the file: %s", path.c_str());
        }
        break;
    }
    return total;
}

uint32_t FileHandle::readArrived(uint8_t* buf, uint32_t len)
{
    FILE* stream = requireReadTarget(buf, len);
    if (len == 0)
        return 0;
    // What an earlier buffered read took in is handed out first (the C
    // library keeps no call that tells how much it holds).
    const size_t held = static_cast<size_t>(stream->_IO_read_end - stream->_IO_read_ptr);
    // Bytes already in stdio's buffer are handed out without touching the descriptor, so the
    // result can be shorter than len even when more data is waiting.
    if (held > 0)
        return static_cast<uint32_t>(std::fread(buf, 1, len < held ? len : held, stream));
    for (;;) {
        // stdio's read buffer is empty here, so reading the descriptor directly neither skips nor
        // reorders bytes; it returns 0 at end of file and is retried only on EINTR.
        const ssize_t n = ::read(fileno(stream), buf, len < MAX_PIECE ? len : MAX_PIECE);
        if (n >= 0)
            return static_cast<uint32_t>(n);
        if (errno != EINTR)
            ORRIN_RAISEF(ErrorCode::FILE_READ_FAILED, "Failed to read from the file: %s", path.c_str());
    }
}

// False when nothing is open or fstat fails; true only for FIFOs, character devices and sockets.
bool FileHandle::isStreamDevice() const
{
    FILE* stream = holder.getStream();
    struct stat status;
    if (stream == nullptr || fstat(fileno(stream), &status) != 0)
        return false;
    return S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode) || S_ISSOCK(status.st_mode);
}

// Never raises. It makes one fread of at most MAX_PIECE bytes with no retry. It returns false for
// no stream, for a null buffer with len > 0, or for an error with nothing read; a short read at
// end of file is true with the smaller count.
bool FileHandle::readCalmly(uint8_t* buf, uint32_t len, uint32_t* readCount)
{
    if (readCount != nullptr)
        *readCount = 0;
    FILE* stream = holder.getStream();
    if (stream == nullptr)
        return false;
    if (len == 0)
        return true;
    if (buf == nullptr)
        return false;
    size_t n = std::fread(buf, 1, len < MAX_PIECE ? len : MAX_PIECE, stream);
    if (n == 0 && std::ferror(stream))
        return false;
    if (readCount != nullptr)
        *readCount = static_cast<uint32_t>(n);
    return true;
}

// Returns len on success; any short write other than one interrupted by EINTR raises, so the
// caller never sees a partial count.
uint32_t FileHandle::write(const uint8_t* data, uint32_t len)
{
    FILE* stream = requireStream(ErrorCode::WRITE_FAILED);
    if (len == 0)
        return 0;
    if (data == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    uint32_t total = 0;
    while (total < len) {
        uint32_t piece = len - total < MAX_PIECE ? len - total : MAX_PIECE;
        // errno is zeroed so that a stop without a system error reaches raiseFileFailure as 0 and
        // gives the message without a reason.
        errno = 0;
        size_t n = std::fwrite(data + total, 1, piece, stream);
        const int reason = errno;
        total += static_cast<uint32_t>(n);
        if (n == piece)
            continue;
        // A write interrupted by a signal is continued; anything else that
        // stops short is a failure (a write making no progress included).
        if (std::ferror(stream) && reason == EINTR) {
            std::clearerr(stream);
            continue;
        }
        raiseFileFailure(ErrorCode::WRITE_FAILED, "Failed to write to the file:", path.c_str(), reason);
    }
    return len;
}

// Raises WRITE_FAILED when nothing is open and FILE_FLUSH_FAILED when fflush fails.
void FileHandle::flush()
{
    FILE* stream = requireStream(ErrorCode::WRITE_FAILED);
    if (std::fflush(stream) != 0)
        raiseFileFailure(ErrorCode::FILE_FLUSH_FAILED, "Failed at fflush():", path.c_str(), errno);
}

// The 64-bit ftello keeps positions past 2 GiB.
uint64_t FileHandle::tell()
{
    FILE* stream = requireStream(ErrorCode::FILE_FLUSH_FAILED);
    off64_t position = ::ftello64(stream);
    if (position < 0)
        ORRIN_RAISEF(ErrorCode::FILE_FLUSH_FAILED, "Failed at ftello(): %s", path.c_str());
    return static_cast<uint64_t>(position);
}

// whence is SEEK_SET, SEEK_CUR or SEEK_END as for fseeko. The new absolute position comes from
// tell, e.g. seek(-10, SEEK_END) on a 100-byte file returns 90.
uint64_t FileHandle::seek(int64_t offset, int whence)
{
    FILE* stream = requireStream(ErrorCode::FILE_SEEK_FAILED);
    if (::fseeko64(stream, offset, whence) != 0)
        ORRIN_RAISEF(ErrorCode::FILE_SEEK_FAILED, "Failed to seek on the file: %s", path.c_str());
    return tell();
}

} // namespace orrin
