/*
 * Streaming BASE64 decoder. Whole four-character groups go through the block decoder straight into
 * the caller's area. A group split across calls, or one whose bytes do not fit, is gathered in
 * group and decoded into held. Bytes in held are handed out before anything new is decoded.
 * Carriage return and line feed are skipped. Once padding or finish ends the data, ended makes
 * later input be consumed and ignored, while bytes still in held keep draining.
 */
#include "orrin_base64_decoder.h"

#include "orrin_base64_util.h"
#include "orrin_istream.h"
#include "orrin_large_fixed_buffer_pool.h"
#include "orrin_ostream.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

Base64Decoder::Base64Decoder()
    : group{}, groupLength(0), held{}, heldStart(0), heldLength(0), skip("\r\n"), ended(false)
{
}

void Base64Decoder::init()
{
    groupLength = 0;
    heldStart = 0;
    heldLength = 0;
    ended = false;
}

// Copies from the front of held; heldStart advances so that the next call continues where this one
// stopped.
uint32_t Base64Decoder::handOut(uint8_t* out, uint32_t outLen)
{
    uint32_t n = heldLength < outLen ? heldLength : outLen;
    if (n != 0) {
        std::memcpy(out, held + heldStart, n);
        heldStart += n;
        heldLength -= n;
    }
    return n;
}

void Base64Decoder::decodeGroup()
{
    uint32_t produced = 0;
    uint32_t used = 0;
    // With padding, fewer bytes come out: two characters and '=' give 1 byte, three characters and
    // '=' give 2.
    Base64Util::RESULT result =
        Base64Util::decodeBlock(held, sizeof held, &produced, group, groupLength, &used, nullptr);
    // Any padding ends the data, wherever the text was split: what follows
    // it is never decoded.
    if (result != Base64Util::RESULT_DONE) {
        ended = true;
    }
    heldStart = 0;
    heldLength = produced;
    groupLength = 0;
}

uint32_t Base64Decoder::fillGroup(const uint8_t* in, uint32_t inLen)
{
    uint32_t used = 0;
    // Stops at four characters; a skipped byte counts as used but does not enter the group.
    while (groupLength < 4 && used < inLen) {
        uint8_t ch = in[used];
        // After a '=' only more '=' continue the group; anything else (a
        // skipped byte too) ends it there, as in the block decoder, and with
        // it the encoded data.
        if (groupLength != 0 && group[groupLength - 1] == '=' && ch != '=') {
            decodeGroup();
            ended = true;
            return used;
        }
        used++;
        if (skip.check(ch)) {
            continue;
        }
        // 0xFF in the map marks a byte outside the alphabet; '=' passes, because the map gives it
        // 0.
        if (Base64Util::DECODE_MAP[ch] == 0xFF) {
            ORRIN_RAISEF(ErrorCode::MALFORMED_DATA, "Invalid BASE64 charactor = %c(0x%x).", ch, uint32_t(ch));
        }
        group[groupLength++] = ch;
    }
    if (groupLength == 4) {
        decodeGroup();
    }
    return used;
}

void Base64Decoder::update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in, uint32_t inLen,
                           uint32_t* inUsed)
{
    checkArea(out, outLen);
    checkArea(in, inLen);
    checkCount(outUsed);
    checkCount(inUsed);
    *outUsed = 0;
    *inUsed = 0;
    if (ended) {
        *inUsed = inLen;
        *outUsed = handOut(out, outLen);
        return;
    }
    // With no room nothing is consumed, so no held group is started that could not be handed out.
    if (outLen == 0) {
        return;
    }
    uint32_t consumed = 0;
    // A group left over from an earlier call is completed first, from the front of this input, so
    // the characters keep their order.
    if (groupLength != 0 && heldLength == 0) {
        consumed = fillGroup(in, inLen);
    }
    uint32_t placed = handOut(out, outLen);
    if (ended) {
        *inUsed = inLen;
        *outUsed = placed;
        return;
    }
    uint32_t produced = 0;
    uint32_t used = 0;
    // The fast path runs only when nothing is held. decodeBlock fills only whole triples of the
    // room, so outLen 10 with nothing placed decodes at most 9 bytes.
    if (heldLength == 0 && groupLength == 0 && consumed < inLen) {
        Base64Util::RESULT result = Base64Util::decodeBlock(out + placed, outLen - placed, &produced, in + consumed,
                                                            inLen - consumed, &used, skip.words());
        if (result != Base64Util::RESULT_DONE) {
            ended = true;
        }
        consumed += used;
        placed += produced;
    }
    // When the fast path produced nothing (room below 3, or fewer than four characters left), the
    // characters go into the group instead, so a tiny area or a short tail still makes progress.
    if (produced == 0 && !ended && heldLength == 0 && consumed < inLen) {
        consumed += fillGroup(in + consumed, inLen - consumed);
        placed += handOut(out + placed, outLen - placed);
    }
    *inUsed = consumed;
    *outUsed = placed;
}

