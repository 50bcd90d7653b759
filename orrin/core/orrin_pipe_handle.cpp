/*
 * Implements pipe endpoints as HandleHolder<int> values whose context owns a heap HandleParams
 * record holding the descriptor, a named pipe's path, option bits and state bits. createPipe makes
 * both ends of an anonymous pipe connected at once; openNamedPipe only records a path, and
 * waitForConnecting later opens the FIFO without blocking, retrying until a peer is there. The
 * PipeHandle methods find the record through the context and forward to it, and after any step
 * that changes the descriptor, syncDescriptor copies it into the context.
 */
#include "orrin_pipe_handle.h"

#include "orrin_platform.h"
#include "orrin_poll_util.h"
#include "orrin_system.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace orrin {

namespace {

// Each read or write asks for at most this many bytes, so one call's result always fits a signed
// 32-bit count.
constexpr uint32_t MAX_PIECE = 0x7FFFFFFF;
// Pause between attempts to open a named pipe that has no peer yet.
constexpr uint32_t CONNECT_RETRY_MS = 100;

// With a record, the record is closed and then freed; without one, only the bare descriptor is
// closed.
void closeFunction(int descriptor, void* user)
{
    auto* params = static_cast<PipeHandle::HandleParams*>(user);
    if (params != nullptr) {
        params->close();
        delete params;
    } else if (descriptor >= 0) {
        ::close(descriptor);
    }
}

// The context always holds its HandleParams (even before a named pipe is
// connected), so its "invalid" handle is a value no descriptor takes: the
// last holder then always runs the close function and frees the record.
const HandleHolder<int>::HandleOps PIPE_OPS = {nullptr, &closeFunction, INT_MIN};

} // namespace

// fd -1 marks that no descriptor is held; state 0 means neither opened nor connected.
PipeHandle::HandleParams::HandleParams() : fd(-1), options(0), state(0), reserved(0), mode(0) {}

PipeHandle::HandleParams::~HandleParams()
{
    // Unless KEEP_PATH is set, a path still held here is removed from the file system.
    releaseDescriptor();
    if ((options & KEEP_PATH) == 0 && !path.isEmpty())
        ::unlink(path.c_str());
}

void PipeHandle::HandleParams::releaseDescriptor()
{
    // A BORROWED descriptor is only forgotten, not closed; resetting fd makes a second call do
    // nothing.
    if (fd >= 0 && (options & BORROWED) == 0)
        ::close(fd);
    fd = -1;
}

void PipeHandle::HandleParams::close()
{
    releaseDescriptor();
    if ((options & KEEP_PATH) == 0 && !path.isEmpty()) {
        ::unlink(path.c_str());
        // Clearing the path stops the destructor from unlinking the same name again.
        path.clear();
    }
    // With state 0, every status query on the handle answers false.
    state = 0;
}

