/*
 * Finds where the first line in a byte range ends and how long its line break is.
 */
#include "orrin_line_util.h"

namespace orrin {

uint32_t LineUtil::findLineEnd(const char* text, uint32_t len, uint32_t* eolLen)
{
    uint32_t i = 0;
    uint32_t eol = 0;
    if (text != nullptr) {
        for (; i < len; ++i) {
            if (text[i] == '\n') {
                eol = 1;
                break;
            }
            if (text[i] == '\r') {
                // A CR followed by LF counts as one two-byte break: "ab\r\ncd" with len 6 returns
                // 2 with eolLen 2, while a lone CR or LF gives 1.
                eol = i + 1 < len && text[i + 1] == '\n' ? 2 : 1;
                break;
            }
        }
    }
    if (eolLen != nullptr)
        *eolLen = eol;
    // With no break the result is len and eolLen 0; null text gives 0 and 0.
    return text == nullptr ? 0 : i;
}

} // namespace orrin
