/*
 * Reads BER one header or value at a time from a read source, keeping track of the nested
 * constructed elements it is inside. A fetched tag and length stays cached until it is skipped, so
 * peek and read calls share one header fetch. enter pushes the current element onto a stack. leave
 * pops it only after its definite length was consumed exactly, or after its indefinite form
 * reached 00 00. Each stack entry counts the octets consumed inside it, and getBudget turns those
 * counts into the most any read may take. That budget bounds the helpers that gather whole TLVs,
 * values, segmented strings and BIT STRINGs into Bytes.
 */
#include "orrin_asn1_parse_context.h"

#include "orrin_asn1_tags.h"
#include "orrin_asn1_util.h"
#include "orrin_error_codes.h"
#include "orrin_system.h"

#include <algorithm>

namespace orrin {

namespace {

constexpr const char* TOO_SHORT = "ASN.1 tag field too short.";
constexpr const char* INCOMPLETE = "Incomplete ASN.1";
constexpr const char* STREAM_TOO_SHORT = "ASN.1 stream too short.";
constexpr const char* VALUE_TOO_LONG = "ASN.1 value field too long.";
constexpr const char* BAD_SEGMENT = "Invalid constructed ASN.1 value.";
constexpr const char* BAD_BIT_STRING = "Invalid ASN.1 BitString value.";
const uint8_t OCTET_STRING_TAG[] = {TAG_OCTET_STRING};
// Value octets are copied in pieces of this size, so a length that the
// source cannot back never reserves more than one piece ahead.
constexpr uint32_t COPY_PIECE = 0x10000;
// The two zero octets of an end-of-contents header. They are compared against cached headers and
// appended after an indefinite constructed value is copied.
constexpr uint8_t EOC[2] = {0, 0};

} // namespace

Asn1ParseContext::~Asn1ParseContext() = default;

// Compares the whole cached header, so only a zero tag with the one-octet zero length matches; a
// zero length in long form does not.
bool Asn1ParseContext::headerIsEoc() const noexcept
{
    return headerOctets.equals(EOC, sizeof(EOC));
}

// An EOC header ends content only when this holds. Elsewhere peekTagAndLenCalmly returns a 00 00
// header as an ordinary element.
bool Asn1ParseContext::insideIndefinite() const noexcept
{
    return !stack.empty() && stack.back().length == INDEFINITE;
}

// Example: an outer entry of length 100 with 10 counted holds an inner entry of length 50 with 20
// counted. This gives min(50 - 20, 100 - 30) = 30. A level already overrun counts as 0. UNLIMITED
// survives only if the stack is empty or every level is indefinite.
uint32_t Asn1ParseContext::getBudget() const noexcept
{
    // An entry's contents taken so far are its own count plus the counts of
    // every element entered inside it.
    uint64_t taken = 0;
    uint32_t budget = UNLIMITED;
    const std::list<Asn1ParseParams>& entries = stack.getPayload();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        taken += it->consumed;
        if (it->length != INDEFINITE)
            budget = std::min<uint64_t>(budget, it->length > taken ? it->length - taken : 0);
    }
    return budget;
}

// Keeps the whole header for EOC tests and TLV copies, and the tag part alone for tag comparisons.
// consumed restarts at zero because none of this element's value has been read yet.
void Asn1ParseContext::cacheHeader(const uint8_t* header, uint32_t tagLength, uint32_t headerSize,
                                   uint32_t valueLength)
{
    headerOctets.assign(header, headerSize);
    tagOctets.assign(header, tagLength);
    length = valueLength;
    headerLength = headerSize;
    consumed = 0;
    cached = true;
}

void Asn1ParseContext::clearHeader() noexcept
{
    headerOctets.clear();
    tagOctets.clear();
}

// Charges the cached header to the innermost entered element and marks the cache empty. Value
// octets are charged separately through countValue.
void Asn1ParseContext::countHeader()
{
    if (!stack.empty())
        stack.back().consumed += headerLength;
    cached = false;
}

// Value octets count for the current element, so readValueInto knows what is left. They also count
// for the innermost entered element, so its leave check balances.
void Asn1ParseContext::countValue(uint32_t n)
{
    consumed += n;
    if (!stack.empty())
        stack.back().consumed += n;
}

