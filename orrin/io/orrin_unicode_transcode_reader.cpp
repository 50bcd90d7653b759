#include "orrin_unicode_transcode_reader.h"

#include <cstring>

#include "orrin_system.h"
#include "orrin_unicode_util.h"

namespace orrin {

namespace {

constexpr uint32_t REPLACEMENT = 0xFFFD;

bool isSurrogate(uint32_t value) { return (value & 0xFFFFF800) == 0xD800; }
bool isLowSurrogate(uint32_t value) { return (value & 0xFFFFFC00) == 0xDC00; }

// What a decoded value may be handed out as: no surrogate, nothing beyond
// the Unicode range.
uint32_t checkedCodePoint(uint32_t value)
{
    return (isSurrogate(value) || value > 0x10FFFF) ? REPLACEMENT : value;
}

bool startsWith(const uint8_t* data, uint32_t length, const uint8_t* mark, uint32_t markLength)
{
    return length >= markLength && std::memcmp(data, mark, markLength) == 0;
}

} // namespace

UnicodeTranscodeReader::UnicodeTranscodeReader(IstreamPtr stream)
    : UnicodeTranscodeReader(std::move(stream), CharCoding::CES::UTF_8N)
{
}

UnicodeTranscodeReader::UnicodeTranscodeReader(IstreamPtr in, CharCoding::CES defaultCes)
    : stream(std::move(in)), raw(nullptr), buffered(nullptr), scheme(CharCoding::CES::UTF_8N), lookAhead(0),
      hasLookAhead(false), carryCount(0), windowPos(nullptr), windowEnd(nullptr), windowTaken(0)
{
    if (stream.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    switch (defaultCes) {
    case CharCoding::CES::UTF_8:
    case CharCoding::CES::UTF_8N:
    case CharCoding::CES::UTF_16BE:
    case CharCoding::CES::UTF_16LE:
    case CharCoding::CES::UTF_32BE:
    case CharCoding::CES::UTF_32LE:
        break;
    default:
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Invalid encoding scheme. CES = %u", static_cast<uint32_t>(defaultCes));
    }
    raw = stream.get();
    buffered = dynamic_cast<PrefetchableIstream*>(raw);
    detectScheme(defaultCes);
    advance();
}

UnicodeTranscodeReader::~UnicodeTranscodeReader()
{
    try {
        settle();
    } catch (...) {
        // A destructor only cleans up.
    }
}

void UnicodeTranscodeReader::detectScheme(CharCoding::CES defaultCes)
{
    uint32_t n = fill(4);
    // The four-byte marks first: FF FE 00 00 is UTF-32LE, not UTF-16LE
    // followed by U+0000.
    if (n == 4 && startsWith(carry, n, CharCoding::BOM_UTF32BE, 4)) {
        scheme = CharCoding::CES::UTF_32BE;
        consume(4);
    } else if (n == 4 && startsWith(carry, n, CharCoding::BOM_UTF32LE, 4)) {
        scheme = CharCoding::CES::UTF_32LE;
        consume(4);
    } else if (startsWith(carry, n, CharCoding::BOM_UTF16BE, 2)) {
        scheme = CharCoding::CES::UTF_16BE;
        consume(2);
    } else if (startsWith(carry, n, CharCoding::BOM_UTF16LE, 2)) {
        scheme = CharCoding::CES::UTF_16LE;
        consume(2);
    } else if (startsWith(carry, n, CharCoding::BOM_UTF8, 3)) {
        scheme = CharCoding::CES::UTF_8;
        consume(3);
    } else {
        // Without a mark the data is in the requested scheme; UTF_8 only
        // says that a mark is welcome, so the data is UTF-8 without one.
        scheme = defaultCes == CharCoding::CES::UTF_8 ? CharCoding::CES::UTF_8N : defaultCes;
    }
}

void UnicodeTranscodeReader::settle()
{
    windowPos = nullptr;
    windowEnd = nullptr;
    if (windowTaken == 0)
        return;
    const uint32_t taken = windowTaken;
    windowTaken = 0;
    buffered->skip(taken);
}

uint32_t UnicodeTranscodeReader::fill(uint32_t count)
{
    if (carryCount >= count)
        return carryCount;
    settle();
    // One byte needs one read (0 means the end), without readAll's loop.
    if (count - carryCount == 1)
        carryCount += raw->read(carry + carryCount, 1);
    else
        carryCount += raw->readAll(carry + carryCount, count - carryCount);
    return carryCount;
}

void UnicodeTranscodeReader::consume(uint32_t count)
{
    carryCount -= count;
    if (carryCount > 0)
        std::memmove(carry, carry + count, carryCount);
}

uint32_t UnicodeTranscodeReader::unit16(const uint8_t* p) const
{
    if (scheme == CharCoding::CES::UTF_16BE)
        return (uint32_t(p[0]) << 8) | p[1];
    return (uint32_t(p[1]) << 8) | p[0];
}

void UnicodeTranscodeReader::advance()
{
    switch (scheme) {
    case CharCoding::CES::UTF_16BE:
    case CharCoding::CES::UTF_16LE:
        hasLookAhead = decodeUtf16(&lookAhead);
        break;
    case CharCoding::CES::UTF_32BE:
    case CharCoding::CES::UTF_32LE:
        hasLookAhead = decodeUtf32(&lookAhead);
        break;
    default:
        hasLookAhead = decodeUtf8(&lookAhead);
        break;
    }
    if (!hasLookAhead)
        lookAhead = 0;
}

bool UnicodeTranscodeReader::decodeUtf8(uint32_t* out)
{
    if (carryCount == 0 && buffered != nullptr) {
        if (windowPos == windowEnd) {
            settle();
            const cbytes view = buffered->peek(1);
            windowPos = view.data;
            windowEnd = view.data + view.length;
        }
        if (windowPos != windowEnd && *windowPos < 0x80) {
            *out = *windowPos++;
            ++windowTaken;
            return true;
        }
        settle();
    }
    if (fill(1) == 0)
        return false;
    uint8_t lead = carry[0];
    if (lead < 0x80) {
        consume(1);
        *out = lead;
        return true;
    }
    if (lead < 0xC0) {
        // A stray continuation byte: one replacement each, whatever lies in
        // carry behind it, so the result does not depend on how the stream
        // happens to cut the data.
        consume(1);
        *out = REPLACEMENT;
        return true;
    }
    // Only the bytes the lead announces are fetched; the decoder stops at
    // the first one that does not continue the sequence, and that byte stays
    // in carry to start the next character.
    uint32_t available = fill(1 + UnicodeUtil::countUtf8Trail(lead));
    consume(UnicodeUtil::decodeUtf8(out, carry, carry + available));
    return true;
}

bool UnicodeTranscodeReader::decodeUtf16(uint32_t* out)
{
    uint32_t available = fill(2);
    if (available == 0)
        return false;
    if (available == 1) {
        consume(1);
        *out = REPLACEMENT;
        return true;
    }
    uint32_t first = unit16(carry);
    if (!UnicodeUtil::isHighSurrogate(first)) {
        consume(2);
        *out = isLowSurrogate(first) ? REPLACEMENT : first;
        return true;
    }
    available = fill(4);
    if (available == 4 && isLowSurrogate(unit16(carry + 2))) {
        *out = UnicodeUtil::combineSurrogates(first, unit16(carry + 2));
        consume(4);
        return true;
    }
    if (available == 3) {
        // A pair cut by the end of the data: one piece, one replacement.
        consume(3);
        *out = REPLACEMENT;
        return true;
    }
    // The unit after an unpaired high surrogate is decoded on its own.
    consume(2);
    *out = REPLACEMENT;
    return true;
}

bool UnicodeTranscodeReader::decodeUtf32(uint32_t* out)
{
    uint32_t available = fill(4);
    if (available == 0)
        return false;
    if (available < 4) {
        consume(available);
        *out = REPLACEMENT;
        return true;
    }
    uint32_t value;
    if (scheme == CharCoding::CES::UTF_32BE)
        value = (uint32_t(carry[0]) << 24) | (uint32_t(carry[1]) << 16) | (uint32_t(carry[2]) << 8) | carry[3];
    else
        value = (uint32_t(carry[3]) << 24) | (uint32_t(carry[2]) << 16) | (uint32_t(carry[1]) << 8) | carry[0];
    consume(4);
    *out = checkedCodePoint(value);
    return true;
}

CharCoding::CCS UnicodeTranscodeReader::ccs() const { return CharCoding::CCS::UCS4; }

CharCoding::CES UnicodeTranscodeReader::ces() const { return scheme; }

bool UnicodeTranscodeReader::isEnd() { return !hasLookAhead; }

xchar_t UnicodeTranscodeReader::read(char* ascii)
{
    uint32_t value = lookAhead;
    if (ascii != nullptr)
        *ascii = static_cast<char>(value < 0x80 ? value : 0xFF);
    if (hasLookAhead)
        advance();
    return value;
}

xchar_t UnicodeTranscodeReader::peek(char* ascii)
{
    if (ascii != nullptr)
        *ascii = static_cast<char>(lookAhead < 0x80 ? lookAhead : 0xFF);
    return lookAhead;
}

uint32_t UnicodeTranscodeReader::read(uint32_t* code)
{
    uint32_t value = lookAhead;
    if (code != nullptr)
        *code = value;
    if (hasLookAhead)
        advance();
    return value;
}

uint32_t UnicodeTranscodeReader::peek(uint32_t* code)
{
    if (code != nullptr)
        *code = lookAhead;
    return lookAhead;
}

uint32_t UnicodeTranscodeReader::readRun(uint32_t* codes, uint32_t max, const CharBmp& set, bool member)
{
    if (buffered == nullptr || (scheme != CharCoding::CES::UTF_8 && scheme != CharCoding::CES::UTF_8N))
        return CharReader::readRun(codes, max, set, member);
    uint32_t n = 0;
    while (n < max && hasLookAhead && set.check(lookAhead) == member) {
        if (codes != nullptr)
            codes[n] = lookAhead;
        ++n;
        // Bytes left in carry come first, through the one-character path.
        if (carryCount != 0 || !decodeBufferedRun(codes, max, set, member, n))
            advance();
    }
    return n;
}

bool UnicodeTranscodeReader::decodeBufferedRun(uint32_t* codes, uint32_t max, const CharBmp& set, bool member,
                                               uint32_t& n)
{
    // The run goes on in the window of buffered bytes; the stream passes
    // over them only when the window is used up (settle), not per run.
    if (windowPos == windowEnd) {
        settle();
        const cbytes view = buffered->peek(1);
        windowPos = view.data;
        windowEnd = view.data + view.length;
    }
    const uint8_t* const start = windowPos;
    const uint8_t* p = start;
    const uint8_t* const end = windowEnd;
    bool ended = false;
    while (p < end) {
        uint32_t value = p[0];
        if (value < 0x80) {
            ++p;
        } else if (value < 0xC0) {
            value = REPLACEMENT;
            ++p;
        } else {
            // The same bytes the one-character path would fetch, so a
            // malformed piece decodes the same either way.
            uint32_t need = 1 + UnicodeUtil::countUtf8Trail(static_cast<uint8_t>(value));
            if (static_cast<uint32_t>(end - p) < need)
                break;
            p += UnicodeUtil::decodeUtf8(&value, p, p + need);
        }
        lookAhead = value;
        if (n >= max || set.check(value) != member) {
            ended = true;
            break;
        }
        if (codes != nullptr)
            codes[n] = value;
        ++n;
    }
    windowTaken += static_cast<uint32_t>(p - start);
    windowPos = p;
    return ended;
}

} // namespace orrin
