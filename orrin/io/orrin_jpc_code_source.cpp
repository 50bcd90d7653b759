/*
 * Splits a byte stream into Shift_JIS or EUC-JP codes. next reads a lead byte, and if the chosen
 * rule says it opens a double-byte character and the following byte is a valid trail, it returns
 * both as (lead << 8) | trail. A byte rejected as a trail is kept and comes back from the next
 * call.
 */
#include "orrin_jpc_code_source.h"

#include "orrin_jpc_byte_rules.h"

namespace orrin {

int32_t JpcCodeSource::nextByte()
{
    if (kept >= 0) {
        const int32_t byte = kept;
        kept = -1;
        return byte;
    }
    uint8_t byte;
    // -1 marks the end of the stream; a byte is 0 to 255, so the two cannot be confused.
    return stream->read(&byte, 1) == 1 ? byte : -1;
}

int32_t JpcCodeSource::next()
{
    const int32_t lead = nextByte();
    if (lead < 0)
        return -1;
    const bool isLead = rule == SHIFT_JIS ? JpcByteRules::isSjisLead(static_cast<uint32_t>(lead))
                                          : JpcByteRules::isEucJpLead(static_cast<uint32_t>(lead));
    if (!isLead)
        return lead;
    const int32_t trail = nextByte();
    // A lead byte at the very end of the input is returned alone.
    if (trail < 0)
        return lead;
    const bool continues = rule == SHIFT_JIS ? JpcByteRules::isSjisTrail(static_cast<uint32_t>(trail))
                                             : JpcByteRules::isEucJpTrail(static_cast<uint32_t>(trail));
    if (!continues) {
        // The rejected trail is not lost: it becomes the lead candidate of the next call.
        kept = trail;
        return lead;
    }
    return (lead << 8) | trail;
}

} // namespace orrin
