/*
 * Returns the process's current working directory as a String, reserving 4097 bytes for getcwd and
 * raising SYSCALL_FAILED when it fails.
 */
#include "orrin_file_system.h"

#include "orrin_system.h"

#include <cstring>
#include <unistd.h>

namespace orrin {

String FileSystem::getCurrentDirectory()
{
    constexpr uint32_t ROOM = 4097;
    String result;
    chars area = result.prepareAppend(ROOM);
    if (::getcwd(area.data, ROOM) == nullptr)
        ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at getcwd().");
    // Sets the String's length to the text getcwd wrote.
    result.fix(static_cast<uint32_t>(std::strlen(area.data)));
    return result;
}

} // namespace orrin