// Fetches the next header into the cache without consuming it. Returns false at end of input, or
// on the 00 00 closing an indefinite element; that EOC stays cached for eoc or leave. Only a
// malformed header raises.
bool Asn1ParseContext::peekTagAndLenCalmly()
{
    const FETCH_STATUS status = fetchTagAndLen();
    if (status == FETCH_MALFORMED)
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, "Invalid ASN.1 format.");
    if (status == FETCH_END)
        return false;
    return !(insideIndefinite() && headerIsEoc());
}

bool Asn1ParseContext::readTagAndLenCalmly()
{
    if (!peekTagAndLenCalmly())
        return false;
    skipTagAndLen();
    return true;
}

// Here running out of elements is an error. The reference is to the cached tag, which the next
// fetch overwrites.
const Bytes& Asn1ParseContext::peekTagAndLen()
{
    if (!peekTagAndLenCalmly())
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, TOO_SHORT);
    return tagOctets;
}

const Bytes& Asn1ParseContext::readTagAndLen()
{
    if (!readTagAndLenCalmly())
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, TOO_SHORT);
    return tagOctets;
}

uint32_t Asn1ParseContext::peekTag32AndLen()
{
    return Asn1Util::decodeTag32(peekTagAndLen());
}

uint32_t Asn1ParseContext::readTag32AndLen()
{
    return Asn1Util::decodeTag32(readTagAndLen());
}

// Returns the real tag but replaces the cached tag octets, so later tag checks and enter see the
// replacement. headerOctets keep the original, so a TLV copied afterwards still carries the real
// tag.
uint32_t Asn1ParseContext::peekTag32AndLenXchg(uint32_t replacement)
{
    const uint32_t found = peekTag32AndLen();
    tagOctets = Asn1Util::encodeTag32(replacement);
    return found;
}

// Makes a pending peek final, so value reads start after the header whether or not the caller
// already consumed it.
void Asn1ParseContext::dropCachedTagAndLen()
{
    if (cached)
        skipTagAndLen();
}

// Unlike peekTagAndLenCalmly, this reports a 00 00 header at any depth, not only inside an
// indefinite element.
bool Asn1ParseContext::isEocTagAndLen() const
{
    if (!cached)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "ASN.1 tag and length is not cached.");
    return headerIsEoc();
}

// Loops because read may return fewer octets than asked. A zero return before n octets raises
// END_OF_STREAM instead of giving a short count.
uint32_t Asn1ParseContext::readFully(uint8_t* buffer, uint32_t n)
{
    if (buffer == nullptr && n != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    uint32_t done = 0;
    while (done < n) {
        const uint32_t got = read(buffer + done, n - done);
        if (got == 0)
            ORRIN_RAISE(ErrorCode::END_OF_STREAM, NO_MESSAGE);
        done += got;
    }
    return done;
}

// Runs first in enter, so input nested too deeply fails before the cache or the stack is touched.
void Asn1ParseContext::checkDepth() const
{
    if (stack.size() >= MAX_DEPTH)
        ORRIN_RAISE(ErrorCode::MALFORMED_DATA, "ASN.1 nesting too deep.");
}

// Enters the element whose header was fetched last, consuming that header if it is still cached.
// Returns the depth before entering; passing it to leave(level) unwinds this level and any opened
// inside it.
uint32_t Asn1ParseContext::enter()
{
    checkDepth();
    dropCachedTagAndLen();
    const uint32_t level = getDepth();
    // Value octets of this element read before entering were counted in the
    // enclosing element; they move into the new entry, which hands all of
    // its count back when it is left.
    if (!stack.empty())
        stack.back().consumed -= std::min(stack.back().consumed, consumed);
    Asn1ParseParams entry;
    entry.tagOctets = tagOctets;
    entry.length = length;
    entry.headerLength = headerLength;
    entry.consumed = consumed;
    stack.push_back(entry);
    return level;
}

// A definite element must be consumed exactly. An indefinite one must be followed by its 00 00,
// which is consumed here. The left element becomes current again, and its whole count, moved in at
// enter plus everything read inside, is added back to its parent.
void Asn1ParseContext::leave()
{
    if (stack.empty())
        ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, NO_MESSAGE);
    if (stack.back().length != INDEFINITE) {
        if (stack.back().consumed != stack.back().length)
            ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, INCOMPLETE);
    } else {
        if (fetchTagAndLen() != FETCH_CACHED)
            ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, TOO_SHORT);
        if (!headerIsEoc())
            ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, INCOMPLETE);
        skipTagAndLen();
    }
    const Asn1ParseParams& left = stack.back();
    tagOctets = left.tagOctets;
    headerOctets.clear();
    length = left.length;
    headerLength = left.headerLength;
    consumed = left.consumed;
    cached = false;
    stack.pop_back();
    if (!stack.empty())
        stack.back().consumed += consumed;
}