void PipeHandle::HandleParams::create(HandleParams* reader, HandleParams* writer)
{
    if (reader == nullptr || writer == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // Both records are closed first, which releases any descriptor or FIFO path they held before.
    reader->close();
    writer->close();
    int ends[2];
    // O_CLOEXEC keeps both ends out of programs started through exec.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at pipe().");
    reader->fd = ends[0];
    reader->state = OPENED | CONNECTED;
    // Assigning options replaces earlier bits such as BORROWED; an anonymous pipe has no path to
    // keep or remove.
    reader->options = KEEP_PATH;
    reader->mode = READ_END;
    writer->fd = ends[1];
    writer->state = OPENED | CONNECTED;
    writer->options = KEEP_PATH;
    writer->mode = WRITE_END;
}

void PipeHandle::HandleParams::openNamed(const char* namedPath, uint32_t namedMode, uint32_t namedOptions)
{
    if (namedPath == nullptr || *namedPath == 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // The record is emptied first; nothing is opened here and only OPENED is set, because
    // waitForConnecting does the opening.
    close();
    path.assign(namedPath);
    mode = namedMode;
    options = namedOptions;
    state = OPENED;
}

// Returns a pointer to a static true on success and nullptr when the time-out runs out with no
// peer. When calmly is set, state and system-call failures raise nothing and return a pointer to a
// static false instead.
const bool* PipeHandle::HandleParams::waitForConnecting(uint32_t timeoutMs, bool calmly)
{
    static const bool connected = true;
    static const bool failed = false;
    if ((state & OPENED) == 0) {
        if (calmly)
            return &failed;
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Pipe is not opened.");
    }
    if ((state & CONNECTED) != 0) {
        if (calmly)
            return &failed;
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Pipe has already been connected.");
    }
    // READ_END | WRITE_END opens read-write, WRITE_END alone opens write-only, and anything else
    // opens read-only.
    int flags = mode == (READ_END | WRITE_END) ? O_RDWR : mode == WRITE_END ? O_WRONLY : O_RDONLY;
    // Without O_NONBLOCK, open on a FIFO blocks until the other end is opened, and the time-out
    // could not be kept.
    flags |= O_NONBLOCK | O_CLOEXEC;
    const uint64_t start = Platform::getMonotonicMsec();
    for (;;) {
        // Any descriptor the record still holds is dropped before a new one is opened.
        releaseDescriptor();
        // There is no O_CREAT, so the FIFO must already exist at path.
        fd = ::open(path.c_str(), flags, 0666);
        if (fd >= 0)
            break;
        if (errno == EINTR)
            continue;
        // A non-blocking write-only open fails with ENXIO while no process has the FIFO open for
        // reading; that error and EINTR are the only ones retried.
        if (errno != ENXIO) {
            if (calmly)
                return &failed;
            ORRIN_RAISEF(ErrorCode::SYSCALL_FAILED, "Unable to open named pipe: %s.", path.c_str());
        }
        // With timeoutMs 250, attempts fall near 0, 100, 200 and 300 ms, and the check after the
        // last sees 300 > 250 and gives up. With 0, one pause of CONNECT_RETRY_MS still passes
        // before nullptr is returned.
        if (timeoutMs != NO_TIMEOUT && Platform::getMonotonicMsec() - start > timeoutMs)
            return nullptr;
        Platform::sleep(CONNECT_RETRY_MS);
    }
    // UNLINK_EARLY removes the name as soon as the descriptor is open; the open descriptor stays
    // usable.
    if ((options & UNLINK_EARLY) != 0)
        ::unlink(path.c_str());
    int status = ::fcntl(fd, F_GETFL);
    if (status < 0) {
        if (calmly)
            return &failed;
        ORRIN_RAISE(ErrorCode::FILE_FLUSH_FAILED, "Failed at fcntl( F_GETFL )");
    }
    // The descriptor is made blocking again, so read and write wait; readEx and writeEx get their
    // time-outs from poll instead.
    if (::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
        if (calmly)
            return &failed;
        ORRIN_RAISE(ErrorCode::FILE_FLUSH_FAILED, "Failed at fcntl( F_SETFL )");
    }
    state |= CONNECTED;
    return &connected;
}

// The strict form raises on a wrong state and on time-out, so it only ever returns true, and after
// it the path is kept when the record closes.
bool PipeHandle::HandleParams::waitForConnecting(uint32_t timeoutMs)
{
    if ((state & OPENED) == 0)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Pipe has not been opened.");
    if ((state & CONNECTED) != 0)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Pipe has already been connected.");
    if (waitForConnecting(timeoutMs, false) == nullptr)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
    options |= KEEP_PATH;
    return true;
}

void PipeHandle::HandleParams::requireConnected() const
{
    if ((state & CONNECTED) == 0)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Pipe has not been connected yet.");
}

// Polls with a zero time-out; poll also reports hang-up, so true can mean the next read returns 0
// at end of input.
bool PipeHandle::HandleParams::readable()
{
    if ((state & CONNECTED) == 0)
        return false;
    int ready = PollUtil::waitFd(fd, POLLIN, 0);
    if (ready < 0)
        ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at poll().");
    return ready > 0;
}

uint32_t PipeHandle::HandleParams::read(uint8_t* buf, uint32_t len)
{
    requireConnected();
    if (len == 0)
        return 0;
    if (buf == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    ssize_t n;
    do {
        // A single read, so fewer than len bytes may come back; EINTR is retried.
        n = ::read(fd, buf, len < MAX_PIECE ? len : MAX_PIECE);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at read().");
    // A zero-byte read means every writer has closed; INPUT_ENDED then makes isInputOpen false.
    if (n == 0)
        state |= INPUT_ENDED;
    return static_cast<uint32_t>(n);
}

uint32_t PipeHandle::HandleParams::readEx(uint8_t* buf, uint32_t len, uint32_t timeoutMs)
{
    requireConnected();
    if (len == 0)
        return 0;
    if (buf == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // With NO_TIMEOUT the poll is skipped and read blocks until data or end of input arrives.
    if (timeoutMs != NO_TIMEOUT) {
        int ready = PollUtil::waitFd(fd, POLLIN, timeoutMs);
        if (ready < 0)
            ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at poll().");
        // Here 0 means the time-out passed; only the INPUT_ENDED state, not the count, tells it
        // apart from end of input.
        if (ready == 0)
            return 0;
    }
    return read(buf, len);
}

uint32_t PipeHandle::HandleParams::write(const uint8_t* data, uint32_t len)
{
    requireConnected();
    if (len == 0)
        return 0;
    if (data == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    uint32_t total = 0;
    // Unlike writeEx, this loops until all len bytes are written, in requests of at most MAX_PIECE
    // bytes.
    while (total < len) {
        uint32_t piece = len - total < MAX_PIECE ? len - total : MAX_PIECE;
        ssize_t n = ::write(fd, data + total, piece);
        if (n > 0) {
            total += static_cast<uint32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EPIPE means the reader has gone, and it reaches here only when SIGPIPE is ignored or
        // blocked; the bytes already written are returned and PEER_CLOSED is set.
        if (n < 0 && errno == EPIPE) {
            state |= PEER_CLOSED;
            return total;
        }
        // A zero-byte result or any other error raises.
        ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at write().");
    }
    return total;
}

uint32_t PipeHandle::HandleParams::writeEx(const uint8_t* data, uint32_t len, uint32_t timeoutMs)
{
    requireConnected();
    if (len == 0)
        return 0;
    if (data == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if (timeoutMs != NO_TIMEOUT) {
        int ready = PollUtil::waitFd(fd, POLLOUT, timeoutMs);
        if (ready < 0)
            ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at poll().");
        if (ready == 0)
            return 0;
        // Readiness promises room for PIPE_BUF bytes only; a longer write to
        // a blocking descriptor could wait for the reader far beyond the
        // time-out.
        if (len > PIPE_BUF)
            len = PIPE_BUF;
    }
    ssize_t n;
    do {
        // A single write, so a partial count can come back.
        n = ::write(fd, data, len < MAX_PIECE ? len : MAX_PIECE);
    } while (n < 0 && errno == EINTR);
    // A reader that has gone yields 0 and sets PEER_CLOSED, which makes isOutputOpen false.
    if (n < 0 && errno == EPIPE) {
        state |= PEER_CLOSED;
        return 0;
    }
    if (n < 0)
        ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at write().");
    return static_cast<uint32_t>(n);
}

void PipeHandle::HandleParams::flush()
{
    requireConnected();
    // Pipes cannot be synchronised; the call only matters for descriptors
    // that can, and its refusal here is expected.
    ::fsync(fd);
}

int PipeHandle::HandleParams::getDescriptor() const
{
    // A named pipe still waiting for its peer reports -1.
    return (state & CONNECTED) != 0 ? fd : -1;
}

PipeHandle::PipeHandle() noexcept {}

PipeHandle::PipeHandle(const PipeHandle& other) noexcept : HandleHolder<int>(other) {}

PipeHandle& PipeHandle::operator=(const PipeHandle& other) noexcept
{
    HandleHolder<int>::operator=(other);
    return *this;
}

PipeHandle::~PipeHandle() {}

const HandleHolder<int>::HandleOps& PipeHandle::getHandleOps() const
{
    return PIPE_OPS;
}

void PipeHandle::adopt(HandleParams* params)
{
    // Before a connection the descriptor is -1; syncDescriptor stores the real one later.
    setHandle(params->getDescriptor(), params);
}

std::pair<PipeHandle, PipeHandle> PipeHandle::createPipe()
{
    auto* reader = new HandleParams;
    // The second record is allocated without throwing so that on failure the first can be freed
    // before raising.
    auto* writer = new (std::nothrow) HandleParams;
    if (writer == nullptr) {
        delete reader;
        ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, NO_MESSAGE);
    }
    std::pair<PipeHandle, PipeHandle> ends;
    // From here each record is owned by its handle's context, which frees
    // it whatever fails afterwards.
    try {
        ends.first.adopt(reader);
    } catch (...) {
        delete writer;
        throw;
    }
    ends.second.adopt(writer);
    HandleParams::create(reader, writer);
    // Both ends were adopted while their descriptors were still -1, so the contexts are updated
    // now that pipe2 has filled them in.
    ends.first.syncDescriptor();
    ends.second.syncDescriptor();
    return ends;
}

PipeHandle PipeHandle::openNamedPipe(const char* path, uint32_t mode, uint32_t options)
{
    auto* params = new HandleParams;
    PipeHandle handle;
    // The record is adopted before openNamed can raise, so the handle's context frees it on
    // failure.
    handle.adopt(params);
    params->openNamed(path, mode, options);
    return handle;
}

PipeHandle::HandleParams* PipeHandle::peekParams() const
{
    Context* c = getContext();
    // An empty handle, or a context whose count has reached zero, yields nullptr, which the status
    // queries turn into false.
    if (c == nullptr || Platform::atomicLoad(&c->refcount) == 0)
        return nullptr;
    return static_cast<HandleParams*>(c->user);
}

PipeHandle::HandleParams* PipeHandle::getHandleParams() const
{
    HandleParams* params = peekParams();
    if (params == nullptr)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Pipe has not been opened.");
    return params;
}

void PipeHandle::syncDescriptor()
{
    Context* c = getContext();
    HandleParams* params = peekParams();
    if (params != nullptr)
        c->storeHandle(params->getDescriptor());
}

bool PipeHandle::isConnecting() const
{
    HandleParams* params = peekParams();
    return params != nullptr && (params->getState() & 0x5) == HandleParams::OPENED;
}

bool PipeHandle::isConnected() const
{
    HandleParams* params = peekParams();
    return params != nullptr && (params->getState() & HandleParams::CONNECTED) != 0;
}

bool PipeHandle::isInputOpen() const
{
    HandleParams* params = peekParams();
    return params != nullptr && (params->getState() & 0xC) == HandleParams::CONNECTED;
}

bool PipeHandle::isOutputOpen() const
{
    HandleParams* params = peekParams();
    return params != nullptr && (params->getState() & 0x14) == HandleParams::CONNECTED;
}

bool PipeHandle::readable() const
{
    HandleParams* params = peekParams();
    return params != nullptr && params->readable();
}

bool PipeHandle::waitForConnecting(uint32_t timeoutMs)
{
    bool result = getHandleParams()->waitForConnecting(timeoutMs);
    // Copies the descriptor opened by the wait into the context.
    syncDescriptor();
    return result;
}

const bool* PipeHandle::waitForConnectingCalmly(uint32_t timeoutMs)
{
    const bool* result = getHandleParams()->waitForConnecting(timeoutMs, true);
    syncDescriptor();
    return result;
}

uint32_t PipeHandle::read(uint8_t* buf, uint32_t len)
{
    return getHandleParams()->read(buf, len);
}

uint32_t PipeHandle::readEx(uint8_t* buf, uint32_t len, uint32_t timeoutMs)
{
    return getHandleParams()->readEx(buf, len, timeoutMs);
}

uint32_t PipeHandle::write(const uint8_t* data, uint32_t len)
{
    return getHandleParams()->write(data, len);
}

uint32_t PipeHandle::writeEx(const uint8_t* data, uint32_t len, uint32_t timeoutMs)
{
    return getHandleParams()->writeEx(data, len, timeoutMs);
}

void PipeHandle::flush()
{
    getHandleParams()->flush();
}

void PipeHandle::close()
{
    // The record is closed now, releasing its descriptor and path at once, and this holder is then
    // reset to an empty handle.
    HandleParams* params = peekParams();
    if (params != nullptr)
        params->close();
    HandleHolder<int>::operator=(PipeHandle());
}

} // namespace orrin
