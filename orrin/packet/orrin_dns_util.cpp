/*
 * Reads, writes, matches and classifies DNS names inside wire messages. One bounds-checked walker,
 * walkName, follows labels and backward compression pointers and reports to a visitor. Skipping a
 * name, reading it as text, matching it against dotted text and searching for compression targets
 * are all visitors over that walker. Writing a name measures the text first, then at each label
 * asks findCompressionTarget whether the rest of the name already appears in the written part of
 * the message, and writes a pointer there or the label otherwise. The search rereads the message
 * from its header counts, so it finds nothing until a valid header is in place.
 */
#include "orrin_dns_util.h"

#include "orrin_dns_header.h"
#include "orrin_endian_util.h"
#include "orrin_system.h"

namespace orrin {

namespace {

bool isPointer(uint8_t b) noexcept
{
    // The top two bits set mark a two-byte pointer rather than a label length.
    return (b & 0xC0) == 0xC0;
}

uint8_t foldAscii(uint8_t b) noexcept
{
    // Folds only ASCII A to Z, so name matching ignores ASCII case and compares every other byte
    // exactly.
    return b >= 'A' && b <= 'Z' ? static_cast<uint8_t>(b + ('a' - 'A')) : b;
}

// Walks the wire name at offset by the reading rules and reports to the
// visitor every position where a label or pointer begins (step), every
// label (label) and the end (finish, told whether the zero byte came right
// after a label). Any visitor call returning false ends the walk with 0.
// Every index is checked against length before the byte is touched.
template <class Visitor>
uint32_t walkName(const uint8_t* message, uint32_t length, uint32_t offset, Visitor& visitor)
{
    // Names never start inside the fixed header, so offsets below HEADER_SIZE are rejected.
    if (message == nullptr || offset < DnsUtil::HEADER_SIZE || offset >= length)
        return 0;
    uint32_t pos = offset;
    uint32_t start = offset;
    uint32_t result = 0;
    // Starts at 1 to count the terminating zero byte.
    uint32_t octets = 1;
    uint32_t hops = 0;
    bool afterLabel = false;
    for (;;) {
        const uint8_t b = message[pos];
        if (b == 0) {
            if (!visitor.finish(afterLabel))
                return 0;
            // After a pointer, the name ends two bytes past the first pointer, not at the zero
            // byte found through it.
            return result != 0 ? result : pos + 1;
        }
        // Both a pointer and a label need at least two bytes here: a pointer has two bytes, and a
        // label has a length byte plus something after it.
        if (length - pos < 2)
            return 0;
        if (!visitor.step(pos))
            return 0;
        if (isPointer(b)) {
            const uint32_t target = (static_cast<uint32_t>(b & 0x3F) << 8) | message[pos + 1];
            // A target must lie before the start of the segment now being read. Every jump
            // therefore goes strictly backwards, which, together with the hop limit, ends any loop
            // of pointers.
            if (target >= start || target < DnsUtil::HEADER_SIZE || ++hops > DnsUtil::MAX_POINTER_HOPS)
                return 0;
            if (result == 0)
                result = pos + 2;
            start = target;
            pos = target;
            afterLabel = false;
            continue;
        }
        // The label must lie inside the message with its terminator after it.
        if (b >= length - pos - 1)
            return 0;
        octets += 1u + b;
        if (octets > DnsUtil::MAX_NAME_OCTETS)
            return 0;
        if (!visitor.label(message + pos + 1, b))
            return 0;
        pos += 1u + b;
        afterLabel = true;
    }
}

// Accepts everything, so walking with it only checks the name and finds its end.
struct SkipVisitor {
    bool step(uint32_t) noexcept { return true; }
    bool label(const uint8_t*, uint8_t) noexcept { return true; }
    bool finish(bool) noexcept { return true; }
};

struct TextVisitor {
    String& out;

    bool step(uint32_t) noexcept { return true; }
    bool label(const uint8_t* p, uint8_t n)
    {
        out.append(reinterpret_cast<const char*>(p), n);
        out.append('.');
        return true;
    }
    bool finish(bool afterLabel)
    {
        if (afterLabel)
            out.chop(1);
        return true;
    }
};

// Splits dotted text into labels; a final "." ends the text without
// yielding an empty label.
class LabelSplitter {
public:
    // Walks text by index only and does not check for a null pointer; callers ensure data exists
    // when length is above 0.
    LabelSplitter(const char* text, uint32_t length) noexcept : text(text), length(length), pos(0) {}

