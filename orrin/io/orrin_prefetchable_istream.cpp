#include "orrin_prefetchable_istream.h"

#include <cstring>

namespace orrin {

namespace {

constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;

// Outcome of scanning a view for a line end.
enum class Scan { FOUND, NEED_MORE };

// CR/LF rule from index *pos on within [0, available). On FOUND, *end is the
// index after the line end and *eolLength its length; on NEED_MORE, *pos is
// where the next pass resumes (a trailing CR is judged again then).
Scan scanCrLf(const uint8_t* data, uint32_t available, uint32_t* pos, uint32_t* end, uint32_t* eolLength)
{
    // CR is rare next to LF: find the next LF, then any CR before it, both
    // with the library's fast byte search.
    const uint8_t* from = data + *pos;
    const uint8_t* limit = data + available;
    const auto* lf = static_cast<const uint8_t*>(std::memchr(from, LF, static_cast<size_t>(limit - from)));
    const uint8_t* stop = lf != nullptr ? lf : limit;
    const auto* cr = static_cast<const uint8_t*>(std::memchr(from, CR, static_cast<size_t>(stop - from)));
    if (cr == nullptr) {
        if (lf == nullptr) {
            *pos = available;
            return Scan::NEED_MORE;
        }
        *end = static_cast<uint32_t>(lf - data) + 1;
        *eolLength = 1;
        return Scan::FOUND;
    }
    const auto i = static_cast<uint32_t>(cr - data);
    if (i + 1 >= available) {
        *pos = i;
        return Scan::NEED_MORE;
    }
    if (data[i + 1] == LF || data[i + 1] == CR) {
        *end = i + 2;
        *eolLength = 2;
    } else {
        *end = i + 1;
        *eolLength = 1;
    }
    return Scan::FOUND;
}

// Plain substring search for eol from candidate start *pos on; a partial
// match running into the end of the view resumes at its first byte.
Scan scanString(const uint8_t* data, uint32_t available, const uint8_t* eol, uint32_t eolSize, uint32_t* pos,
                uint32_t* end, uint32_t* eolLength)
{
    for (uint32_t start = *pos; start < available; ++start) {
        uint32_t matched = 0;
        while (matched < eolSize && start + matched < available && data[start + matched] == eol[matched])
            ++matched;
        if (matched == eolSize) {
            *end = start + eolSize;
            *eolLength = eolSize;
            return Scan::FOUND;
        }
        if (start + matched == available) {
            *pos = start;
            return Scan::NEED_MORE;
        }
    }
    *pos = available;
    return Scan::NEED_MORE;
}

} // namespace

cbytes PrefetchableIstream::peekLine(uint32_t* eolLength, const char* eol)
{
    return peekLine(0, eolLength, eol);
}

cbytes PrefetchableIstream::peekLineWithEol(uint32_t* eolLength, const char* eol)
{
    return peekLineWithEol(0, eolLength, eol);
}

cbytes PrefetchableIstream::peekLine(uint32_t maxLength, uint32_t* eolLength, const char* eol)
{
    uint32_t local;
    if (eolLength == nullptr)
        eolLength = &local;
    cbytes line = peekLineWithEol(maxLength, eolLength, eol);
    return cbytes(line.data, line.length - *eolLength);
}

cbytes PrefetchableIstream::peekLineWithEol(uint32_t maxLength, uint32_t* eolLength, const char* eol)
{
    uint32_t local;
    if (eolLength == nullptr)
        eolLength = &local;
    if (eol != nullptr && *eol == 0)
        eol = nullptr;
    const auto* eolBytes = reinterpret_cast<const uint8_t*>(eol);
    const auto eolSize = eol == nullptr ? 0u : static_cast<uint32_t>(std::strlen(eol));

    uint32_t requested = 1;
    cbytes view = peek(requested);
    uint32_t pos = 0;
    for (;;) {
        uint32_t available = view.length;
        if (maxLength != 0 && available > maxLength)
            available = maxLength;
        uint32_t end = 0;
        Scan result = eol == nullptr ? scanCrLf(view.data, available, &pos, &end, eolLength)
                                     : scanString(view.data, available, eolBytes, eolSize, &pos, &end, eolLength);
        if (result == Scan::FOUND)
            return cbytes(view.data, end);
        bool bounded = maxLength != 0 ? available == maxLength : available == 0;
        if (bounded || view.length < requested) {
            *eolLength = 0;
            return cbytes(view.data, available);
        }
        requested = view.length + 1;
        view = peek(requested);
    }
}

String PrefetchableIstream::readLine(uint32_t* eolLength, const char* eol)
{
    return readLine(0, eolLength, eol);
}

String PrefetchableIstream::readLineWithEol(uint32_t* eolLength, const char* eol)
{
    return readLineWithEol(0, eolLength, eol);
}

String PrefetchableIstream::readLine(uint32_t maxLength, uint32_t* eolLength, const char* eol)
{
    uint32_t local;
    if (eolLength == nullptr)
        eolLength = &local;
    cbytes line = peekLineWithEol(maxLength, eolLength, eol);
    String text(reinterpret_cast<const char*>(line.data), line.length - *eolLength);
    skipFully(line.length);
    return text;
}

String PrefetchableIstream::readLineWithEol(uint32_t maxLength, uint32_t* eolLength, const char* eol)
{
    cbytes line = peekLineWithEol(maxLength, eolLength, eol);
    String text(reinterpret_cast<const char*>(line.data), line.length);
    skipFully(line.length);
    return text;
}

} // namespace orrin
