/*
 * Bytes methods check their arguments and then hand the storage work to the member m. They raise
 * ARGUMENT_REQUIRED for a null pointer that comes with a nonzero length, and INDEX_OUT_OF_RANGE
 * for a position past the end. compare, equals, truncout and fill read or write m.data and
 * m.length directly with the C memory functions. Methods that hand out writable memory call
 * m.unshare or m.prepare first.
 */
#include "orrin_bytes.h"

#include <cstring>

#include "orrin_string.h"
#include "orrin_system.h"

namespace orrin {

Bytes::Bytes(const uint8_t* p, uint32_t n)
{
    // A null pointer with length 0 is accepted and gives an empty value; only null with a nonzero
    // length raises.
    if (p == nullptr && n > 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    m.assignBytes(p, n);
}

Bytes::Bytes(const cbytes& v) : Bytes(v.data, v.length) {}

Bytes::Bytes(const String& o) noexcept : m(o.m) {}

Bytes& Bytes::operator=(const Bytes& o) noexcept
{
    m.assignShared(o.m);
    return *this;
}

Bytes& Bytes::operator=(Bytes&& o) noexcept
{
    m.assignMoved(o.m);
    return *this;
}

Bytes& Bytes::operator=(const String& o) noexcept
{
    m.assignShared(o.m);
    return *this;
}

void Bytes::assign(const uint8_t* p, uint32_t n)
{
    if (p == nullptr && n > 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    m.assignBytes(p, n);
}

void Bytes::assign(const Bytes& o) noexcept { m.assignShared(o.m); }

void Bytes::assign(const String& o) noexcept { m.assignShared(o.m); }

void Bytes::clear() noexcept { m.clear(); }

uint8_t* Bytes::wdata()
{
    m.unshare();
    return m.data;
}

bytes Bytes::getWritable()
{
    m.unshare();
    return bytes(m.data, m.length);
}

bytes Bytes::getWritable(uint32_t n)
{
    // The returned view spans n bytes, not m.length, so it can reach past the current contents.
    m.prepare(n, m.length);
    return bytes(m.data, n);
}

bytes Bytes::prepareAppend(uint32_t n) { return bytes(m.prepareAppend(n), n); }

void Bytes::fix(uint32_t n)
{
    // A count that m.fix rejects is reported as INDEX_OUT_OF_RANGE.
    if (!m.fix(n))
        ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, NO_MESSAGE);
}

void Bytes::reserve(uint32_t n) { m.prepare(n, m.length); }

void Bytes::resize(uint32_t n, uint8_t fill) { m.resize(n, fill); }

void Bytes::fill(uint8_t value)
{
    // An empty value returns before unshare, so nothing is written and nothing is unshared.
    if (m.length == 0)
        return;
    m.unshare();
    std::memset(m.data, value, m.length);
}

void Bytes::append(const uint8_t* p, uint32_t n)
{
    // The zero-length check comes before the null check, so append(nullptr, 0) is a quiet no-op;
    // prepend does the same.
    if (n == 0)
        return;
    if (p == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    m.appendBytes(p, n);
}

void Bytes::append(uint8_t value) { m.appendBytes(&value, 1); }

void Bytes::append(const Bytes& o)
{
    // Appending to an empty value takes o through assignShared, as assignment does, instead of
    // copying its bytes.
    if (m.length == 0)
        m.assignShared(o.m);
    else
        m.appendBytes(o.m.data, o.m.length);
}

void Bytes::prepend(const uint8_t* p, uint32_t n)
{
    if (n == 0)
        return;
    if (p == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    m.prependBytes(p, n);
}

void Bytes::replace(uint32_t pos, uint32_t n, uint32_t count, uint8_t value)
{
    // pos equal to m.length (the end) is allowed; only a larger pos raises, and n is left to
    // m.replace.
    if (pos > m.length)
        ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, NO_MESSAGE);
    m.replace(pos, n, count, value);
}

void Bytes::erase(uint32_t pos, uint32_t n)
{
    if (pos > m.length)
        ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, NO_MESSAGE);
    m.erase(pos, n);
}

uint32_t Bytes::truncout(uint8_t* dst, uint32_t pos, uint32_t n) const
{
    // A start at or past the end returns 0 before dst is checked, so a null dst is only rejected
    // when there is something to copy.
    if (pos >= m.length)
        return 0;
    if (dst == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // Copies what remains after pos, capped at n: with length 10, pos 7 and n 5, count is 3.
    uint32_t count = m.length - pos;
    if (count > n)
        count = n;
    std::memcpy(dst, m.data + pos, count);
    return count;
}

int Bytes::compare(const Bytes& o) const noexcept
{
    uint32_t n = m.length < o.m.length ? m.length : o.m.length;
    // memcmp is skipped when either side is empty, so an empty value's data pointer is never
    // passed to it.
    int c = n == 0 ? 0 : std::memcmp(m.data, o.m.data, n);
    if (c != 0)
        return c < 0 ? -1 : 1;
    // With the common prefix equal, the shorter value sorts first: "ab" against "abc" gives -1.
    if (m.length == o.m.length)
        return 0;
    return m.length < o.m.length ? -1 : 1;
}

bool Bytes::equals(const uint8_t* p, uint32_t n) const noexcept
{
    if (n != m.length)
        return false;
    // An empty range matches an empty value even when p is null; otherwise a null p gives false.
    return n == 0 || (p != nullptr && std::memcmp(m.data, p, n) == 0);
}

} // namespace orrin