    bool isEnd() const noexcept { return pos >= length; }
    // The next label; the position moves past it and its ".".
    cstring next() noexcept
    {
        uint32_t end = pos;
        while (end < length && text[end] != '.')
            ++end;
        const cstring label(text + pos, end - pos);
        // Steps over the dot, so "a." yields "a" and then reports the end instead of yielding an
        // empty label.
        pos = end < length ? end + 1 : end;
        return label;
    }
    uint32_t position() const noexcept { return pos; }

private:
    const char* text;
    uint32_t length;
    uint32_t pos;
};

// Matches the labels read from the wire against the labels of a text.
struct MatchVisitor {
    // Consumes the text's labels one by one as the wire labels arrive.
    LabelSplitter labels;

    bool step(uint32_t) noexcept { return true; }
    // The wire name fails to match if it has more labels than the text or if any label differs in
    // length or in bytes, ignoring ASCII case.
    bool label(const uint8_t* p, uint8_t n) noexcept
    {
        if (labels.isEnd())
            return false;
        const cstring want = labels.next();
        if (want.length != n)
            return false;
        for (uint32_t i = 0; i < n; ++i) {
            if (foldAscii(p[i]) != foldAscii(static_cast<uint8_t>(want.data[i])))
                return false;
        }
        return true;
    }
    // A match also needs the text to be used up, so a wire name that is only a prefix of the text
    // fails.
    bool finish(bool) noexcept { return labels.isEnd(); }
};

// Looks, along one searched name, for a position from which the text reads.
struct SearchVisitor {
    // The search only looks at bytes before written, which is the part of the message already
    // filled in.
    const uint8_t* message;
    uint32_t written;
    const char* text;
    uint32_t textLength;
    uint32_t found;

