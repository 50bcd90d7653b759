/*
 * Expands references while text streams through. Source text is read into a buffer, plain text is
 * copied out up to the next '$', and decide classifies each '$' as ordinary, a reference, or
 * undecidable until more text arrives. A reference with a value swaps in that value's stream,
 * which read drains before it returns to the buffer; a reference without one is copied out as
 * written, tracked by referenceEnd. The buffer offsets dollar, scanned and head move together
 * whenever refill shifts the unread text to the front.
 */
#include "vexal_rvals_istream.h"

#include "orrin_cscanf.h"
#include "orrin_large_fixed_buffer_pool.h"
#include "orrin_limited_istream.h"
#include "orrin_pointer_istream.h"
#include "orrin_random_istream.h"
#include "orrin_string_istream.h"
#include "orrin_stringify_randomizer.h"
#include "orrin_system.h"

#include <cstring>

namespace vexal {

namespace {

// Twice the larger of a pool buffer and a reference, so that a refill always
// has room for a good amount of text behind a reference kept at the head.
constexpr uint32_t BUFFER_SIZE = 2 * (orrin::LargeFixedBuffer::SIZE > RvalsIstream::REFERENCE_LIMIT
                                          ? orrin::LargeFixedBuffer::SIZE
                                          : RvalsIstream::REFERENCE_LIMIT);

// Pairs a scan pattern with the alphabet handed to the stringify randomizer; mask 0 skips that
// wrapper, so the randomizer's raw bytes come through.
struct RandomKind {
    const char* pattern;
    uint32_t mask; // CharAttr classes of the alphabet; 0 for raw bytes
};

// Tried in this order; the first pattern that matches the whole name wins.
const RandomKind RANDOM_KINDS[] = {
    {"rand.lower_alnum(%u)", 6}, {"rand.upper_alnum(%u)", 5}, {"rand.lower_alpha(%u)", 2},
    {"rand.upper_alpha(%u)", 1}, {"rand.alnum(%u)", 7},       {"rand.hex(%u)", 8},
    {"rand.digit(%u)", 4},       {"rand.bin(%u)", 0},
};

// The count of a random-data expression that fills the whole name. The
// scanner rejects counts above 32 bits, so a size never wraps around.
bool matchRandom(const orrin::cstring& name, const char* pattern, uint32_t* count)
{
    // A match must end exactly at the name's end: "rand.hex(8)x" stops before the 'x' and is
    // refused, so trailing text keeps a name from counting as random data.
    const char* stop = orrin::Cscanf::sscanf(name, pattern, count);
    return stop != nullptr && stop == name.data + name.length;
}

} // namespace

RvalsIstream::RvalsIstream(orrin::IstreamPtr source, const orrin::StringParams& variables)
    : source(source), variables(variables), nameChars(orrin::CharBmp::ALNUMS), dollar(-1), referenceEnd(-1),
      scanned(0), head(0), buffer(BUFFER_SIZE)
{
    if (this->source.isNull())
        ORRIN_RAISE(orrin::ErrorCode::ARGUMENT_REQUIRED, orrin::NO_MESSAGE);
    // nameChars starts as letters and digits; these three complete the plain-name alphabet.
    nameChars.set("_-.");
}

RvalsIstream::~RvalsIstream() {}

orrin::String RvalsIstream::expand(const orrin::String& text, const orrin::StringParams& variables)
{
    // Serving the text through a stream lets expand reuse the same read loop as any other source.
    orrin::IstreamPtr plain(orrin::smart_ptr<orrin::PointerIstream>::create(static_cast<orrin::cbytes>(text)));
    RvalsIstream expanded(plain, variables);
    orrin::Bytes all = expanded.readAll();
    return orrin::String(reinterpret_cast<const char*>(all.data()), all.length());
}

bool RvalsIstream::isEnd() const
{
    // refill drops the source only after a short read, so a source that is still open keeps the
    // stream from ending even when the buffer is drained.
    return head == buffer.getLength() && source.isNull() && (value.isNull() || value->isEnd());
}

uint32_t RvalsIstream::read(uint8_t* data, uint32_t length)
{
    if (length == 0)
        return 0;
    if (data == nullptr)
        ORRIN_RAISE(orrin::ErrorCode::ARGUMENT_REQUIRED, orrin::NO_MESSAGE);
    // Each pass either returns bytes or advances state: it drops a finished value, locates a '$',
    // consumes a reference or refills.
    for (;;) {
        if (!value.isNull()) {
            uint32_t got = value->isEnd() ? 0 : value->read(data, length);
            if (got != 0)
                return got;
            value = orrin::IstreamPtr();
        }
        // The text of a reference without a value goes out as plain bytes; deciding again on its
        // '$' would find the same reference forever.
        if (referenceEnd >= 0)
            return deliver(data, length, static_cast<uint32_t>(referenceEnd));
        uint32_t filled = buffer.getLength();
        if (head < filled) {
            if (dollar < 0) {
                // The search starts at scanned rather than head, so text already known to hold no
                // '$' is not searched twice.
                const void* found = memchr(buffer.getData() + scanned, '$', filled - scanned);
                if (found != nullptr)
                    dollar = static_cast<int32_t>(static_cast<const uint8_t*>(found) - buffer.getData());
                else
                    scanned = filled;
            }
            uint32_t plainEnd = dollar >= 0 ? static_cast<uint32_t>(dollar) : filled;
            if (plainEnd > head)
                return deliver(data, length, plainEnd);
            uint32_t nameStart = 0, nameLength = 0, end = 0;
            switch (decide(&nameStart, &nameLength, &end)) {
            case ORDINARY:
                dollar = -1;
                // An ordinary '$' goes out alone, and scanning resumes just past it.
                scanned = head + 1;
                return deliver(data, length, head + 1);
            case REFERENCE: {
                dollar = -1;
                scanned = end;
                // The name is taken from the buffer before head moves past the reference, whose
                // text the value replaces.
                value = evaluate(reinterpret_cast<const char*>(buffer.getData()) + nameStart, nameLength);
                if (value.isNull()) {
                    referenceEnd = static_cast<int32_t>(end);
                    return deliver(data, length, end);
                }
                head = end;
                continue;
            }
            // refill keeps the '$' at the front of the buffer, so the next pass decides again with
            // more text behind it.
            case NEED_MORE:
                break;
            }
        } else if (source.isNull()) {
            return 0;
        }
        refill();
    }
}

uint32_t RvalsIstream::skip(uint32_t length)
{
    if (length == 0)
        return 0;
    orrin::LargeFixedBufferPool::ScopedBuffer scratch;
    return read(scratch.data, length < scratch.size ? length : scratch.size);
}

RvalsIstream::DECISION RvalsIstream::decide(uint32_t* nameStart, uint32_t* nameLength, uint32_t* end) const
{
    const uint8_t* text = buffer.getData() + head;
    uint32_t available = buffer.getLength() - head;
    // More text can only help while the reference might not be complete.
    bool canGrow = !source.isNull() && available < REFERENCE_LIMIT;
    // A lone '$' at the very end of the input, with the source gone, is ordinary text.
    if (available < 2)
        return canGrow ? NEED_MORE : ORDINARY;
    if (text[1] == '{') {
        // The '}' is searched for only within REFERENCE_LIMIT bytes: "${" followed by 70 bytes
        // without a '}' becomes ordinary once 67 bytes are buffered.
        uint32_t reach = available < REFERENCE_LIMIT ? available : REFERENCE_LIMIT;
        const void* close = memchr(text + 2, '}', reach - 2);
        if (close == nullptr)
            return canGrow ? NEED_MORE : ORDINARY;
        uint32_t closeAt = static_cast<uint32_t>(static_cast<const uint8_t*>(close) - text);
        // "${}" names nothing and stays as text.
        if (closeAt == 2)
            return ORDINARY;
        *nameStart = head + 2;
        *nameLength = closeAt - 2;
        *end = head + closeAt + 1;
        return REFERENCE;
    }
    if (!nameChars.check(text[1]))
        return ORDINARY;
    uint32_t stop = 1;
    // stop counts the '$' plus name bytes and halts at 67, which caps the name at 66 bytes.
    while (stop < available && stop <= PLAIN_NAME_LIMIT && nameChars.check(text[stop]))
        ++stop;
    // "$abc" at the end of the buffered text waits while the source can still add "d".
    if (stop == available && stop <= PLAIN_NAME_LIMIT && canGrow)
        return NEED_MORE;
    *nameStart = head + 1;
    *nameLength = stop - 1;
    *end = head + stop;
    return REFERENCE;
}

orrin::IstreamPtr RvalsIstream::evaluate(const char* name, uint32_t length) const
{
    // Variables come first, so a variable named "rand.hex(4)" shadows the random expression.
    const orrin::String* found = variables.get(orrin::String(name, length));
    if (found != nullptr)
        return orrin::IstreamPtr(orrin::smart_ptr<orrin::StringIstream>::create(*found));
    orrin::cstring text(name, length);
    for (const RandomKind& kind : RANDOM_KINDS) {
        uint32_t count = 0;
        if (!matchRandom(text, kind.pattern, &count))
            continue;
        orrin::RandomizerPtr randomizer = orrin::System::getRandomizer();
        if (kind.mask != 0)
            randomizer = orrin::smart_ptr<orrin::StringifyRandomizer>::create(randomizer, kind.mask);
        orrin::IstreamPtr endless(orrin::smart_ptr<orrin::RandomIstream>::create(randomizer));
        // The randomizer stream never ends by itself; the limit cuts it at exactly count bytes.
        return orrin::IstreamPtr(orrin::smart_ptr<orrin::LimitedIstream>::create(endless, count));
    }
    return orrin::IstreamPtr();
}

uint32_t RvalsIstream::deliver(uint8_t* data, uint32_t length, uint32_t end)
{
    uint32_t count = end - head;
    if (count > length)
        count = length;
    memcpy(data, buffer.getData() + head, count);
    head += count;
    // Verbatim delivery ends once head has passed the reference.
    if (referenceEnd >= 0 && head >= static_cast<uint32_t>(referenceEnd))
        referenceEnd = -1;
    // This keeps scanned at or after head, so the next search never looks at text that has already
    // been delivered.
    if (scanned < head)
        scanned = head;
    return count;
}

void RvalsIstream::refill()
{
    uint32_t filled = buffer.getLength();
    if (head > 0) {
        uint32_t kept = filled - head;
        // dollar and scanned are buffer offsets, so they shift by head with the text.
        memmove(buffer.getData(), buffer.getData() + head, kept);
        if (dollar >= 0)
            dollar -= static_cast<int32_t>(head);
        scanned -= head;
        head = 0;
        filled = kept;
        buffer.setLength(kept);
    }
    uint32_t room = buffer.getCapacity() - filled;
    uint32_t got = source->readAll(buffer.getData() + filled, room);
    buffer.setLength(filled + got);
    // A short readAll is taken as the source's end; dropping the source lets decide stop waiting
    // for more text.
    if (got < room)
        source = orrin::IstreamPtr();
}

} // namespace vexal