void Base64Decoder::update(Ostream& out, const uint8_t* in, uint32_t inLen, uint32_t* inUsed)
{
    checkArea(in, inLen);
    checkCount(inUsed);
    *inUsed = 0;
    LargeFixedBufferPool::ScopedBuffer lease;
    // 4095 bytes: a whole number of triples.
    const uint32_t area = lease.size - 1;
    uint32_t consumed = 0;
    // A tail of at most 3 characters is left to the caller's next call,
    // which takes it into the held group.
    do {
        uint32_t produced = 0;
        uint32_t used = 0;
        update(lease.data, area, &produced, in + consumed, inLen - consumed, &used);
        out.write(lease.data, produced);
        consumed += used;
        *inUsed = consumed;
        // Stops a loop that would spin forever if a call took and gave nothing while input
        // remains.
        if (produced == 0 && used == 0 && consumed < inLen) {
            ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Base64 decoder made no progress.");
        }
    } while (inLen - consumed > 3);
}

void Base64Decoder::update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, Istream& in)
{
    checkArea(out, outLen);
    checkCount(outUsed);
    *outUsed = 0;
    // After the end, the rest of the stream is read and dropped, so that it counts as consumed.
    if (ended) {
        while (in.skip(LargeFixedBuffer::SIZE) != 0) {
        }
    }
    uint32_t placed = handOut(out, outLen);
    if (ended || placed == outLen) {
        *outUsed = placed;
        return;
    }
    LargeFixedBufferPool::ScopedBuffer lease;
    // A held group is completed first. With less than a triple of room the
    // characters of one group are read too, so that a small area still
    // makes progress.
    if (groupLength != 0 || outLen - placed < 3) {
        // Reads at most the characters the group lacks, so no character beyond the group leaves
        // the stream before there is room to decode it.
        uint32_t n = in.readAll(lease.data, 4 - groupLength);
        fillGroup(lease.data, n);
        placed += handOut(out + placed, outLen - placed);
    }
    uint32_t room = outLen - placed;
    if (!ended && heldLength == 0 && room >= 3) {
        // Reads only as many characters as the room can take as whole groups: room 10 allows 3
        // triples, so 12 characters are read.
        uint32_t want = (room / 3) * 4;
        uint32_t n = in.readAll(lease.data, want < lease.size ? want : lease.size);
        uint32_t consumed = 0;
        while (consumed < n) {
            uint32_t produced = 0;
            uint32_t used = 0;
            update(out + placed, outLen - placed, &produced, lease.data + consumed, n - consumed, &used);
            if (produced == 0 && used == 0) {
                // Characters already taken from the stream must not be lost.
                ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Base64 decoder made no progress.");
            }
            consumed += used;
            placed += produced;
        }
    }
    *outUsed = placed;
}

bool Base64Decoder::finish(uint8_t* out, uint32_t outLen, uint32_t* outUsed)
{
    checkArea(out, outLen);
    checkCount(outUsed);
    *outUsed = 0;
    // Setting ended first makes every later update ignore its input.
    ended = true;
    // A leftover group is closed with one '='. Three characters then give 2 bytes, two give 1, and
    // a single character gives none.
    if (groupLength != 0) {
        group[groupLength++] = '=';
        decodeGroup();
    }
    *outUsed = handOut(out, outLen);
    return heldLength == 0;
}

void Base64Decoder::finish(Ostream& out)
{
    // A buffer the size of held takes everything finish can hand out, so one call drains it.
    uint8_t rest[sizeof held] = {};
    uint32_t n = 0;
    finish(rest, sizeof rest, &n);
    out.write(rest, n);
}

} // namespace orrin
