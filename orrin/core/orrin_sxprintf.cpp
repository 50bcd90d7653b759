/*
 * Prints printf-style output straight into a String. printx lends the format engine a window of
 * 512 bytes reserved at the string's end. When the window fills, flush commits the bytes written
 * so far, appends the pending data, counts both and reserves a fresh window. At the end the last
 * window's bytes are committed and the total is returned. Two extra conversions are handled here:
 * one prints a String given by pointer, the other prints UTF-8 text as EUC-JP.
 */
#include "orrin_sxprintf.h"

#include "orrin_cctt_ucs2_to_jpc.h"
#include "orrin_cprintf.h"
#include "orrin_string.h"
#include "orrin_system.h"
#include "orrin_unicode_util.h"

namespace orrin {

namespace {

constexpr uint32_t RESERVATION = 512;

void reserve(FormatPrinter<char>::OutputContext* ctx, String& s)
{
    chars area = s.prepareAppend(RESERVATION);
    ctx->begin = area.data;
    ctx->current = area.data;
    ctx->end = area.data + area.length;
}

} // namespace

const FormatPrinter<char> Sxprintf::c_printf(Sxprintf::c_handlers);

bool Sxprintf::handler_S(const PrintfFields& fields, FormatPrinter<char>::OutputHandler& out, va_listx* args)
{
    const String* text = va_arg(args->ap, const String*);
    return out.putRun(text->c_str(), FormatPrinter<char>::limit(fields, text->length()));
}

bool Sxprintf::handler_t(const PrintfFields& fields, FormatPrinter<char>::OutputHandler& out, va_listx* args)
{
    const char* text = va_arg(args->ap, const char*);
    if (text == nullptr)
        text = "(null)";
    // The limit counts decoded characters, not bytes; the loop also stops at the terminator, where
    // decoding uses no bytes.
    auto limit = static_cast<uint32_t>(fields.precision);
    for (uint32_t printed = 0; printed < limit; ++printed) {
        uint32_t codePoint;
        uint32_t used = UnicodeUtil::decodeUtf8Terminated(&codePoint, text);
        if (used == 0)
            break;
        text += used;
        // The lookup gives the fallback for a code point above U+FFFF, so a
        // character outside the BMP never prints the one of its low 16 bits.
        uint32_t code = CcttUcs2ToJpc::fromUcs2ToEucJp(codePoint);
        char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code)};
        // Codes above 0xFF are two-byte EUC-JP and go out high byte first; anything else is
        // written as a single byte.
        bool ok = code > 0xFF ? out.putRun(bytes, 2) : out.put(bytes[1]);
        if (!ok)
            return false;
    }
    return true;
}

bool Sxprintf::flush(FormatPrinter<char>::OutputContext* ctx, const char* data, uint32_t len)
{
    auto& s = *static_cast<String*>(ctx->sink);
    auto written = static_cast<uint32_t>(ctx->current - ctx->begin);
    s.fix(written);
    if (len > 0)
        s.append(data, len);
    ctx->flushed += written + len;
    reserve(ctx, s);
    return true;
}

uint32_t Sxprintf::printx(String& s, const char* fmt, va_listx* args)
{
    if (fmt == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // An empty format returns 0 without reserving room in the string.
    if (*fmt == 0)
        return 0;
    FormatPrinter<char>::OutputContext ctx{nullptr, nullptr, nullptr, 0, &s, &flush};
    reserve(&ctx, s);
    c_printf.printx(&ctx, fmt, nullptr, args);
    uint32_t written = static_cast<uint32_t>(ctx.current - ctx.begin);
    s.fix(written);
    return ctx.flushed + written;
}

uint32_t Sxprintf::printv(String& s, const char* fmt, va_list args)
{
    va_listx cursor;
    // Working on a copy leaves the caller's va_list unconsumed.
    va_copy(cursor.ap, args);
    uint32_t n = printx(s, fmt, &cursor);
    va_end(cursor.ap);
    return n;
}

uint32_t Sxprintf::printf(String& s, const char* fmt, ...)
{
    va_listx cursor;
    va_start(cursor.ap, fmt);
    uint32_t n = printx(s, fmt, &cursor);
    va_end(cursor.ap);
    return n;
}

} // namespace orrin
