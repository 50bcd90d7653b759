#ifndef ORRIN_LINE_UTIL_H
#define ORRIN_LINE_UTIL_H

#include <cstdint>

namespace orrin {

// The line-end scanner of the line readers.
class LineUtil {
public:
    // Length of the line at the start of text: the index of its first CR or
    // LF, or len when there is none. eolLen (may be null) receives 0 when no
    // line end lies within len, 2 for CR LF, and 1 for LF, for a CR not
    // followed by LF and for a CR that is the last byte within len.
    static uint32_t findLineEnd(const char* text, uint32_t len, uint32_t* eolLen);
};

} // namespace orrin

#endif