    // Tries a full match starting at every label or pointer position of the searched name.
    // Returning false on a hit stops the outer walk, which then returns 0 with found set. This is
    // why callers test both values.
    bool step(uint32_t pos) noexcept
    {
        // A pointer has only 14 bits for its target, so later positions cannot be pointed to.
        if (pos > DnsUtil::MAX_COMPRESSION_TARGET)
            return true;
        MatchVisitor match{LabelSplitter(text, textLength)};
        if (walkName(message, written, pos, match) == 0)
            return true;
        found = pos;
        return false;
    }
    bool label(const uint8_t*, uint8_t) noexcept { return true; }
    bool finish(bool) noexcept { return true; }
};

// The wire size of a name given as text, or 0 when the text cannot be
// written: an empty label (other than a final "."), a label over 63 bytes
// or more than 255 octets. "." and the empty text are the root.
uint32_t measureName(const cstring& name) noexcept
{
    // "." is the root and needs only its zero byte. The empty text also gives 1, because the loop
    // never runs.
    if (name.length == 1 && name.data[0] == '.')
        return 1;
    if (name.length > 0 && name.data == nullptr)
        return 0;
    uint32_t octets = 1;
    LabelSplitter labels(name.data, name.length);
    while (!labels.isEnd()) {
        const cstring label = labels.next();
        if (label.length == 0 || label.length > DnsUtil::MAX_LABEL_LENGTH)
            return 0;
        octets += 1 + label.length;
        if (octets > DnsUtil::MAX_NAME_OCTETS)
            return 0;
    }
    return octets;
}

[[noreturn]] void raiseInvalidName(const cstring& name)
{
    // A null name is shown as empty, so the message never reads through a null pointer.
    const int shown = name.data != nullptr ? static_cast<int>(name.length) : 0;
    ORRIN_RAISEF(ErrorCode::MALFORMED_DATA, "Invalid FQDN: '%.*s'", shown, name.data != nullptr ? name.data : "");
}

} // namespace

// Returns the offset after the name, or 0 on failure. out is appended to, not replaced.
uint32_t DnsUtil::readName(String& out, const uint8_t* message, uint32_t length, uint32_t offset)
{
    TextVisitor visitor{out};
    return walkName(message, length, offset, visitor);
}

uint32_t DnsUtil::skipName(const uint8_t* message, uint32_t length, uint32_t offset) noexcept
{
    SkipVisitor visitor;
    return walkName(message, length, offset, visitor);
}

// Writes name at offset into a buffer of length bytes and returns the offset after it, or 0 on
// failure. The whole text is validated by measureName before any byte is written.
uint32_t DnsUtil::writeName(uint8_t* message, uint32_t length, uint32_t offset, const cstring& name) noexcept
{
    if (message == nullptr || length < HEADER_SIZE || offset < HEADER_SIZE || offset >= length)
        return 0;
    if (measureName(name) == 0)
        return 0;
    const bool root = name.length == 1 && name.data[0] == '.';
    uint32_t pos = offset;
    // For the root, the splitter is given length 0, so only the final zero byte is written.
    LabelSplitter labels(name.data, root ? 0 : name.length);
    while (!labels.isEnd()) {
        const uint32_t rest = labels.position();
        const uint32_t target = findCompressionTarget(message, offset, name.data + rest, name.length - rest);
        if (target != 0) {
            if (length - pos < 2)
                return 0;
            // 0xC000 sets the two pointer bits. target fits in the remaining 14 bits because the
            // search skips larger positions.
            EndianUtil::putBe16(message + pos, static_cast<uint16_t>(0xC000 | target));
            return pos + 2;
        }
        const cstring label = labels.next();
        if (length - pos < 1 + label.length)
            return 0;
        message[pos] = static_cast<uint8_t>(label.length);
        for (uint32_t i = 0; i < label.length; ++i)
            message[pos + 1 + i] = static_cast<uint8_t>(label.data[i]);
        pos += 1 + label.length;
    }
    if (length - pos < 1)
        return 0;
    message[pos] = 0;
    return pos + 1;
}

// Appends name to message after checking it. The header must already be in the message. The buffer
// is prepared with room for the longest possible encoding, then trimmed by fix to what writeName
// used.
void DnsUtil::writeName(Bytes& message, const cstring& name)
{
    const uint32_t old = message.length();
    if (measureName(name) == 0 || old < HEADER_SIZE)
        raiseInvalidName(name);
    const uint32_t room = estimateNameSize(name.length);
    bytes span = message.prepareAppend(room);
    // Offsets are made absolute from the start of the message, so pointers written here refer to
    // the right bytes.
    uint8_t* base = span.data - old;
    const uint32_t end = writeName(base, old + room, old, name);
    if (end == 0)
        raiseInvalidName(name);
    message.fix(end - old);
}

// Returns the earliest position where text can be read as a wire name, or 0 when none is found.
// The scan takes the question and record counts from the header, goes through each question name,
// then each record's owner name, and then treats the start of each record's data as a name.
uint32_t DnsUtil::findCompressionTarget(const uint8_t* message, uint32_t written, const char* text,
                                        uint32_t textLength) noexcept
{
    if (text == nullptr || textLength == 0 || (textLength == 1 && text[0] == '.'))
        return 0;
    DnsHeader header;
    if (header.parse(message, written) == 0)
        return 0;
    SearchVisitor search{message, written, text, textLength, 0};
    uint32_t pos = HEADER_SIZE;
    for (uint32_t i = 0; i < header.getQdcount(); ++i) {
        const uint32_t next = skipName(message, written, pos);
        if (next == 0)
            return 0;
        if (walkName(message, written, pos, search) == 0 && search.found != 0)
            return search.found;
        // The 4 skipped bytes are the question's type and class.
        pos = next + 4;
    }
    const uint32_t records =
        static_cast<uint32_t>(header.getAncount()) + header.getNscount() + header.getArcount();
    for (uint32_t i = 0; i < records; ++i) {
        const uint32_t next = skipName(message, written, pos);
        if (next == 0)
            return 0;
        if (walkName(message, written, pos, search) == 0 && search.found != 0)
            return search.found;
        // data is where a record's data starts, after its 10 fixed bytes. If it lies at or past
        // written, the scan ends with no target.
        const uint32_t data = next + 10;
        if (data >= written)
            return 0;
        if (walkName(message, written, data, search) == 0 && search.found != 0)
            return search.found;
        // The rdlength at next + 8 moves pos to the next record. A record still being written has
        // rdlength 0 there, so its data is not skipped wrongly.
        pos = data + EndianUtil::getBe16(message + next + 8);
    }
    return 0;
}

// Returns 0 for text that cannot be a name: empty text, a leading dot, whitespace or two dots in a
// row. Otherwise it returns NAME_VALID plus flags. "example.com." gives the final-dot and
// multi-label flags, while "localhost." gives only the final-dot flag, because one dot that is
// final does not count.
uint32_t DnsUtil::classifyName(const cstring& name) noexcept
{
    if (name.length == 0 || name.data == nullptr || name.data[0] == '.')
        return 0;
    uint32_t dots = 0;
    for (uint32_t i = 0; i < name.length; ++i) {
        const char c = name.data[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r')
            return 0;
        if (c == '.') {
            // i - 1 is safe because the first character is known not to be a dot, so i is above 0
            // here.
            if (name.data[i - 1] == '.')
                return 0;
            ++dots;
        }
    }
    const bool finalDot = name.data[name.length - 1] == '.';
    uint32_t result = NAME_VALID;
    if (finalDot)
        result |= NAME_FINAL_DOT;
    if (dots > (finalDot ? 1u : 0u))
        result |= NAME_MULTI_LABEL;
    return result;
}

} // namespace orrin
