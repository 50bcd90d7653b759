#include "orrin_child_process_istream.h"

#include "orrin_large_fixed_buffer_pool.h"
#include "orrin_platform.h"
#include "orrin_system.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <vector>

namespace orrin {

namespace {

constexpr uint32_t STAGING_SIZE = 4096;
constexpr uint32_t IDLE_ROUNDS_BEFORE_YIELD = 3;
constexpr uint32_t IDLE_ROUNDS_BEFORE_WAIT = 100;
constexpr uint32_t IDLE_WAIT_MS = 100;

} // namespace

ChildProcessIstream::ChildProcessIstream(ChildProcessPtr child, uint32_t streamFlags)
    : flags(streamFlags), process(child), ended(false)
{
    if (process.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "child process is required.");
    staging.setCapacity(STAGING_SIZE);
}

ChildProcessIstream::~ChildProcessIstream() = default;

void ChildProcessIstream::addPipe(const PipeHandle& pipe, uint32_t pipeFlags, smart_ptr<Ostream> copy)
{
    pump.addInputPipe(pipe, pipeFlags & PipePump::PRIMARY, copy);
    outputs.push_back(pipe);
}

void ChildProcessIstream::setInputSource(const PipeHandle& pipe, IstreamPtr input)
{
    pump.setOutputPipe(pipe, smart_ptr<Ostream>());
    source = input;
}

bool ChildProcessIstream::isEnd() const
{
    return ended;
}

void ChildProcessIstream::checkExitCode()
{
    uint32_t code = process->getExitCode();
    if (code != 0) {
        cstring commandLine = process->getCommandLine();
        ORRIN_RAISEF(ErrorCode::CHILD_FAILED, "Child process exited with non-zero code: return = %u, cmdline=%a", code,
                     &commandLine);
    }
}

bool ChildProcessIstream::pumpOnce(uint8_t* data, uint32_t length, uint32_t* got)
{
    if (process->hasExited()) {
        // Nobody reads the staged input any more; the pass closes the pipe.
        staging.clear();
        source = IstreamPtr();
        return pump.receiveOnce(data, length, got);
    }
    if (!source.isNull() && staging.isEmpty()) {
        bytes room = staging.getWritable();
        uint32_t count = source->read(room.data, room.length);
        if (count == 0)
            source = IstreamPtr();
        else
            staging.fix(count);
    }
    if (staging.isEmpty())
        return pump.receiveOnce(data, length, got);
    cbytes pending = staging.getReadable();
    uint32_t written = 0;
    bool allEnded = pump.transactOnce(data, length, got, pending.data, pending.length, &written);
    staging.skip(written);
    return allEnded;
}

uint32_t ChildProcessIstream::read(uint8_t* data, uint32_t length)
{
    if (ended || length == 0)
        return 0;
    if (data == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    for (uint32_t idle = 0;; ++idle) {
        uint32_t got = 0;
        bool allEnded = pumpOnce(data, length, &got);
        // Data read in the pass that saw the last pipe end goes out first;
        // the next call finds no pipe left and ends the stream.
        if (got > 0)
            return got;
        if (allEnded) {
            // The status is judged only here, after every byte the child
            // wrote was delivered: output made before a failure is not lost.
            ended = true;
            if ((flags & FLAG_RAISE_ON_FAILURE) != 0) {
                // The pipes close before the exit is reported, so without
                // this wait a failing child could pass for a good one.
                process->waitFor(ChildProcess::NO_TIMEOUT);
                checkExitCode();
            }
            return 0;
        }
        if (idle > IDLE_ROUNDS_BEFORE_WAIT)
            waitForOutput(IDLE_WAIT_MS);
        else if (idle > IDLE_ROUNDS_BEFORE_YIELD)
            Platform::yield();
    }
}

void ChildProcessIstream::waitForOutput(uint32_t ms)
{
    std::vector<struct pollfd> watched;
    for (const PipeHandle& pipe : static_cast<const List<PipeHandle>&>(outputs)) {
        if (pipe.isInputOpen())
            watched.push_back({pipe.getHandleParams()->getDescriptor(), POLLIN, 0});
    }
    if (watched.empty()) {
        Platform::sleep(ms);
        return;
    }
    // A staged input that the child could not take yet does not wake this
    // wait; its limit keeps such a child fed.
    uint64_t deadline = Platform::getMonotonicMsec() + ms;
    for (;;) {
        uint64_t now = Platform::getMonotonicMsec();
        if (now >= deadline)
            return;
        int result = ::poll(watched.data(), watched.size(), static_cast<int>(deadline - now));
        if (result >= 0 || errno != EINTR)
            return;
    }
}

uint32_t ChildProcessIstream::skip(uint32_t length)
{
    if (ended || length == 0)
        return 0;
    LargeFixedBufferPool::ScopedBuffer scratch;
    return read(scratch.data, std::min(length, LargeFixedBuffer::SIZE));
}

} // namespace orrin
