#ifndef ORRIN_FILE_SYSTEM_H
#define ORRIN_FILE_SYSTEM_H

#include "orrin_string.h"

namespace orrin {

class FileSystem {
public:
    // The working directory; raises ErrorCode::SYSCALL_FAILED "Failed at getcwd()." when the
    // system cannot tell it.
    static String getCurrentDirectory();
};

} // namespace orrin

#endif
