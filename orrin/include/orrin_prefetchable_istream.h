#ifndef ORRIN_PREFETCHABLE_ISTREAM_H
#define ORRIN_PREFETCHABLE_ISTREAM_H

#include "orrin_istream.h"
#include "orrin_string.h"

namespace orrin {

// Input stream with look-ahead: peek shows coming bytes without consuming
// them, and the line readers are built on it.
//
// Line readers: maxLength 0 means no bound; eolLength may be null and
// receives the length of the line end found (0 when the line ended with the
// data or with maxLength). A null or empty eol selects the CR/LF rule (LF,
// CR LF, CR CR, or a CR followed by another byte); otherwise the exact byte
// string eol ends a line. The cbytes forms consume nothing and their view
// is valid until the next operation on the stream; the String forms
// consume the line together with its end.
class PrefetchableIstream : public virtual Istream {
public:
    // At least length coming bytes unless the stream ends first, possibly
    // more (all the bytes at hand); nothing is consumed.
    virtual cbytes peek(uint32_t length) = 0;
    virtual cbytes peekLine(uint32_t* eolLength, const char* eol);
    virtual cbytes peekLineWithEol(uint32_t* eolLength, const char* eol);
    virtual cbytes peekLine(uint32_t maxLength, uint32_t* eolLength, const char* eol);
    virtual cbytes peekLineWithEol(uint32_t maxLength, uint32_t* eolLength, const char* eol);
    virtual String readLine(uint32_t* eolLength, const char* eol);
    virtual String readLineWithEol(uint32_t* eolLength, const char* eol);
    virtual String readLine(uint32_t maxLength, uint32_t* eolLength, const char* eol);
    virtual String readLineWithEol(uint32_t maxLength, uint32_t* eolLength, const char* eol);
};

typedef smart_ptr<PrefetchableIstream> PrefetchableIstreamPtr;

} // namespace orrin

#endif
