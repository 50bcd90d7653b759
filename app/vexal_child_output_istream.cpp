/*
 * Passes a child process's output through unchanged. A read or skip that asks for bytes but gets
 * none waits for the child and checks its exit code: zero marks the stream ended, and any other
 * code raises 0x2801E with the code and the command line. Every such empty call waits and checks
 * again.
 */
#include "vexal_child_output_istream.h"

#include "orrin_cstring.h"
#include "orrin_system.h"

namespace vexal {

ChildOutputIstream::ChildOutputIstream(orrin::IstreamPtr output, orrin::ChildProcessPtr process)
    : output(output), process(process), ended(false)
{
    if (this->output.isNull() || this->process.isNull())
        ORRIN_RAISE(0xAA022, nullptr);
}

ChildOutputIstream::~ChildOutputIstream() {}

bool ChildOutputIstream::isEnd() const
{
    return ended;
}

uint32_t ChildOutputIstream::read(uint8_t* data, uint32_t length)
{
    uint32_t got = output->read(data, length);
    // A zero-length request returns 0 without meaning the end, so it never waits for the child.
    if (got == 0 && length != 0)
        checkExit();
    return got;
}

uint32_t ChildOutputIstream::skip(uint32_t length)
{
    uint32_t skipped = output->skip(length);
    if (skipped == 0 && length != 0)
        checkExit();
    return skipped;
}

void ChildOutputIstream::checkExit()
{
    process->waitFor(orrin::ChildProcess::NO_TIMEOUT);
    uint32_t code = process->getExitCode();
    if (code != 0) {
        orrin::cstring commandLine = process->getCommandLine();
        ORRIN_RAISEF(0x2801E, "Child process exited with non-zero code: return = %u, cmdline=%a", code,
                     &commandLine);
    }
    ended = true;
}

} // namespace vexal
