/*
 * Moves data between several input pipes and one output pipe without blocking on any of them.
 * transact sweeps the inputs with zero-time-out reads, either into the caller's buffer or, when
 * none is given, into a scratch buffer whose contents are discarded. It drops inputs that reached
 * end of input and returns as soon as a PRIMARY input delivers data. Between sweeps it offers the
 * pending data to the output, and while nothing moves it yields and then sleeps; each side may
 * mirror the bytes it moves to a copy stream.
 */
#include "orrin_pipe_pump.h"

#include "orrin_platform.h"
#include "orrin_system.h"

namespace orrin {

namespace {

constexpr uint32_t SCRATCH_SIZE = 4096;
constexpr uint32_t IDLE_YIELD = 3;
constexpr uint32_t IDLE_SLEEP = 100;
constexpr uint32_t IDLE_SLEEP_MS = 100;

// Named pipes are connected without waiting; one not ready yet stays idle.
void connectIfPending(PipeHandle& pipe)
{
    if (pipe.isConnecting())
        pipe.waitForConnectingCalmly(0);
}

} // namespace

PipePump::InputPipe::InputPipe(const PipeHandle& handle, uint32_t pipeFlags, const smart_ptr<Ostream>& copyStream)
    : flags(pipeFlags), pipe(handle), copy(copyStream)
{
}

PipePump::InputPipe::~InputPipe() {}

// Returns IDLE when the pipe is not open for input or nothing is waiting; a zero-size request on
// an open pipe returns PRIMARY_DATA with count 0 at once.
PipePump::InputPipe::RESULT PipePump::InputPipe::pump(uint8_t* buf, uint32_t size, uint32_t* count)
{
    *count = 0;
    connectIfPending(pipe);
    if (!pipe.isInputOpen())
        return IDLE;
    if (size == 0)
        return PRIMARY_DATA;
    uint32_t n = pipe.readEx(buf, size, 0);
    // When the read hit end of input, the pipe is closed and the zero count is returned, which
    // transact takes as the signal to drop this input.
    if (pipe.isInputOpen()) {
        if (n == 0)
            return IDLE;
        if (copy)
            copy->write(buf, n);
    } else {
        pipe.close();
    }
    *count = n;
    return (flags & PRIMARY) != 0 ? PRIMARY_DATA : PROGRESS;
}

PipePump::OutputPipe::OutputPipe() {}

PipePump::OutputPipe::~OutputPipe() {}

void PipePump::OutputPipe::set(const PipeHandle& handle, const smart_ptr<Ostream>& copyStream)
{
    pipe = handle;
    copy = copyStream;
}

// Returns false when the output is not open or took nothing within the zero time-out. Returns true
// when len is 0, when bytes were written, or when the reader has gone and the pipe has been
// closed.
bool PipePump::OutputPipe::pump(const uint8_t* data, uint32_t len, uint32_t* written)
{
    *written = 0;
    connectIfPending(pipe);
    if (!pipe.isOutputOpen())
        return false;
    if (len == 0)
        return true;
    // A zero time-out limits one call to PIPE_BUF bytes.
    uint32_t n = pipe.writeEx(data, len, 0);
    if (pipe.isOutputOpen()) {
        if (n == 0)
            return false;
    } else {
        pipe.close();
    }
    if (n > 0 && copy)
        copy->write(data, n);
    *written = n;
    return true;
}

PipePump::PipePump() : scratch(SCRATCH_SIZE) {}

PipePump::~PipePump() {}

void PipePump::addInputPipe(const PipeHandle& pipe, uint32_t flags, smart_ptr<Ostream> copy)
{
    inputs.add(smart_ptr<InputPipe>(new InputPipe(pipe, flags, copy)));
}

void PipePump::setOutputPipe(const PipeHandle& pipe, smart_ptr<Ostream> copy)
{
    output.set(pipe, copy);
}

bool PipePump::transact(uint8_t* buf, uint32_t bufLen, uint32_t* readLen, const uint8_t* data, uint32_t dataLen,
                        uint32_t* writtenLen, uint32_t flags)
{
    if (readLen == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // Closing the output turns this into a read-only pass; otherwise writtenLen is required, and
    // data may be null only when dataLen is 0.
    if ((flags & CLOSE_OUTPUT) != 0) {
        if (output.getPipe().isConnected())
            output.getPipe().close();
        data = nullptr;
        dataLen = 0;
    } else if (writtenLen == nullptr || (data == nullptr && dataLen > 0)) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    *readLen = 0;
    if (writtenLen != nullptr)
        *writtenLen = 0;
    uint32_t idle = 0;
    for (;;) {
        auto& list = inputs.getMutablePayload();
        for (auto it = list.begin(); it != list.end();) {
            uint8_t* target;
            uint32_t size;
            // With a caller buffer, each read continues after what earlier reads stored, so once
            // the buffer is full size is 0. E.g. bufLen 10 filled by one input makes the next open
            // input return PRIMARY_DATA, and the call returns false.
            if (buf != nullptr) {
                target = buf + *readLen;
                size = bufLen - *readLen;
            } else {
                target = scratch.getData();
                // Without a buffer, bytes land in scratch, capped at its capacity, and readLen
                // only counts them.
                size = bufLen < scratch.getCapacity() ? bufLen : scratch.getCapacity();
            }
            uint32_t n = 0;
            InputPipe::RESULT result = (*it)->pump(target, size, &n);
            if (result == InputPipe::IDLE) {
                ++it;
                continue;
            }
            // A non-IDLE result with nothing read despite room to read means end of input, so the
            // input is removed.
            if (n == 0 && size != 0) {
                it = list.erase(it);
                idle = 0;
                continue;
            }
            *readLen += n;
            if (result == InputPipe::PRIMARY_DATA)
                return false;
            idle = 0;
            ++it;
        }
        // true is returned only once every input has ended.
        if (list.empty())
            return true;
        uint32_t written = 0;
        bool accepted = output.pump(data, dataLen, &written);
        if (writtenLen != nullptr)
            *writtenLen = written;
        // Returns after this pass when there is nothing to send, when the output took data or is
        // gone, or with ONE_PASS; otherwise it keeps waiting for the output.
        if (dataLen == 0 || accepted || (flags & ONE_PASS) != 0)
            return false;
        // idle counts rounds without input progress: once it exceeds 3 each round yields, and once
        // it exceeds 100 each round sleeps 100 ms.
        if (idle > IDLE_SLEEP)
            Platform::sleep(IDLE_SLEEP_MS);
        else if (idle > IDLE_YIELD)
            Platform::yield();
        ++idle;
    }
}

bool PipePump::transactOnce(uint8_t* buf, uint32_t bufLen, uint32_t* readLen, const uint8_t* data, uint32_t dataLen,
                            uint32_t* writtenLen)
{
    return transact(buf, bufLen, readLen, data, dataLen, writtenLen, ONE_PASS);
}

bool PipePump::receiveOnce(uint8_t* buf, uint32_t bufLen, uint32_t* readLen)
{
    // Only reads: the output is closed and a single sweep is made.
    return transact(buf, bufLen, readLen, nullptr, 0, nullptr, CLOSE_OUTPUT | ONE_PASS);
}

} // namespace orrin