// Pops one level at a time, checking each, so a single call closes every level left open inside.
void Asn1ParseContext::leave(uint32_t level)
{
    while (getDepth() > level)
        leave();
}

// For a definite element this compares counts and reads nothing. For an indefinite one it fetches
// and caches the next header, which the next read then reuses if it is not 00 00.
bool Asn1ParseContext::eoc()
{
    if (stack.empty())
        ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, NO_MESSAGE);
    const Asn1ParseParams& top = stack.back();
    if (top.length != INDEFINITE)
        return top.consumed >= top.length;
    if (fetchTagAndLen() != FETCH_CACHED)
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, TOO_SHORT);
    return headerIsEoc();
}

// Copies one complete TLV, header included, into out and returns the octets appended. The check
// covers the header and, for a definite length, the value as well, so an oversized element fails
// before any value octet is read. Example: a 2-octet header with length 5 against a budget of 6
// needs 7 and raises. An indefinite value is instead charged as it is copied.
uint32_t Asn1ParseContext::readTlvAddToBytes(Bytes& out, uint32_t* budget)
{
    if (budget == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    peekTagAndLen();
    const uint64_t needed = uint64_t(headerLength) + (length == INDEFINITE ? 0 : length);
    if (needed > *budget)
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, STREAM_TOO_SHORT);
    *budget -= headerLength;
    out.append(headerOctets);
    const uint32_t header = headerLength;
    // Copied because the nested reads fetch new headers over the cached tag.
    const Bytes tag = tagOctets;
    skipTagAndLen();
    return header + readValueAddToBytes(out, tag, length, budget);
}

// Appends a value whose header is already fetched and returns the octets appended. An indefinite
// constructed value is copied element by element, then closed with a 00 00 of its own, because
// copyConstructed consumes the input's EOC without copying it. A definite value is checked against
// the budget up front and charged in one step.
uint32_t Asn1ParseContext::readValueAddToBytes(Bytes& out, const cbytes& tag, uint32_t valueLength,
                                               uint32_t* budget)
{
    if (budget == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    const bool constructed = Asn1Util::isConstructed(tag);
    dropCachedTagAndLen();
    if (valueLength == INDEFINITE) {
        if (!constructed)
            return copyIndefinitePrimitive(out, budget);
        const uint32_t appended = copyConstructed(out, INDEFINITE, budget);
        if (*budget < sizeof(EOC))
            ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, STREAM_TOO_SHORT);
        out.append(EOC, sizeof(EOC));
        *budget -= sizeof(EOC);
        return appended + sizeof(EOC);
    }
    if (valueLength > *budget)
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, STREAM_TOO_SHORT);
    if (constructed)
        copyConstructed(out, valueLength, budget);
    else
        copyPrimitive(out, valueLength);
    *budget -= valueLength;
    return valueLength;
}

// The inner TLVs of the current element, entered so that its end bounds
// every read inside it. A definite element's TLVs must fill exactly its
// length; an indefinite element is left on its 00 00, which is not copied
// here. The budget is charged by the indefinite form only (the definite
// caller charges the whole length).
uint32_t Asn1ParseContext::copyConstructed(Bytes& out, uint32_t valueLength, uint32_t* budget)
{
    const uint32_t level = enter();
    uint32_t inner = valueLength;
    uint32_t* charged = valueLength == INDEFINITE ? budget : &inner;
    uint32_t appended = 0;
    // eoc ends this loop by counts for a definite element and on the 00 00 for an indefinite one.
    while (!eoc())
        appended += readTlvAddToBytes(out, charged);
    leave(level);
    return appended;
}

// Charges no budget; callers do that. Example: n = 0x25000 is read in pieces of 0x10000, 0x10000
// and 0x5000, each written straight into room prepared at the end of out and then fixed to that
// length.
uint32_t Asn1ParseContext::copyPrimitive(Bytes& out, uint32_t n)
{
    for (uint32_t left = n; left > 0;) {
        const uint32_t piece = std::min(left, COPY_PIECE);
        const bytes room = out.prepareAppend(piece);
        readFully(room.data, piece);
        out.fix(piece);
        left -= piece;
    }
    return n;
}

