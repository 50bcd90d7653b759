/*
 * Compares byte spans and zero-terminated texts, either exactly or ignoring case. Case folding
 * upper-cases ASCII bytes only and leaves bytes 0x80 and above as they are. A span may be null
 * only with length zero, and a text may never be null; misuse throws logic_exception. The prefix
 * checks can hand back the position after the prefix, and the equality and ordering functions are
 * built on them and on the fold helpers.
 */
#include "orrin_cstring_util.h"

#include "orrin_crt.h"
#include "orrin_exception.h"

namespace orrin {

namespace {

// These run below the reporting path (the reporter's own formatting may
// compare texts), so misuse is thrown directly.
void requireText(const char* text)
{
    if (text == nullptr)
        throw logic_exception(nullptr, ErrorCode::ARGUMENT_REQUIRED);
}

void requireSpan(const char* data, uint32_t len)
{
    if (data == nullptr && len != 0)
        throw logic_exception(nullptr, ErrorCode::ARGUMENT_REQUIRED);
}

// The result is signed, so bytes 0x80 and above fold to negative values and sort before all ASCII
// bytes.
int8_t fold(char byte)
{
    auto u = static_cast<unsigned char>(byte);
    return static_cast<int8_t>(u < 0x80 ? crt::toupper(u) : u);
}

bool sameIgnoringCase(char a, char b)
{
    return a == b || fold(a) == fold(b);
}

// Called only for bytes that differ after folding, so it never returns 0.
int order(char a, char b)
{
    return fold(a) < fold(b) ? -1 : 1;
}

} // namespace

bool CstringUtil::startsWith(const char* data, uint32_t len, const char* prefix, const char** rest)
{
    requireSpan(data, len);
    requireText(prefix);
    uint32_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= len || data[i] != prefix[i])
            return false;
    }
    if (rest != nullptr)
        *rest = data + i;
    return true;
}

bool CstringUtil::equals(const char* data, uint32_t len, const char* text)
{
    requireSpan(data, len);
    requireText(text);
    uint32_t i = 0;
    for (; text[i] != '\0'; ++i) {
        if (i >= len || data[i] != text[i])
            return false;
    }
    // Equal only when the text also covers the whole span, so a text that is merely a prefix
    // fails.
    return i == len;
}

bool CstringUtil::startsWithIgnoreCase(const char* text, const char* prefix, const char** rest)
{
    requireText(text);
    requireText(prefix);
    uint32_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        // The text's end is tested first, so a text shorter than the prefix fails without being
        // read past its terminator.
        if (text[i] == '\0' || !sameIgnoringCase(text[i], prefix[i]))
            return false;
    }
    if (rest != nullptr)
        *rest = text + i;
    return true;
}

bool CstringUtil::startsWithIgnoreCase(const char* data, uint32_t len, const char* prefix, uint32_t prefixLen,
                                       const char** rest)
{
    requireSpan(data, len);
    requireSpan(prefix, prefixLen);
    if (prefixLen > len)
        return false;
    for (uint32_t i = 0; i < prefixLen; ++i) {
        if (!sameIgnoringCase(data[i], prefix[i]))
            return false;
    }
    if (rest != nullptr)
        *rest = data + prefixLen;
    return true;
}

bool CstringUtil::equalsIgnoreCase(const char* a, const char* b)
{
    const char* rest = nullptr;
    // Equal means b is a prefix of a and nothing of a remains after it.
    return startsWithIgnoreCase(a, b, &rest) && *rest == '\0';
}

bool CstringUtil::equalsIgnoreCase(const char* a, uint32_t aLen, const char* b, uint32_t bLen)
{
    requireSpan(a, aLen);
    requireSpan(b, bLen);
    return aLen == bLen && startsWithIgnoreCase(a, aLen, b, bLen, nullptr);
}

// Compares as if the span ended in a zero byte. A span that ends first is smaller. A text that
// ends first compares a zero against the span's next folded byte, which is negative only for bytes
// 0x80 and above. Example: the span "ab\xE9" against "ab" returns -1, while "abc" against "ab"
// returns 1.
int CstringUtil::compareIgnoreCase(const char* data, uint32_t len, const char* text)
{
    requireSpan(data, len);
    requireText(text);
    for (uint32_t i = 0;; ++i) {
        if (i == len)
            return text[i] == '\0' ? 0 : -1;
        if (text[i] == '\0')
            return fold(data[i]) < 0 ? -1 : 1;
        if (!sameIgnoringCase(data[i], text[i]))
            return order(data[i], text[i]);
    }
}

// Orders by the first byte that differs after folding; when one span is a prefix of the other, the
// shorter one is smaller.
int CstringUtil::compareIgnoreCase(const char* a, uint32_t aLen, const char* b, uint32_t bLen)
{
    requireSpan(a, aLen);
    requireSpan(b, bLen);
    uint32_t common = aLen < bLen ? aLen : bLen;
    for (uint32_t i = 0; i < common; ++i) {
        if (!sameIgnoringCase(a[i], b[i]))
            return order(a[i], b[i]);
    }
    if (aLen == bLen)
        return 0;
    return aLen < bLen ? -1 : 1;
}

} // namespace orrin
