#ifndef ORRIN_CHAR_WRITER_H
#define ORRIN_CHAR_WRITER_H

#include <cstdint>

#include "orrin_char_coding.h"

namespace orrin {

// Sink of characters. Writers buffer internally; flush hands the buffered
// bytes to the output, and a writer flushes from its destructor as well.
class CharWriter {
public:
    virtual ~CharWriter() {}
    // The coded character set of the codes that write(xchar_t) takes.
    virtual CharCoding::CCS ccs() const = 0;
    // One character given in the writer's character set.
    virtual void write(xchar_t code) = 0;
    // write(code) count times; returns count.
    virtual uint32_t write(xchar_t code, uint32_t count);
    // write(code) for each element in order; returns count. Null codes
    // with a non-zero count raise ErrorCode::ARGUMENT_REQUIRED.
    virtual uint32_t write(const xchar_t* codes, uint32_t count);
    // One character given as a Unicode code point.
    virtual void writeCode(uint32_t codePoint) = 0;
    // writeCode(codePoint) count times; returns count.
    virtual uint32_t writeCode(uint32_t codePoint, uint32_t count);
    // writeCode for each element in order; returns count. Null codePoints
    // with a non-zero count raise ErrorCode::ARGUMENT_REQUIRED.
    virtual uint32_t writeCodes(const uint32_t* codePoints, uint32_t count);
    // Hands all buffered bytes to the output.
    virtual void flush() = 0;
    virtual CharCoding::CES ces() const = 0;
    // Drops the buffered bytes and, for a scheme that has one, puts its
    // byte-order mark into the buffer; call it before the first character.
    virtual void reset() = 0;
    // Completes the output (at least a flush).
    virtual void finish() = 0;
};

} // namespace orrin

#endif
