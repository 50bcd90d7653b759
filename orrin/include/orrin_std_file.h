#ifndef ORRIN_STD_FILE_H
#define ORRIN_STD_FILE_H

#include "orrin_serial_access_file.h"

namespace orrin {

// Standard input, output or error as a file; the process's stream is never
// closed through it.
class StdFile : public SerialAccessFile {
public:
    enum TYPE { STDIN = 0, STDOUT = 1, STDERR = 2 };

    // Another type raises ErrorCode::ARGUMENT_REQUIRED "Unsupported std file handle.".
    explicit StdFile(TYPE type);
    ~StdFile() override;
};

} // namespace orrin

#endif
