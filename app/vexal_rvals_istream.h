#ifndef VEXAL_RVALS_ISTREAM_H
#define VEXAL_RVALS_ISTREAM_H

#include "orrin_byte_buffer.h"
#include "orrin_char_bmp.h"
#include "orrin_istream.h"
#include "orrin_string_params.h"

#include <cstdint>

namespace vexal {

// Variable substitution as a stream: reads a source text and delivers it
// with every reference replaced by its value.
//
// A reference is '${name}' (1 to 64 bytes of anything but '}', the '}'
// within 67 bytes of the '$') or '$name' (the longest run of letters,
// digits, '_', '-' and '.', cut after 66). Its value is the variable of
// exactly that name; failing that, a random-data expression of the brace
// form, '${rand.KIND(N)}' with KIND one of lower_alnum, upper_alnum,
// lower_alpha, upper_alpha, alnum, hex, digit (N characters of that
// alphabet) or bin (N raw bytes), N an unsigned 32-bit number; failing that
// the reference stays in the text as written. A '$' that starts no
// reference is ordinary text. Values are delivered as they are, never
// scanned again, and are streams themselves: a random value of any length
// is drawn while it is read, never held whole.
//
// The output does not depend on how the source splits its text into reads:
// the stream keeps at least one whole reference's worth of text buffered
// before it decides on a '$'. Used by one thread at a time.
class RvalsIstream : public orrin::Istream {
public:
    // The longest reference: '$', '{', 64 name bytes and '}'.
    static constexpr uint32_t REFERENCE_LIMIT = 67;
    static constexpr uint32_t BRACE_NAME_LIMIT = 64;
    static constexpr uint32_t PLAIN_NAME_LIMIT = 66;

    // An empty source raises orrin::ErrorCode::ARGUMENT_REQUIRED. The variables are shared, not copied.
    RvalsIstream(orrin::IstreamPtr source, const orrin::StringParams& variables);
    ~RvalsIstream() override;

    // True when no buffered text, no source and no unfinished value remain.
    bool isEnd() const override;
    // Either expanded text or bytes of one value, never both in one call; 0
    // only at the end. Length 0 returns 0; null data otherwise raises
    // orrin::ErrorCode::ARGUMENT_REQUIRED. Errors of the source, of a value or of the randomizer pass
    // through; what was delivered stays delivered.
    uint32_t read(uint8_t* data, uint32_t length) override;
    using orrin::Istream::read;
    // Passes over at most min(length, 4096) bytes of the expanded output.
    uint32_t skip(uint32_t length) override;

    // The whole text with its references replaced from the variables.
    static orrin::String expand(const orrin::String& text, const orrin::StringParams& variables);

private:
    enum DECISION { NEED_MORE, ORDINARY, REFERENCE };

    // Looks at the '$' at the head of the buffer; for REFERENCE stores the
    // name span and the offset just past the reference.
    DECISION decide(uint32_t* nameStart, uint32_t* nameLength, uint32_t* end) const;
    // The value of a name, or an empty pointer when it has none.
    orrin::IstreamPtr evaluate(const char* name, uint32_t length) const;
    // Copies buffered text up to `end` (at most length bytes) and drops it.
    uint32_t deliver(uint8_t* data, uint32_t length, uint32_t end);
    // Moves the unread text to the front of the buffer and reads source
    // text into the rest; drops the source once it has ended.
    void refill();

    orrin::IstreamPtr source;
    orrin::StringParams variables;
    orrin::CharBmp nameChars;
    // Offset of the '$' at or after `scanned`; -1 while not located.
    int32_t dollar;
    // Offset just past a reference without value whose text is being
    // delivered as it is; -1 when none.
    int32_t referenceEnd;
    // Text before this offset holds no '$' still to be examined.
    uint32_t scanned;
    // Unread text is [head, buffer length).
    uint32_t head;
    orrin::ByteBuffer buffer;
    orrin::IstreamPtr value;
};

} // namespace vexal

#endif
