#ifndef ORRIN_FILE_PATH_ENGINE_H
#define ORRIN_FILE_PATH_ENGINE_H

#include "orrin_char_coding.h"
#include "orrin_string.h"

#include <cstdint>

namespace orrin {

class Xstring;

// Turns a path held as an Xstring into bytes in the local encoding scheme
// (CharCoding::getLocalCes: the locale's code set, UTF-8 when it names
// none) and knows the path separators of its form. Only
// the Unix form is built here.
class FilePathEngine {
public:
    // The Unix form: separator '/', local set and scheme.
    FilePathEngine();

    static bool isUnixSeparator(uint32_t c);
    // '\\' and '/'.
    static bool isWindowsSeparator(uint32_t c);
    bool isSeparator(uint32_t c) const;
    char getSeparator() const;
    CharCoding::CCS getCcs() const;
    CharCoding::CES getCes() const;

    // The path's bytes in the engine's scheme; conversion errors of the
    // converters pass on (ErrorCode::UNSUPPORTED when no route exists).
    String encode(const Xstring& path) const;

private:
    int32_t unixForm;
    char separator;
    int32_t windowsForm;
    CharCoding::CCS ccs;
    CharCoding::CES ces;
    bool (*separatorTest)(uint32_t c);
};

} // namespace orrin

#endif
