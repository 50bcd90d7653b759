#ifndef ORRIN_CPRINTF_H
#define ORRIN_CPRINTF_H

#include "orrin_format_printer.h"

#include <cstdarg>
#include <cstdint>

namespace orrin {

// The printf table for output to a descriptor or to a caller's buffer: the
// base conversions "csdouxXp", %a (a cstring span) and the nested %V / %v.
// Error messages are formatted with it, so they have exactly these
// conversions.
class Cprintf {
public:
    // Descriptor writer with line-end conversion. eol 0: bytes pass as they
    // are; above 0: that byte replaces every CR, LF and CR LF; below 0: CR LF
    // replaces them. A CR LF pair split over two writes is one line end.
    struct FdWriter {
        int32_t fd;
        int32_t eol;
        int32_t last; // last byte of the previous write, 0 at first

        void init(int fd, int eol);
        // Converts and writes; continues short writes and retries EINTR. False
        // when a write fails or makes no progress.
        bool write(const char* data, uint32_t len);
    };

    // %a: a pointer to a cstring span; prints min(length, precision) bytes
    // (all of them when the precision is negative) without padding.
    static bool handler_a(const PrintfFields& fields, FormatPrinter<char>::OutputHandler& out, va_listx* args);

    static constexpr FormatPrinter<char>::HandlerEntry c_handlers[] = {{'a', &handler_a}, {0, nullptr}};
    static const FormatPrinter<char> c_printf;

    // Formats to descriptor 1 or 2 (any other descriptor prints nothing and
    // returns 0) through a 256-byte stack buffer, converting every line end to
    // LF. Returns the number of bytes the formatting produced before line-end
    // conversion, up to where output stopped. A null or empty fmt returns 0.
    static uint32_t fdprintv(int fd, const char* fmt, va_list args);
    static uint32_t fdprintx(int fd, const char* fmt, va_listx* args);
    static uint32_t fdprintf(int fd, const char* fmt, ...);

    // Flush function of the descriptor front end (sink: an FdWriter).
    static bool fdflush(FormatPrinter<char>::OutputContext* ctx, const char* data, uint32_t len);

    // Formats into buf of size bytes. At most size - 1 bytes of text are
    // stored and a zero byte always follows them; the result is the number of
    // bytes stored without the zero. A null buf, a size of 0 or a null fmt
    // stores nothing and returns 0. fpprintx takes its arguments from a cursor
    // the caller owns (and advances it), e.g. va_listx::of(&list) for a
    // va_list object made with va_start or va_copy.
    static uint32_t fpprintv(char* buf, uint32_t size, const char* fmt, va_list args);
    static uint32_t fpprintx(char* buf, uint32_t size, const char* fmt, va_listx* args);
    static uint32_t fpprintf(char* buf, uint32_t size, const char* fmt, ...);

    // Flush function of the buffer front end: false when the buffer is full,
    // else copies what fits of data and returns whether room remains.
    static bool fpflush(FormatPrinter<char>::OutputContext* ctx, const char* data, uint32_t len);
};

} // namespace orrin

#endif