// A primitive value of indefinite length (which X.690 forbids, accepted
// here) runs up to and including the first two consecutive zero octets.
uint32_t Asn1ParseContext::copyIndefinitePrimitive(Bytes& out, uint32_t* budget)
{
    uint32_t appended = 0;
    bool zeroBefore = false;
    for (;;) {
        uint8_t octet;
        // Each octet costs one unit of budget, so a run with no 00 00 stops at the enclosing
        // element's end. Example: for 05 00 03 00 00, five octets are appended and the loop
        // returns after the second of the adjacent zeros.
        if (*budget == 0 || read(&octet, 1) != 1)
            ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, "ASN.1 value field too short.");
        out.append(octet);
        --*budget;
        ++appended;
        if (octet == 0 && zeroBefore)
            return appended;
        zeroBefore = octet == 0;
    }
}

// Reads the next whole element, header and value, limited by what the enclosing entries still
// allow.
Bytes Asn1ParseContext::readTlv()
{
    Bytes out;
    uint32_t budget = getBudget();
    readTlvAddToBytes(out, &budget);
    return out;
}

// Reads what remains of the current element's value after the part already counted in consumed.
// Example: length 10 with 4 consumed reads the last 6.
Bytes Asn1ParseContext::readValueInto(Bytes out)
{
    dropCachedTagAndLen();
    // Where an indefinite value read in part ends is not known any more.
    if (length == INDEFINITE && consumed != 0)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "ASN.1 value already read.");
    uint32_t budget = getBudget();
    const Bytes tag = tagOctets;
    // The min keeps an overrun count from wrapping, giving 0 instead.
    const uint32_t remaining = length == INDEFINITE ? INDEFINITE : length - std::min(length, consumed);
    readValueAddToBytes(out, tag, remaining, &budget);
    return out;
}

Bytes Asn1ParseContext::readValue()
{
    return readValueInto(Bytes());
}

Bytes Asn1ParseContext::readSecureValue()
{
    Bytes out;
    out.setSecure(true);
    return readValueInto(out);
}

// Gathers a string value, segmented or not, into out. A primitive value is copied whole. A
// constructed one is entered, and each segment is read by recursion, so nested segments flatten in
// order. Returns the octets appended. lastSegmentLength is left at what the last segment read
// returned.
uint32_t Asn1ParseContext::readStringValueAddToBytes(Bytes& out, const cbytes& tag, const cbytes& expected,
                                                     uint32_t* budget, uint32_t* lastSegmentLength)
{
    if (budget == nullptr || lastSegmentLength == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // The views may point into this context's own header, which the reads
    // below replace.
    const Bytes ownTag(tag);
    const Bytes expectedTag(expected);
    dropCachedTagAndLen();
    // A primitive string of indefinite length is rejected here, although readValueAddToBytes would
    // accept one.
    if (!Asn1Util::isConstructed(ownTag)) {
        if (length == INDEFINITE)
            ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, "Invalid ASN.1.");
        if (length > *budget)
            ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, VALUE_TOO_LONG);
        *lastSegmentLength = readValueAddToBytes(out, ownTag, length, budget);
        return *lastSegmentLength;
    }
    // The budget is tested once before entering; each segment is then charged as it is copied.
    if (length != INDEFINITE && length > *budget)
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, VALUE_TOO_LONG);
    const uint32_t start = out.length();
    const uint32_t level = enter();
    while (!eoc()) {
        readTagAndLen();
        // A character string is segmented as if it were an OCTET STRING, so
        // its segments are OCTET STRINGs; some writers give them the
        // string's own tag instead. Both are taken.
        if (!Asn1Util::equalsTag(tagOctets, expectedTag) &&
            !Asn1Util::equalsTag(tagOctets, cbytes(OCTET_STRING_TAG, sizeof(OCTET_STRING_TAG))))
            ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, BAD_SEGMENT);
        // The segment's own tag becomes the expected tag one level down. So the inner segments of
        // a constructed segment must carry that tag or be OCTET STRINGs.
        const Bytes segmentTag = tagOctets;
        *lastSegmentLength = readStringValueAddToBytes(out, segmentTag, segmentTag, budget, lastSegmentLength);
    }
    leave(level);
    return out.length() - start;
}

