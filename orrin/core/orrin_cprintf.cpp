/*
 * Formats printf-style text through one shared FormatPrinter, either to standard output or error
 * or into a caller's buffer. The fd path stages output in a 256-byte stack buffer. Its flush
 * callback passes the buffered bytes, then any direct run, to an FdWriter, which rewrites CR, LF
 * and CRLF into one chosen line ending and retries until each chunk is fully written. The buffer
 * path's flush callback copies only what fits and stops the printer once the buffer is full, so
 * long output is cut rather than overflowing. The v and f entry points only wrap their arguments
 * in a va_listx and forward to the x functions.
 */
#include "orrin_cprintf.h"

#include "orrin_cstring.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace orrin {

namespace {

constexpr uint32_t FD_BUFFER_SIZE = 256;

// Writes all len bytes, continuing short writes and retrying EINTR; a write
// that takes nothing is a failure, never a reason to spin.
bool writeFully(int fd, const char* data, size_t len)
{
    while (len > 0) {
        ssize_t n = ::write(fd, data, len);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        data += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

const FormatPrinter<char> Cprintf::c_printf(Cprintf::c_handlers);

// Prints a cstring passed by pointer as a length-delimited run, with FormatPrinter::limit applied
// to its length, so the text need not be zero-terminated.
bool Cprintf::handler_a(const PrintfFields& fields, FormatPrinter<char>::OutputHandler& out, va_listx* args)
{
    const cstring* span = va_arg(args->ap, const cstring*);
    return out.putRun(span->data, FormatPrinter<char>::limit(fields, span->length));
}

void Cprintf::FdWriter::init(int fileDescriptor, int endOfLine)
{
    fd = fileDescriptor;
    eol = endOfLine;
    last = 0;
}

// With eol zero the bytes pass unchanged. Otherwise each CR, LF or CRLF becomes one line ending:
// CR LF when eol is negative, else the single byte eol. Example: eol '\n' turns "a\r\nb\rc" into
// "a\nb\nc".
bool Cprintf::FdWriter::write(const char* data, uint32_t len)
{
    if (len == 0)
        return true;
    if (eol == 0)
        return writeFully(fd, data, len);
    uint32_t i = 0;
    // A CRLF split across two calls still counts as one line end: if the previous call ended in
    // CR, a leading LF here is dropped.
    if (last == '\r' && data[0] == '\n')
        i = 1;
    char staging[FD_BUFFER_SIZE];
    uint32_t n = 0;
    for (; i < len; ++i) {
        char c = data[i];
        if (c != '\r' && c != '\n') {
            staging[n++] = c;
        } else {
            if (c == '\r' && i + 1 < len && data[i + 1] == '\n')
                ++i;
            if (eol < 0) {
                staging[n++] = '\r';
                // The CR half of a CRLF may fill the staging buffer, so it is flushed before the
                // LF is stored.
                if (n == sizeof staging) {
                    if (!writeFully(fd, staging, n))
                        return false;
                    n = 0;
                }
                staging[n++] = '\n';
            } else {
                staging[n++] = static_cast<char>(eol);
            }
        }
        if (n == sizeof staging) {
            if (!writeFully(fd, staging, n))
                return false;
            n = 0;
        }
    }
    // The last raw input byte, taken before translation, is remembered for the split-CRLF check on
    // the next call.
    last = static_cast<unsigned char>(data[len - 1]);
    return writeFully(fd, staging, n);
}

// The buffered bytes must go out before the direct run to keep the output in order. Both are
// counted as flushed even when a write fails, and the buffer is always reset.
bool Cprintf::fdflush(FormatPrinter<char>::OutputContext* ctx, const char* data, uint32_t len)
{
    auto* writer = static_cast<FdWriter*>(ctx->sink);
    auto buffered = static_cast<uint32_t>(ctx->current - ctx->begin);
    bool ok = true;
    if (buffered > 0)
        ok = writer->write(ctx->begin, buffered);
    if (ok && len > 0)
        ok = writer->write(data, len);
    ctx->flushed += buffered + len;
    ctx->current = ctx->begin;
    return ok;
}

uint32_t Cprintf::fdprintx(int fd, const char* fmt, va_listx* args)
{
    // Only descriptors 1 and 2 are accepted; any other descriptor, or a null or empty format,
    // prints nothing and returns 0.
    if ((fd != 1 && fd != 2) || fmt == nullptr || *fmt == 0)
        return 0;
    FdWriter writer;
    writer.init(fd, '\n');
    char buffer[FD_BUFFER_SIZE];
    FormatPrinter<char>::OutputContext ctx{buffer, buffer, buffer + sizeof buffer, 0, &writer, &fdflush};
    // The final flush of the staging buffer happens only when printx reports success.
    if (c_printf.printx(&ctx, fmt, nullptr, args))
        fdflush(&ctx, nullptr, 0);
    return ctx.count();
}

uint32_t Cprintf::fdprintv(int fd, const char* fmt, va_list args)
{
    va_listx cursor;
    va_copy(cursor.ap, args);
    uint32_t n = fdprintx(fd, fmt, &cursor);
    va_end(cursor.ap);
    return n;
}

uint32_t Cprintf::fdprintf(int fd, const char* fmt, ...)
{
    va_listx cursor;
    va_start(cursor.ap, fmt);
    uint32_t n = fdprintx(fd, fmt, &cursor);
    va_end(cursor.ap);
    return n;
}

// Copies what fits and returns false once the buffer is full, which stops the printer. Example:
// with 3 bytes of room, a 5-byte run copies 3 and returns false, and a 3-byte run also returns
// false because it fills the last byte.
bool Cprintf::fpflush(FormatPrinter<char>::OutputContext* ctx, const char* data, uint32_t len)
{
    auto room = static_cast<uint32_t>(ctx->end - ctx->current);
    if (room == 0)
        return false;
    uint32_t n = len < room ? len : room;
    if (n > 0)
        memcpy(ctx->current, data, n);
    ctx->current += n;
    return n < room;
}

uint32_t Cprintf::fpprintx(char* buf, uint32_t size, const char* fmt, va_listx* args)
{
    // A null buffer, a zero size or a null format writes nothing, not even a terminating zero.
    if (buf == nullptr || size == 0 || fmt == nullptr)
        return 0;
    // The last byte is kept for the terminating zero, so a cut text is still
    // a valid C string.
    FormatPrinter<char>::OutputContext ctx{buf, buf, buf + size - 1, 0, nullptr, &fpflush};
    c_printf.printx(&ctx, fmt, nullptr, args);
    *ctx.current = 0;
    // The result excludes the terminator, so it is at most size - 1.
    return static_cast<uint32_t>(ctx.current - buf);
}

uint32_t Cprintf::fpprintv(char* buf, uint32_t size, const char* fmt, va_list args)
{
    va_listx cursor;
    va_copy(cursor.ap, args);
    uint32_t n = fpprintx(buf, size, fmt, &cursor);
    va_end(cursor.ap);
    return n;
}

uint32_t Cprintf::fpprintf(char* buf, uint32_t size, const char* fmt, ...)
{
    va_listx cursor;
    va_start(cursor.ap, fmt);
    uint32_t n = fpprintx(buf, size, fmt, &cursor);
    va_end(cursor.ap);
    return n;
}

} // namespace orrin
