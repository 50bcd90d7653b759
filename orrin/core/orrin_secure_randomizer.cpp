#include "orrin_secure_randomizer.h"

#include "orrin_system.h"

#include <cerrno>
#include <sys/random.h>

namespace orrin {

uint32_t SecureRandomizer::generate(uint8_t* buffer, uint32_t length)
{
    if (buffer == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    uint32_t filled = 0;
    while (filled < length) {
        // Requests above 256 bytes may come back short or be interrupted;
        // both continue with what is still missing.
        ssize_t n = getrandom(buffer + filled, length - filled, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ORRIN_RAISE_SYSCALL(errno, "getrandom()", ErrorCode::SYSCALL_FAILED, NO_MESSAGE);
        }
        if (n == 0)
            ORRIN_RAISE_SYSCALL(EIO, "getrandom()", ErrorCode::SYSCALL_FAILED, NO_MESSAGE);
        filled += static_cast<uint32_t>(n);
    }
    return length;
}

} // namespace orrin