// Flattens a BIT STRING the same way, but every segment must carry exactly the expected tag. The
// unused-bit count reported is the one from the final segment. A constructed value with no
// segments is rejected.
uint32_t Asn1ParseContext::readBitStringValueAddToBytes(Bytes& out, uint8_t* unusedBits, const cbytes& tag,
                                                        const cbytes& expected, uint32_t* budget)
{
    if (budget == nullptr || unusedBits == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    const Bytes ownTag(tag);
    const Bytes expectedTag(expected);
    dropCachedTagAndLen();
    if (!Asn1Util::isConstructed(ownTag))
        return copyBitStringSegment(out, unusedBits, budget);
    if (length != INDEFINITE && length > *budget)
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, VALUE_TOO_LONG);
    const uint32_t start = out.length();
    const uint32_t level = enter();
    bool anySegment = false;
    uint8_t unused = 0;
    while (!eoc()) {
        readTagAndLen();
        if (!Asn1Util::equalsTag(tagOctets, expectedTag))
            ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, BAD_SEGMENT);
        // Only the last segment may leave bits unused.
        if (unused != 0)
            ORRIN_RAISE(ErrorCode::MALFORMED_DATA, BAD_BIT_STRING);
        const Bytes segmentTag = tagOctets;
        // The segment's unused-bit count lands in unused, and the next pass checks it before
        // reading any further segment.
        readBitStringValueAddToBytes(out, &unused, segmentTag, segmentTag, budget);
        anySegment = true;
    }
    if (!anySegment)
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, "Invalid constructed ASN.1 BitString value.");
    leave(level);
    *unusedBits = unused;
    return out.length() - start;
}

// A primitive BIT STRING whose header was just consumed: its unused-bits
// octet, then the data octets.
uint32_t Asn1ParseContext::copyBitStringSegment(Bytes& out, uint8_t* unusedBits, uint32_t* budget)
{
    if (length == INDEFINITE)
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, "Invalid ASN.1.");
    if (length > *budget)
        ORRIN_RAISE(ErrorCode::ASN1_MALFORMED, VALUE_TOO_LONG);
    // An empty primitive lacks even the unused-bits octet.
    if (length == 0)
        ORRIN_RAISE(ErrorCode::MALFORMED_DATA, BAD_BIT_STRING);
    uint8_t unused;
    readFully(&unused, 1);
    // More than 7 unused bits, or unused bits with no data octet after them, is not a valid BIT
    // STRING. Example: length 3 with a leading 04 gives two data octets, and the last four bits of
    // the second are unused.
    if (unused > 7 || (unused != 0 && length == 1))
        ORRIN_RAISE(ErrorCode::MALFORMED_DATA, BAD_BIT_STRING);
    // The budget is then charged for the unused-bits octet and the data together.
    copyPrimitive(out, length - 1);
    *budget -= length;
    *unusedBits = unused;
    return length - 1;
}

Bytes Asn1ParseContext::readStringInto(Bytes out, uint32_t expectedTag32)
{
    dropCachedTagAndLen();
    uint32_t budget = getBudget();
    // The length of the last segment is needed only inside the recursion and is dropped here.
    uint32_t lastSegment = 0;
    const Bytes tag = tagOctets;
    // Segments are accepted with tag expectedTag32 or OCTET STRING.
    readStringValueAddToBytes(out, tag, Asn1Util::encodeTag32(expectedTag32), &budget, &lastSegment);
    return out;
}

Bytes Asn1ParseContext::readStringValue(uint32_t expectedTag32)
{
    return readStringInto(Bytes(), expectedTag32);
}

Bytes Asn1ParseContext::readSecureStringValue(uint32_t expectedTag32)
{
    Bytes out;
    out.setSecure(true);
    return readStringInto(out, expectedTag32);
}

Bytes Asn1ParseContext::readBitStringInto(Bytes out, uint8_t* unusedBits, uint32_t expectedTag32)
{
    dropCachedTagAndLen();
    uint32_t budget = getBudget();
    const Bytes tag = tagOctets;
    // Unlike strings, BIT STRING segments are matched against expectedTag32 alone.
    readBitStringValueAddToBytes(out, unusedBits, tag, Asn1Util::encodeTag32(expectedTag32), &budget);
    return out;
}

Bytes Asn1ParseContext::readBitStringValue(uint8_t* unusedBits, uint32_t expectedTag32)
{
    return readBitStringInto(Bytes(), unusedBits, expectedTag32);
}

Bytes Asn1ParseContext::readSecureBitStringValue(uint8_t* unusedBits, uint32_t expectedTag32)
{
    Bytes out;
    out.setSecure(true);
    return readBitStringInto(out, unusedBits, expectedTag32);
}

} // namespace orrin
