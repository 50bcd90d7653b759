/*
 * Reads ASN.1 input from an in-memory block through a moving pointer and a count of bytes left,
 * with every read also limited by the budget from the base class. fetchTagAndLen decodes the next
 * header without moving and caches it, so repeated calls return the cached header. skipTagAndLen
 * then steps past that header, and read or skip consume value bytes. Each reports what it consumed
 * through countHeader or countValue.
 */
#include "orrin_pointer_asn1_parse_context.h"

#include "orrin_asn1_util.h"
#include "orrin_error_codes.h"
#include "orrin_system.h"

#include <algorithm>
#include <cstring>

namespace orrin {

namespace {

constexpr uint8_t LONG_FORM = 0x80;
// Longer length fields would not fit the 32-bit lengths used here.
constexpr uint32_t MAX_LENGTH_OCTETS = 4;

} // namespace

PointerAsn1ParseContext::PointerAsn1ParseContext(const cbytes& block) : position(block.data), left(block.length)
{
    if (block.data == nullptr && block.length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
}

PointerAsn1ParseContext::~PointerAsn1ParseContext() = default;

uint32_t PointerAsn1ParseContext::available(uint32_t n) const noexcept
{
    // Example: asking for 100 with 60 bytes left and a budget of 40 gives 40.
    return std::min({n, left, getBudget()});
}

Asn1ParseContext::FETCH_STATUS PointerAsn1ParseContext::fetchTagAndLen()
{
    if (isCached())
        return FETCH_CACHED;
    const uint32_t room = available(UNLIMITED);
    if (room == 0) {
        clearHeader();
        return FETCH_END;
    }
    const uint32_t tagLength = Asn1Util::scanTagCalmly(cbytes(position, room));
    // A tag the scanner cannot read, or one with no octet after it for the length, is malformed.
    if (tagLength == 0 || tagLength >= room) {
        clearHeader();
        return FETCH_MALFORMED;
    }
    const uint8_t form = position[tagLength];
    uint32_t headerLength = tagLength + 1;
    uint64_t valueLength = form;
    // 0x80 alone marks the indefinite form, whose end is found later, so the fit check below skips
    // it.
    if (form == LONG_FORM) {
        valueLength = INDEFINITE;
    } else if (form > LONG_FORM) {
        const uint32_t octets = form & 0x7F;
        if (octets > MAX_LENGTH_OCTETS || uint64_t(headerLength) + octets > room) {
            clearHeader();
            return FETCH_MALFORMED;
        }
        valueLength = 0;
        for (uint32_t i = 0; i < octets; ++i)
            valueLength = (valueLength << 8) | position[headerLength + i];
        headerLength += octets;
        // 0xFFFFFFFF stands for the indefinite form and cannot be a length.
        if (valueLength >= INDEFINITE) {
            clearHeader();
            return FETCH_MALFORMED;
        }
    }
    // The header plus a definite value must fit in what the block and budget allow, so later reads
    // of the value cannot run short.
    if (valueLength != INDEFINITE && uint64_t(headerLength) + valueLength > room) {
        clearHeader();
        return FETCH_MALFORMED;
    }
    cacheHeader(position, tagLength, headerLength, static_cast<uint32_t>(valueLength));
    return FETCH_CACHED;
}

Asn1ParseContext::FETCH_STATUS PointerAsn1ParseContext::skipTagAndLen()
{
    const FETCH_STATUS status = fetchTagAndLen();
    if (status != FETCH_CACHED)
        return status;
    position += getHeaderLength();
    left -= getHeaderLength();
    countHeader();
    return FETCH_CACHED;
}

uint32_t PointerAsn1ParseContext::read(uint8_t* buffer, uint32_t n)
{
    if (buffer == nullptr && n != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // Fewer than n bytes are copied when the block or budget runs out, and the caller must compare
    // the returned count.
    const uint32_t taken = available(n);
    if (taken != 0)
        std::memcpy(buffer, position, taken);
    position += taken;
    left -= taken;
    countValue(taken);
    return taken;
}

uint32_t PointerAsn1ParseContext::skip(uint32_t n)
{
    const uint32_t taken = available(n);
    position += taken;
    left -= taken;
    countValue(taken);
    return taken;
}

} // namespace orrin
