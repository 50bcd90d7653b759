#ifndef ORRIN_OSTREAM_H
#define ORRIN_OSTREAM_H

#include "orrin_bytes.h"
#include "orrin_format_printer.h"
#include "orrin_smart_ptr.h"
#include "orrin_string.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace orrin {

// Byte output stream. A concrete stream supplies post (one attempt to pass
// bytes on), close and flush; the writers below are built on post. One
// stream is used by one thread at a time.
class Ostream {
public:
    // One attempt; returns the number of bytes accepted. Most sinks accept
    // everything or raise; a pipe whose reader has gone or a session whose
    // peer has closed may accept fewer, down to 0.
    virtual uint32_t post(const uint8_t* data, uint32_t length) = 0;
    virtual ~Ostream() {}
    // Ends the stream; failures of a final flush or close raise here.
    virtual void close() = 0;
    // Posts until all length bytes are accepted; returns length. A sink
    // that accepts nothing of a non-empty rest raises ErrorCode::WRITE_FAILED "Failed to
    // write to the stream.", since it would never take the rest.
    virtual uint32_t write(const uint8_t* data, uint32_t length);
    // As write; a negative length raises ErrorCode::ARGUMENT_REQUIRED.
    virtual ptrdiff_t writepd(const uint8_t* data, ptrdiff_t length);
    // The bytes up to the NUL; null raises ErrorCode::ARGUMENT_REQUIRED.
    virtual uint32_t write(const char* text);
    virtual uint32_t write(const char* data, uint32_t length);
    virtual uint32_t write(const void* data, uint32_t length);
    virtual uint32_t write(const cbytes& data);
    virtual uint32_t write(const cstring& text);
    virtual uint32_t write(const Bytes& data);
    virtual uint32_t write(const String& text);
    // Passes buffered bytes on to the final sink where the stream has any.
    virtual void flush() = 0;
    // Fixed-width big-endian numbers; each returns the bytes written.
    virtual uint32_t writeBool(bool value);
    virtual uint32_t writeUint8(uint8_t value);
    virtual uint32_t writeInt8(int8_t value);
    virtual uint32_t writeUint16(uint16_t value);
    virtual uint32_t writeInt16(int16_t value);
    virtual uint32_t writeUint32(uint32_t value);
    virtual uint32_t writeInt32(int32_t value);
    virtual uint32_t writeUint64(uint64_t value);
    virtual uint32_t writeInt64(int64_t value);
    // Formats with the conversions of String::format and writes the result
    // in pieces of at most 512 bytes; returns the number of bytes written.
    // A null format raises ErrorCode::ARGUMENT_REQUIRED.
    virtual uint32_t writef(const char* format, ...);
    virtual uint32_t writevf(const char* format, va_list args);

    // Flush function that writevf gives the printf engine: writes the
    // buffered bytes, then data, to the stream in the context's sink.
    static bool pflush(FormatPrinter<char>::OutputContext* context, const char* data, uint32_t length);
};

typedef smart_ptr<Ostream> OstreamPtr;

} // namespace orrin

#endif
