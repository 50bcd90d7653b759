#include "orrin_cwstring.h"
#include "orrin_wstring.h"
#include "orrin_wxprintf.h"

#include <gtest/gtest.h>

#include "outside_tool.h"
#include "prerequisite.h"

#include <initializer_list>
#include <string>
#include <vector>

using namespace orrin;

namespace {

// The wide table's output collected in a std::wstring through a buffer of
// eight units, so that longer texts cross several flushes.
bool collect(FormatPrinter<wchar_t>::OutputContext* ctx, const wchar_t* data, uint32_t len)
{
    auto& text = *static_cast<std::wstring*>(ctx->sink);
    text.append(ctx->begin, ctx->current);
    if (len > 0)
        text.append(data, len);
    ctx->flushed += static_cast<uint32_t>(ctx->current - ctx->begin) + len;
    ctx->current = ctx->begin;
    return true;
}

std::wstring wformat(const wchar_t* fmt, ...)
{
    std::wstring text;
    wchar_t buffer[8];
    FormatPrinter<wchar_t>::OutputContext ctx{buffer, buffer, buffer + 8, 0, &text, &collect};
    va_listx args;
    va_start(args.ap, fmt);
    EXPECT_TRUE(Wxprintf::c_printf.printx(&ctx, fmt, nullptr, &args));
    va_end(args.ap);
    text.append(buffer, ctx.current);
    EXPECT_EQ(ctx.count(), text.size());
    return text;
}

// Units written as numbers: a wchar_t literal holds a whole code point, not
// UTF-16 units.
std::wstring units(std::initializer_list<uint32_t> values)
{
    std::wstring text;
    for (uint32_t v : values)
        text += static_cast<wchar_t>(v);
    return text;
}

cwstring spanOf(const std::wstring& text) { return cwstring(text.data(), static_cast<uint32_t>(text.size())); }

} // namespace

// %a and %S cut by the precision in units (never half a pair), pad to the
// width like %s, and print what %t would: lone surrogates and values beyond
// U+10FFFF as U+FFFD, a value above U+FFFF held in one unit as its pair.
TEST(WxprintfTest, WideSpansAndStrings)
{
    const std::wstring ascii = L"abc";
    const std::wstring pair = units({0xD83D, 0xDE00, 'x'});
    const std::wstring lone = units({0xD800, 'A', 0xDC00, 0xDBFF});
    const std::wstring wide = units({0x1F600, 0x110000, 'z'});
    const std::wstring empty;
    const cwstring nullSpan;
    struct Case {
        const wchar_t* fmt;
        const std::wstring* text; // null: a null span pointer
        std::wstring expected;
    };
    const Case cases[] = {
        {L"[%a]", &empty, L"[]"},
        {L"[%3a]", &empty, L"[   ]"},
        {L"[%a]", &ascii, L"[abc]"},
        {L"[%5a]", &ascii, L"[  abc]"},
        {L"[%-5a]", &ascii, L"[abc  ]"},
        {L"[%05a]", &ascii, L"[00abc]"},
        {L"[%.2a]", &ascii, L"[ab]"},
        {L"[%5.2a]", &ascii, L"[   ab]"},
        {L"[%3.0a]", &ascii, L"[   ]"},
        {L"[%2a]", &ascii, L"[abc]"},
        {L"[%a]", &pair, L"[" + pair + L"]"},
        {L"[%.1a]", &pair, L"[]"},
        {L"[%.2a]", &pair, L"[" + units({0xD83D, 0xDE00}) + L"]"},
        {L"[%4a]", &pair, L"[ " + pair + L"]"},
        {L"[%a]", &lone, L"[" + units({0xFFFD, 'A', 0xFFFD, 0xFFFD}) + L"]"},
        {L"[%a]", &wide, L"[" + units({0xD83D, 0xDE00, 0xFFFD, 'z'}) + L"]"},
        {L"[%-6.3a]", &wide, L"[" + units({0xD83D, 0xDE00, 0xFFFD}) + L"   ]"},
        {L"[%a]", nullptr, L"[(null)]"},
        {L"[%8a]", nullptr, L"[  (null)]"},
        {L"[%.3a]", nullptr, L"[(nu]"},
    };
    for (const Case& c : cases) {
        const cwstring span = c.text != nullptr ? spanOf(*c.text) : cwstring();
        EXPECT_EQ(wformat(c.fmt, c.text != nullptr ? &span : nullptr), c.expected) << c.fmt;
    }
    EXPECT_EQ(wformat(L"[%a]", &nullSpan), L"[(null)]");
    EXPECT_EQ(wformat(L"[%.*a|%*a]", 1, &static_cast<const cwstring&>(spanOf(ascii)), -5,
                      &static_cast<const cwstring&>(spanOf(ascii))),
              L"[a|abc]");

    const Wstring text("h\xC3\xA9llo\xF0\x9F\x98\x80");
    EXPECT_EQ(wformat(L"[%S]", &text), units({'[', 'h', 0xE9, 'l', 'l', 'o', 0xD83D, 0xDE00, ']'}));
    EXPECT_EQ(wformat(L"[%-8.6S]", &text), units({'[', 'h', 0xE9, 'l', 'l', 'o', ' ', ' ', ' ', ']'}));
    EXPECT_EQ(wformat(L"[%S]", static_cast<const Wstring*>(nullptr)), L"[(null)]");
    EXPECT_EQ(wformat(L"[%S]", &static_cast<const Wstring&>(Wstring())), L"[]");

    const std::wstring longText(100, L'q');
    EXPECT_EQ(wformat(L"<%a>", &static_cast<const cwstring&>(spanOf(longText))), L"<" + longText + L">");
}

// Code points held one per unit, as a wchar_t literal holds them, come out
// as the UTF-16 that Python makes of the same code points.
TEST(WxprintfTest, CodePointsInOneUnitComeOutAsPythonsUtf16)
{
    if (!outside_tool::havePython())
        MISSING_PREREQUISITE() << "/usr/bin/python3 is not installed";
    const std::vector<uint32_t> codePoints = {0x41, 0xE9, 0x3042, 0xFFFC, 0x10000, 0x1F600, 0x20000, 0x10FFFF};
    std::string list;
    std::wstring text;
    for (uint32_t cp : codePoints) {
        list += std::to_string(cp) + ",";
        text += static_cast<wchar_t>(cp);
    }
    const std::string script = std::string(outside_tool::PYTHON) +
                               " -c \"import sys\n"
                               "text = ''.join(chr(c) for c in [" + list + "])\n"
                               "units = text.encode('utf-16-be')\n"
                               "print(' '.join(str(int.from_bytes(units[i:i + 2], 'big')) for i in range(0, len(units), 2)))\n\"";
    const std::vector<std::string> lines = outside_tool::splitLines(outside_tool::run(script, ""));
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines[0];
    std::wstring expected;
    for (size_t at = 0; at < line.size();) {
        size_t used = 0;
        expected += static_cast<wchar_t>(std::stoul(line.substr(at), &used));
        at += used;
    }
    ASSERT_EQ(expected.size(), 12u);
    const cwstring span = spanOf(text);
    EXPECT_EQ(wformat(L"%a", &span), expected);
}
