#ifndef ORRIN_CHILD_PROCESS_ISTREAM_H
#define ORRIN_CHILD_PROCESS_ISTREAM_H

#include "orrin_child_process.h"
#include "orrin_istream.h"
#include "orrin_list.h"
#include "orrin_ostream.h"
#include "orrin_pipe_handle.h"
#include "orrin_pipe_pump.h"
#include "orrin_round_buffer.h"

#include <cstdint>

namespace orrin {

// The output of a started child as one byte stream. Each read visits the
// child's output pipes in the order they were added and reads what is ready
// into the caller's buffer: data of a primary pipe (flag 0x1) ends the read
// at once, data of another pipe is delivered as well and the visit goes on,
// so standard output and standard error arrive merged in arrival order. It
// can also feed the child's standard input from another stream.
//
// With FLAG_RAISE_ON_FAILURE a child that ended with a non-zero status
// raises ErrorCode::CHILD_FAILED "Child process exited with non-zero code: return = %u,
// cmdline=%a" from the read that finds every output ended, after all the
// output was delivered (the stream waits for the child there, so the status
// is never lost because the pipes closed before the exit was seen); the
// stream is at its end afterwards. A child ended by a signal counts as
// status 128 plus the signal number.
class ChildProcessIstream : public Istream {
public:
    static constexpr uint32_t FLAG_RAISE_ON_FAILURE = 0x1;

    // An empty process raises ErrorCode::ARGUMENT_REQUIRED "child process is required.".
    ChildProcessIstream(ChildProcessPtr process, uint32_t flags);
    ~ChildProcessIstream() override;

    // Adds an output pipe of the child; flags & 0x1 makes it primary. copy
    // (may be empty) receives every byte read from it.
    void addPipe(const PipeHandle& pipe, uint32_t flags, smart_ptr<Ostream> copy);
    // Feeds the bytes of source to the child's standard input (pipe, the
    // parent's writing end) while the stream is read; the pipe is closed
    // once source ends or the child has exited.
    void setInputSource(const PipeHandle& pipe, IstreamPtr source);

    // True once every output pipe has ended.
    bool isEnd() const override;
    // Waits until some output is there; 0 once every output has ended and
    // for a length of 0.
    uint32_t read(uint8_t* data, uint32_t length) override;
    using Istream::read;
    // Reads and drops at most min(length, 4096) bytes.
    uint32_t skip(uint32_t length) override;

private:
    // One pass of the pump, feeding staged input while the child runs.
    bool pumpOnce(uint8_t* data, uint32_t length, uint32_t* got);
    // Raises ErrorCode::CHILD_FAILED when the child's status is known and not 0.
    void checkExitCode();
    // Waits up to ms for one of the output pipes to have data or end.
    void waitForOutput(uint32_t ms);

    uint32_t flags;
    PipePump pump;
    RoundBuffer staging;
    IstreamPtr source;
    ChildProcessPtr process;
    bool ended;
    // The output pipes, watched while the child is silent.
    List<PipeHandle> outputs;
};

} // namespace orrin

#endif
