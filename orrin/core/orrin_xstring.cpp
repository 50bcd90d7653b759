/*
 * Holds a string of xchar_t units in the member m and routes assignment, reservation, growth and
 * appends through it; copy and move assignment also carry `set` across. A null pointer with a
 * nonzero count raises ARGUMENT_REQUIRED. Appending zero units returns before the pointer is
 * checked, so a null pointer with n = 0 is accepted. encode hands the whole string to the system
 * iconv registry.
 */
#include "orrin_xstring.h"

#include "orrin_iconv.h"
#include "orrin_system.h"

namespace orrin {

Xstring& Xstring::operator=(const Xstring& o) noexcept
{
    m.assignShared(o.m);
    set = o.set;
    return *this;
}

Xstring& Xstring::operator=(Xstring&& o) noexcept
{
    m.assignMoved(o.m);
    set = o.set;
    return *this;
}

void Xstring::assign(const xchar_t* p, uint32_t n)
{
    if (p == nullptr && n > 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    m.assignUnits(p, n);
}

void Xstring::clear() noexcept { m.clear(); }

void Xstring::reserve(uint32_t n) { m.prepare(n, m.length); }

xchars Xstring::prepareAppend(uint32_t n) { return xchars(m.prepareAppend(n), n); }

// Raises INDEX_OUT_OF_RANGE whenever m.fix rejects n.
void Xstring::fix(uint32_t n)
{
    if (!m.fix(n))
        ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, NO_MESSAGE);
}

void Xstring::append(const xchar_t* p, uint32_t n)
{
    if (n == 0)
        return;
    if (p == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    m.appendUnits(p, n);
}

void Xstring::append(xchar_t code) { m.appendUnits(&code, 1); }

String Xstring::encode(CharCoding::CES ces) const
{
    // operator-> reports an empty registry as a null pointer.
    return System::getIconv()->encodeX(ces, *this);
}

uint32_t Xstring::strlen(const xchar_t* s)
{
    if (s == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    const xchar_t* p = s;
    while (*p != 0)
        ++p;
    // For "ab" the loop advances p two units and the result is 2.
    return static_cast<uint32_t>(p - s);
}

} // namespace orrin
