#include "orrin_pipe_ostream.h"

namespace orrin {

PipeOstream::PipeOstream(const PipeHandle& handle) : pipe(handle) {}

PipeOstream::~PipeOstream()
{
    if (!pipe.isConnected())
        return;
    try {
        pipe.flush();
    } catch (...) {
        // A destructor only cleans up; close reports failures.
    }
}

uint32_t PipeOstream::post(const uint8_t* data, uint32_t length)
{
    return pipe.write(data, length);
}

void PipeOstream::close()
{
    pipe.close();
}

void PipeOstream::flush()
{
    pipe.flush();
}

} // namespace orrin
