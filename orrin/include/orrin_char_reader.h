#ifndef ORRIN_CHAR_READER_H
#define ORRIN_CHAR_READER_H

#include <cstdint>

#include "orrin_char_bmp.h"
#include "orrin_char_coding.h"

namespace orrin {

// Source of characters. A reader decodes one character ahead: after
// construction the first character is already decoded, so peeking costs
// nothing and the underlying bytes are read one character ahead of what the
// caller has taken. At the end of the input every read and peek returns 0
// and stores 0.
class CharReader {
public:
    virtual ~CharReader() {}
    // The coded character set of the codes that read(char*) returns.
    virtual CharCoding::CCS ccs() const = 0;
    // True when no character remains.
    virtual bool isEnd() = 0;
    // Consumes one character and returns its code in the reader's set; a
    // non-null ascii receives the code when it is below 128, else 0xFF.
    virtual xchar_t read(char* ascii) = 0;
    virtual xchar_t peek(char* ascii) = 0;
    // Consumes one character and returns its Unicode code point; a non-null
    // code receives the character's code in the reader's set.
    virtual uint32_t read(uint32_t* code) = 0;
    virtual uint32_t peek(uint32_t* code) = 0;
    // The encoding scheme being decoded.
    virtual CharCoding::CES ces() const = 0;

    // Bulk read: consumes the run of characters from the current one on
    // whose code points `set` holds (member true) or does not hold (member
    // false; a value above 255 is never held), at most max of them, and
    // stores their code points into codes (null: the run is passed over).
    // Returns the run's length; the character that ended it stays unread.
    // The end of the input ends every run. This form takes one character
    // at a time; readers over buffered bytes decode whole runs at once.
    virtual uint32_t readRun(uint32_t* codes, uint32_t max, const CharBmp& set, bool member);
};

} // namespace orrin

#endif
