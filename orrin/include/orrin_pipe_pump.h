#ifndef ORRIN_PIPE_PUMP_H
#define ORRIN_PIPE_PUMP_H

#include "orrin_byte_buffer.h"
#include "orrin_list.h"
#include "orrin_noncopyable.h"
#include "orrin_ostream.h"
#include "orrin_pipe_handle.h"
#include "orrin_smart_ptr.h"

namespace orrin {

// Moves data between a child process and its parent: each pass reads what
// is ready on the input pipes (standard output, standard error) into the
// caller's buffer, copying it to optional streams, and offers data to the
// one output pipe (standard input). Nothing here blocks on a pipe: reads
// and writes only take what is ready.
class PipePump : private noncopyable {
public:
    // Flags of transact.
    static constexpr uint32_t CLOSE_OUTPUT = 0x1; // close the output first, take no data
    static constexpr uint32_t ONE_PASS = 0x2;
    // Flag of an input pipe: its data ends a call at once.
    static constexpr uint32_t PRIMARY = 0x1;

    class InputPipe : private noncopyable {
    public:
        enum RESULT { IDLE, PROGRESS, PRIMARY_DATA };

        InputPipe(const PipeHandle& pipe, uint32_t flags, const smart_ptr<Ostream>& copy);
        virtual ~InputPipe();
        // Reads what is ready into buf (count in *count); closes the pipe at
        // its end of input.
        RESULT pump(uint8_t* buf, uint32_t size, uint32_t* count);

    private:
        uint32_t flags;
        PipeHandle pipe;
        smart_ptr<Ostream> copy;
    };

    class OutputPipe {
    public:
        OutputPipe();
        virtual ~OutputPipe();
        void set(const PipeHandle& pipe, const smart_ptr<Ostream>& copy);
        // Offers data; false when nothing could be written or the pipe is
        // not open. A peer that closed during the write closes the pipe.
        bool pump(const uint8_t* data, uint32_t len, uint32_t* written);
        PipeHandle& getPipe() { return pipe; }

    private:
        PipeHandle pipe;
        smart_ptr<Ostream> copy;
    };

    PipePump();
    virtual ~PipePump();

    void addInputPipe(const PipeHandle& pipe, uint32_t flags, smart_ptr<Ostream> copy);
    // Sets the pipe that transact offers its data to, with a stream that
    // receives a copy of every byte written (may be empty).
    void setOutputPipe(const PipeHandle& pipe, smart_ptr<Ostream> copy);

    // Passes over the inputs (into buf, or the scratch buffer when buf is
    // null) and offers data to the output until something happened. True
    // when every input has ended; false when the caller should call again.
    // A null readLen, or (without CLOSE_OUTPUT) a null writtenLen or null
    // data with a length, raises ErrorCode::ARGUMENT_REQUIRED.
    bool transact(uint8_t* buf, uint32_t bufLen, uint32_t* readLen, const uint8_t* data, uint32_t dataLen,
                  uint32_t* writtenLen, uint32_t flags);
    bool transactOnce(uint8_t* buf, uint32_t bufLen, uint32_t* readLen, const uint8_t* data, uint32_t dataLen,
                      uint32_t* writtenLen);
    bool receiveOnce(uint8_t* buf, uint32_t bufLen, uint32_t* readLen);

private:
    List<smart_ptr<InputPipe>> inputs;
    OutputPipe output;
    ByteBuffer scratch;
};

} // namespace orrin

#endif
