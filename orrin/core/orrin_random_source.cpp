/*
 * Supplies the process-wide random source that reads from the kernel: system() returns one static
 * RandomSource, whose fill function calls getrandom until the whole buffer is filled.
 */
#include "orrin_random_source.h"

#include "orrin_system.h"

#include <cerrno>
#include <sys/random.h>

namespace orrin {

namespace {

void fillFromKernel(void*, uint8_t* buffer, uint32_t length)
{
    while (length > 0) {
        ssize_t got = getrandom(buffer, length, 0);
        if (got < 0) {
            // An interrupted call is retried with the same pointer and remaining length.
            if (errno == EINTR)
                continue;
            ORRIN_RAISE_SYSCALL(errno, "getrandom()", 0x8C035, "Failed at getrandom().");
        }
        buffer += got;
        length -= static_cast<uint32_t>(got);
    }
}

const RandomSource KERNEL_SOURCE{nullptr, fillFromKernel};

} // namespace

const RandomSource& RandomSource::system() { return KERNEL_SOURCE; }

} // namespace orrin
