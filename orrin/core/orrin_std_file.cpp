/*
 * Wraps one of the three standard streams, rejecting any other TYPE before opening the handle on
 * it.
 */
#include "orrin_std_file.h"

#include "orrin_system.h"

namespace orrin {

StdFile::StdFile(TYPE type)
{
    if (type != STDIN && type != STDOUT && type != STDERR)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Unsupported std file handle.");
    handle.open(static_cast<int>(type));
}

StdFile::~StdFile() {}

} // namespace orrin
