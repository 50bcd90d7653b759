#ifndef VEXAL_CHILD_OUTPUT_ISTREAM_H
#define VEXAL_CHILD_OUTPUT_ISTREAM_H

#include "orrin_child_process.h"
#include "orrin_istream.h"

#include <cstdint>

namespace vexal {

// The output stream of a child process whose exit status is checked only at
// the end: every byte the child wrote is delivered first, and then reaching
// the end waits for the child and raises 0x2801E "Child process exited with
// non-zero code: return = %u, cmdline=%a" when it failed, on every read that
// reaches the end. So a failed command is an error of whoever reads it, never
// quietly short data, and never loses output it made before failing.
class ChildOutputIstream : public orrin::Istream {
public:
    // output reads the child's pipes without checking the status itself.
    // An empty output or process raises 0xAA022.
    ChildOutputIstream(orrin::IstreamPtr output, orrin::ChildProcessPtr process);
    ~ChildOutputIstream() override;

    // True once the output ended and the child's status was 0.
    bool isEnd() const override;
    uint32_t read(uint8_t* data, uint32_t length) override;
    using orrin::Istream::read;
    uint32_t skip(uint32_t length) override;

private:
    // Waits for the child and raises when its status is not 0; else marks
    // the end.
    void checkExit();

    orrin::IstreamPtr output;
    orrin::ChildProcessPtr process;
    bool ended;
};

} // namespace vexal

#endif
