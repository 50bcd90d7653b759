#ifndef ORRIN_FORMAT_PRINTER_H
#define ORRIN_FORMAT_PRINTER_H

#include <cstdarg>
#include <cstdint>

namespace orrin {

// A cursor over a variable argument list. It has the layout of a va_list, so
// the address of a va_list *object* (one made by va_start or va_copy) may be
// passed where a va_listx* is expected, through va_listx::of. Never take the
// address of a va_list *parameter*: on x86-64 a va_list parameter has decayed
// to a pointer and its address is not a va_list. Functions that receive a
// va_list by value therefore va_copy it into a va_listx first.
struct va_listx {
    va_list ap;

    static va_listx* of(va_list* list) { return reinterpret_cast<va_listx*>(list); }
};

// One parsed conversion of the printf engine.
struct PrintfFields {
    static constexpr uint8_t LEFT = 0x01;   // '-': padding after the text
    static constexpr uint8_t SIGN = 0x02;   // '+': '+' before non-negative numbers
    static constexpr uint8_t ZERO = 0x04;   // '0': pad with zeros
    static constexpr uint8_t ALT = 0x08;    // '#': 0, 0x or 0X prefix
    static constexpr uint8_t SIZE_SHIFT = 4;
    static constexpr uint8_t SIZE_MASK = 0x70;
    // Size letters, stored in bits 4-6 of flags.
    static constexpr uint8_t SIZE_NONE = 0, SIZE_L = 1, SIZE_Q = 2, SIZE_H = 3, SIZE_Z = 4;

    uint8_t flags;
    char letter;
    int32_t width;     // -1 when none was given
    int32_t precision; // -1 when none was given

    uint8_t size() const { return static_cast<uint8_t>((flags & SIZE_MASK) >> SIZE_SHIFT); }
};

// The table-driven printf interpreter over the character type T (char and
// wchar_t). A table maps each conversion letter to a handler; the output goes
// through an OutputContext, a small buffer with a flush function that hands
// full buffers (and long runs of text) to the destination.
//
// The base conversions of every table are "csdouxXp"; %V and %v (nested
// formats) are recognised by the interpreter itself: %V takes a format (null
// means "(null)") whose conversions consume the arguments that follow it;
// %v takes a format and a va_listx* from which that format takes its
// arguments (a null list fails the whole call). There is no %%, %i, %n
// and no floating-point conversion: a letter without a handler is copied to
// the output as it stands (so "%%" prints one '%').
//
// Argument sizes: d o u x X take a 32-bit int (unsigned for all but d); with
// the size letter Q they take a 64-bit value (int64_t / uint64_t). The size
// letters h, l and z change nothing, so a long or size_t value must be passed
// with Q. %p takes a pointer (64 bits).
template <typename T>
class FormatPrinter {
public:
    struct OutputContext;
    // Handlers see the output state of one formatting call under this name.
    using OutputHandler = OutputContext;

    // Hands the buffered units begin..current and then len units of data (data
    // may be null when len is 0) to the destination and makes room in the
    // buffer again; returns false when the output failed or is full.
    using FlushFunction = bool (*)(OutputContext* ctx, const T* data, uint32_t len);

    struct OutputContext {
        T* begin;
        T* current; // next free unit
        T* end;     // one past the buffer
        uint32_t flushed;
        void* sink;
        FlushFunction flush;

        // Stores one unit, flushing first when the buffer is full.
        bool put(T unit)
        {
            if (current >= end && !flush(this, nullptr, 0))
                return false;
            *current++ = unit;
            return true;
        }
        // Stores count copies of unit.
        bool fill(T unit, uint32_t count);
        // Stores a run of units: copied into the buffer when it fits there,
        // otherwise handed to the flush function in one call.
        bool putRun(const T* data, uint32_t len);
        // Units produced so far: those flushed plus those still buffered.
        uint32_t count() const { return flushed + static_cast<uint32_t>(current - begin); }
    };

    using Handler = bool (*)(const PrintfFields& fields, OutputHandler& out, va_listx* args);

    // One row of an owner's c_handlers; a row with letter 0 ends the array.
    struct HandlerEntry {
        char letter;
        Handler handler;
    };

    // Builds the table: the base set "csdouxXp" and then the rows of extra
    // (which may be null), each installing its handler and letter. The
    // constructor is constexpr so that the static tables are complete before
    // any code runs, whatever the order of static initialisers.
    constexpr explicit FormatPrinter(const HandlerEntry* extra) : handlers{}, letters{}
    {
        install('c', &handler_c);
        install('s', &handler_s);
        install('d', &handler_number);
        install('o', &handler_number);
        install('u', &handler_number);
        install('x', &handler_number);
        install('X', &handler_number);
        install('p', &handler_p);
        for (const HandlerEntry* e = extra; e != nullptr && e->letter != 0; ++e)
            install(e->letter, e->handler);
    }
    FormatPrinter(const FormatPrinter&) = delete;
    FormatPrinter& operator=(const FormatPrinter&) = delete;

    // Interprets fmt up to fmtEnd (or its terminating zero when fmtEnd is
    // null) with this table. False when out, fmt or args is null, or when an
    // output step or a handler failed. A width or precision that does not fit
    // in 32 bits also ends the formatting with false.
    bool printx(OutputHandler* out, const T* fmt, const T* fmtEnd, va_listx* args) const;

    // Whether the table has a handler for the unit.
    bool hasHandler(T letter) const;

    // %c: the low 8 bits of an int as one unit; flags, width and precision ignored.
    static bool handler_c(const PrintfFields& fields, OutputHandler& out, va_listx* args);
    // %s: zero-terminated text of T (null prints "(null)"), at most precision
    // units when the precision is not negative, padded to the width.
    static bool handler_s(const PrintfFields& fields, OutputHandler& out, va_listx* args);
    // %p: a pointer in lower-case hexadecimal; '#' adds 0x to a non-zero value.
    static bool handler_p(const PrintfFields& fields, OutputHandler& out, va_listx* args);
    // %d %o %u %x %X: integers with sign, prefix and padding outside the text.
    static bool handler_number(const PrintfFields& fields, OutputHandler& out, va_listx* args);

    // Pads a text of length units to the field width with spaces, or zeros
    // under the '0' flag. Called before the text with after false and behind
    // it with after true; only the call on the side the '-' flag chooses pads.
    static bool pad(const PrintfFields& fields, OutputHandler& out, uint32_t length, bool after);
    // The units of a text of length units that the precision lets through:
    // all of them when the precision is negative.
    static uint32_t limit(const PrintfFields& fields, uint32_t length);
    // Prints "(null)" as %s prints a null pointer: cut by the precision,
    // padded to the width.
    static bool putNullText(const PrintfFields& fields, OutputHandler& out);

private:
    constexpr void install(char letter, Handler handler)
    {
        auto v = static_cast<unsigned char>(letter);
        handlers[v] = handler;
        letters[v >> 5] |= 1u << (v & 31);
    }

    Handler handlers[256];
    uint32_t letters[8];
};

extern template class FormatPrinter<char>;
extern template class FormatPrinter<wchar_t>;

} // namespace orrin

#endif
