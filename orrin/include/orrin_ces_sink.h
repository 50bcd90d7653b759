#ifndef ORRIN_CES_SINK_H
#define ORRIN_CES_SINK_H

#include <cstdint>

#include "orrin_string.h"
#include "orrin_wstring.h"
#include "orrin_xstring.h"

namespace orrin {

// Appends the output of one conversion straight into the spare room of a
// String, Wstring or Xstring, reserving a chunk at a time and committing
// what was written; count() commits and tells how much this sink appended.
// Nothing is committed when a conversion raises before count().
template <class Text, class Unit>
class CesSink {
public:
    explicit CesSink(Text& out) : text(out), startLength(out.length()) {}
    CesSink(const CesSink&) = delete;
    CesSink& operator=(const CesSink&) = delete;

    // Room for n more elements at the current position.
    Unit* room(uint32_t n)
    {
        if (static_cast<uint32_t>(limit - cursor) < n)
            grow(n);
        return cursor;
    }
    // n elements were written at room().
    void advance(uint32_t n) { cursor += n; }
    void put(Unit value)
    {
        *room(1) = value;
        ++cursor;
    }

    // Commits and returns the number of elements appended.
    uint32_t count()
    {
        commit();
        return text.length() - startLength;
    }

private:
    static constexpr uint32_t CHUNK = 1024;

    void commit()
    {
        if (base != nullptr)
            text.fix(static_cast<uint32_t>(cursor - base));
        base = cursor = limit = nullptr;
    }

    void grow(uint32_t n)
    {
        commit();
        const uint32_t size = n > CHUNK ? n : CHUNK;
        auto span = text.prepareAppend(size);
        base = cursor = reinterpret_cast<Unit*>(span.data);
        limit = base + size;
    }

    Text& text;
    uint32_t startLength;
    Unit* base = nullptr;
    Unit* cursor = nullptr;
    Unit* limit = nullptr;
};

typedef CesSink<String, uint8_t> CesByteSink;
typedef CesSink<Wstring, wchar_t> CesWideSink;
typedef CesSink<Xstring, xchar_t> CesCodeSink;

} // namespace orrin

#endif
