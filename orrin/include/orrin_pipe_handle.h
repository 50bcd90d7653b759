#ifndef ORRIN_PIPE_HANDLE_H
#define ORRIN_PIPE_HANDLE_H

#include "orrin_handle_holder.h"
#include "orrin_string.h"

#include <cstdint>
#include <utility>

namespace orrin {

// Shared handle to one end of a pipe: an anonymous pipe made in pairs, or a
// named pipe (FIFO) opened by path. Copies share one context, which owns the
// end's HandleParams; the last holder closes the descriptor. Descriptors are
// close-on-exec and SIGPIPE is ignored, so a write whose reader has gone
// returns a short count instead of ending the process. Time-outs are in
// milliseconds, 0xFFFFFFFF meaning no limit.
class PipeHandle : public HandleHolder<int> {
public:
    static constexpr uint32_t NO_TIMEOUT = 0xFFFFFFFF;

    // One pipe end and the system calls on it.
    class HandleParams {
    public:
        // options
        static constexpr uint32_t BORROWED = 0x1;     // never close the descriptor here
        static constexpr uint32_t KEEP_PATH = 0x2;    // never unlink the path here
        static constexpr uint32_t UNLINK_EARLY = 0x4; // unlink the path once connected
        // state
        static constexpr uint32_t OPENED = 0x1;
        static constexpr uint32_t CONNECTED = 0x4;
        static constexpr uint32_t INPUT_ENDED = 0x8;
        static constexpr uint32_t PEER_CLOSED = 0x10;
        // mode
        static constexpr uint32_t READ_END = 0x1;
        static constexpr uint32_t WRITE_END = 0x2;

        HandleParams();
        ~HandleParams();
        HandleParams(const HandleParams&) = delete;
        HandleParams& operator=(const HandleParams&) = delete;

        // Joins reader and writer by a new anonymous pipe, both connected.
        // A null argument raises ErrorCode::ARGUMENT_REQUIRED; failure of pipe2 ErrorCode::SYSCALL_FAILED "Failed
        // at pipe().".
        static void create(HandleParams* reader, HandleParams* writer);
        // Prepares a named pipe for waitForConnecting: closes what was held,
        // then records path, mode (READ_END, WRITE_END or both) and options
        // and marks it opened. A null or empty path raises ErrorCode::ARGUMENT_REQUIRED.
        void openNamed(const char* path, uint32_t mode, uint32_t options);
        // Connects a named pipe, retrying every 100 ms while a write end
        // finds no reader. A read end connects at once; until a writer has
        // opened the FIFO a plain read sees the end of input, so the first
        // read should wait with readEx. Returns a pointer to true when connected, to
        // false on failure when calmly, null on time-out; not calmly,
        // failures raise ErrorCode::ILLEGAL_STATE "Pipe is not opened.", "Pipe has already
        // been connected.", ErrorCode::SYSCALL_FAILED "Unable to open named pipe: %s." or
        // ErrorCode::FILE_FLUSH_FAILED "Failed at fcntl( F_GETFL )" / "Failed at fcntl( F_SETFL )".
        const bool* waitForConnecting(uint32_t timeoutMs, bool calmly);
        // The raising form: also a time-out raises ErrorCode::ILLEGAL_STATE.
        bool waitForConnecting(uint32_t timeoutMs);
        // Input or the end of input is waiting; false unless connected.
        // A failing poll raises ErrorCode::SYSCALL_FAILED "Failed at poll().".
        bool readable();
        // Blocking read of at most len bytes; 0 marks the end of input.
        // Raises ErrorCode::ILLEGAL_STATE "Pipe has not been connected yet.", ErrorCode::ARGUMENT_REQUIRED for a
        // null buf, ErrorCode::SYSCALL_FAILED "Failed at read().".
        uint32_t read(uint8_t* buf, uint32_t len);
        // As read after waiting up to timeoutMs for input; 0 when none came.
        uint32_t readEx(uint8_t* buf, uint32_t len, uint32_t timeoutMs);
        // Writes everything; when the reader has gone, marks the peer closed
        // and returns the bytes written before. Other failures, including a
        // write that makes no progress, raise ErrorCode::SYSCALL_FAILED "Failed at write().".
        uint32_t write(const uint8_t* data, uint32_t len);
        // Waits up to timeoutMs for room, then one write of at most PIPE_BUF
        // bytes, so that it never blocks beyond the wait (no time-out: one
        // write of everything); returns its count (0 when nothing could be
        // written or the reader has gone).
        uint32_t writeEx(const uint8_t* data, uint32_t len, uint32_t timeoutMs);
        // Asks the platform to synchronise the descriptor; pipes do not
        // support that, which is no error. Raises ErrorCode::ILLEGAL_STATE when not connected.
        void flush();
        // Closes the descriptor (unless borrowed), unlinks the path (unless
        // kept) and resets the state.
        void close();
        // The descriptor when connected, else -1.
        int getDescriptor() const;
        uint32_t getState() const { return state; }

    private:
        void requireConnected() const;
        void releaseDescriptor();

        int32_t fd;
        uint32_t options;
        uint32_t state;
        String path;
        uint32_t reserved;
        uint32_t mode;
    };

    PipeHandle() noexcept;
    PipeHandle(const PipeHandle& other) noexcept;
    PipeHandle& operator=(const PipeHandle& other) noexcept;
    ~PipeHandle() override;
    const HandleOps& getHandleOps() const override;

    // A new anonymous pipe: the read end and the write end, in that order.
    static std::pair<PipeHandle, PipeHandle> createPipe();
    // A named pipe end (mode READ_END, WRITE_END or both) that
    // waitForConnecting opens; nothing is opened yet.
    static PipeHandle openNamedPipe(const char* path, uint32_t mode, uint32_t options);

    // Raises ErrorCode::ILLEGAL_STATE "Pipe has not been opened." without a live context.
    HandleParams* getHandleParams() const;
    bool isConnecting() const;
    bool isConnected() const;
    bool isInputOpen() const;
    bool isOutputOpen() const;
    bool readable() const;

    // Raising connect; once connected the path is never unlinked by this
    // handle. Raises ErrorCode::ILLEGAL_STATE "Pipe has not been opened.", "Pipe has
    // already been connected." or (time-out) without message.
    bool waitForConnecting(uint32_t timeoutMs);
    // The calm connect of HandleParams, keeping the context's descriptor
    // current.
    const bool* waitForConnectingCalmly(uint32_t timeoutMs);
    uint32_t read(uint8_t* buf, uint32_t len);
    uint32_t readEx(uint8_t* buf, uint32_t len, uint32_t timeoutMs);
    uint32_t write(const uint8_t* data, uint32_t len);
    uint32_t writeEx(const uint8_t* data, uint32_t len, uint32_t timeoutMs);
    void flush();
    // Closes the end at once for every copy, then drops this handle's share.
    void close();

private:
    HandleParams* peekParams() const;
    void adopt(HandleParams* params);
    void syncDescriptor();
};

} // namespace orrin

#endif
