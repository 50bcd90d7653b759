/*
 * Base output stream in which every byte write ends in the subclass's post(), which may take only
 * part of each request. Typed values are written as fixed-width big-endian bytes. Formatted text
 * is built in a 512-byte stack buffer that pflush empties into the stream whenever the printer
 * calls it, and the rest is written at the end.
 */
#include "orrin_ostream.h"

#include "orrin_endian_util.h"
#include "orrin_sxprintf.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

namespace {

// Size of the stack buffer that collects formatted output between flushes.
constexpr uint32_t FORMAT_BUFFER_SIZE = 512;

// A sink that takes nothing of a non-empty request would be asked again for
// ever; that is a failed write.
[[noreturn]] void raiseNoProgress()
{
    ORRIN_RAISE(ErrorCode::WRITE_FAILED, "Failed to write to the stream.");
}

} // namespace

// post may accept only part of a request, so the loop offers the rest until all length bytes are
// taken. An empty request never reaches post.
uint32_t Ostream::write(const uint8_t* data, uint32_t length)
{
    uint32_t done = 0;
    while (done < length) {
        uint32_t n = post(data + done, length - done);
        if (n == 0)
            raiseNoProgress();
        done += n;
    }
    return length;
}

// post takes a uint32_t length, so larger lengths are sent in pieces of at most UINT32_MAX bytes.
// A negative length is refused.
ptrdiff_t Ostream::writepd(const uint8_t* data, ptrdiff_t length)
{
    if (length < 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    ptrdiff_t done = 0;
    while (done < length) {
        ptrdiff_t rest = length - done;
        uint32_t piece = rest > static_cast<ptrdiff_t>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(rest);
        uint32_t n = post(data + done, piece);
        if (n == 0)
            raiseNoProgress();
        done += n;
    }
    return length;
}

// A null string is refused rather than treated as empty.
uint32_t Ostream::write(const char* text)
{
    if (text == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    return write(text, static_cast<uint32_t>(std::strlen(text)));
}

uint32_t Ostream::write(const char* data, uint32_t length)
{
    return write(reinterpret_cast<const uint8_t*>(data), length);
}

uint32_t Ostream::write(const void* data, uint32_t length)
{
    return write(static_cast<const char*>(data), length);
}

uint32_t Ostream::write(const cbytes& data)
{
    return write(reinterpret_cast<const char*>(data.data), data.length);
}

uint32_t Ostream::write(const cstring& text)
{
    return write(text.data, text.length);
}

uint32_t Ostream::write(const Bytes& data)
{
    return write(static_cast<cbytes>(data));
}

uint32_t Ostream::write(const String& text)
{
    return write(static_cast<cstring>(text));
}

uint32_t Ostream::writeBool(bool value)
{
    return writeUint8(value ? 1 : 0);
}

uint32_t Ostream::writeUint8(uint8_t value)
{
    return write(reinterpret_cast<const char*>(&value), 1);
}

uint32_t Ostream::writeInt8(int8_t value)
{
    // Signed values go out as their unsigned bit pattern, so -1 becomes 0xFF.
    return writeUint8(static_cast<uint8_t>(value));
}

uint32_t Ostream::writeUint16(uint16_t value)
{
    char area[2];
    // putBe16 stores the value big-endian, so 0x1234 goes out as 0x12 then 0x34. The 32- and
    // 64-bit forms follow the same order.
    EndianUtil::putBe16(area, value);
    return write(area, sizeof(area));
}

uint32_t Ostream::writeInt16(int16_t value)
{
    return writeUint16(static_cast<uint16_t>(value));
}

uint32_t Ostream::writeUint32(uint32_t value)
{
    char area[4];
    EndianUtil::putBe32(area, value);
    return write(area, sizeof(area));
}

uint32_t Ostream::writeInt32(int32_t value)
{
    return writeUint32(static_cast<uint32_t>(value));
}

uint32_t Ostream::writeUint64(uint64_t value)
{
    char area[8];
    EndianUtil::putBe64(area, value);
    return write(area, sizeof(area));
}

uint32_t Ostream::writeInt64(int64_t value)
{
    return writeUint64(static_cast<uint64_t>(value));
}

uint32_t Ostream::writef(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    uint32_t n;
    // If formatting or writing throws, the va_list is still ended before the exception passes on.
    try {
        n = writevf(format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return n;
}

uint32_t Ostream::writevf(const char* format, va_list args)
{
    if (format == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    char buffer[FORMAT_BUFFER_SIZE];
    // The buffer starts empty with nothing flushed. The context carries this stream and pflush, so
    // the printer can empty the buffer into it when it fills.
    FormatPrinter<char>::OutputContext context{buffer, buffer, buffer + sizeof(buffer), 0, this, &pflush};
    va_listx cursor;
    // The printer works on a copy, so the caller's va_list is left as it was.
    va_copy(cursor.ap, args);
    try {
        Sxprintf::getPrintfTable().printx(&context, format, nullptr, &cursor);
    } catch (...) {
        va_end(cursor.ap);
        throw;
    }
    va_end(cursor.ap);
    // What stays buffered after printing is written here. The result adds what pflush already
    // passed on, for example 1024 flushed plus 176 left gives 1200.
    uint32_t last = write(context.begin, static_cast<uint32_t>(context.current - context.begin));
    return context.flushed + last;
}

// Writes the buffered bytes before the data handed in, keeping the output in order, then marks the
// buffer empty. Write failures come out as exceptions, so the function always returns true.
bool Ostream::pflush(FormatPrinter<char>::OutputContext* context, const char* data, uint32_t length)
{
    Ostream* sink = static_cast<Ostream*>(context->sink);
    auto buffered = static_cast<uint32_t>(context->current - context->begin);
    if (buffered > 0)
        context->flushed += sink->write(context->begin, buffered);
    if (length > 0)
        context->flushed += sink->write(data, length);
    context->current = context->begin;
    return true;
}

} // namespace orrin
