/*
 * Decodes hexadecimal text into bytes, two characters per byte, with digits in either case. A lone
 * first digit carried between calls waits in pending. Decoded bytes that don't fit a caller's
 * array go to the overflow ring buffer, which the array-based update and finish calls drain first.
 * convert does the decoding into any Ostream, batching through a leased pooled buffer.
 */
#include "orrin_hex_to_bin.h"

#include "orrin_byte_cursor.h"
#include "orrin_istream.h"
#include "orrin_large_fixed_buffer_pool.h"
#include "orrin_ostream.h"
#include "orrin_round_buffer_ostream.h"
#include "orrin_switching_ostream.h"
#include "orrin_system.h"

namespace orrin {

namespace {

uint32_t hexValue(uint8_t ch)
{
    if (ch >= '0' && ch <= '9') {
        return ch - '0';
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    ORRIN_RAISE(ErrorCode::MALFORMED_DATA, "Invalid HEX string.");
}

} // namespace

HexToBin::HexToBin() : pending(0) {}

void HexToBin::init()
{
    overflow.clear();
    pending = 0;
}

uint32_t HexToBin::convert(Ostream& out, const cbytes& text, bool* stop)
{
    checkArea(text.data, text.length);
    LargeFixedBufferPool::ScopedBuffer lease;
    uint32_t filled = 0;
    ByteCursor cursor(text.data, text.length);
    uint8_t ch = 0;
    while (cursor.take(&ch)) {
        // Every character is checked as it is read, so a bad character raises even when it would
        // be the first half of a pair.
        uint32_t value = hexValue(ch);
        // pending holds the first digit's character, not its value; no hex digit is the byte 0, so
        // 0 means nothing is waiting. For example, 'a' then 'F' gives 0xAF.
        if (pending == 0) {
            pending = ch;
            continue;
        }
        lease.data[filled++] = uint8_t((hexValue(pending) << 4) | value);
        pending = 0;
        // The stop flag is checked only after a full lease has been written out, so up to one
        // lease of bytes can be decoded after it is set.
        if (filled == lease.size) {
            out.write(lease.data, filled);
            filled = 0;
            if (stop != nullptr && *stop) {
                // The count is of characters consumed, and it includes a half pair left in
                // pending.
                return cursor.consumed();
            }
        }
    }
    out.write(lease.data, filled);
    return cursor.consumed();
}

uint32_t HexToBin::decodeInto(uint8_t* out, uint32_t outLen, const uint8_t* in, uint32_t inLen, uint32_t* inUsed,
                              bool stopWhenFull)
{
    // Bytes left over from an earlier call are delivered before any new text is decoded; if they
    // fill out, *inUsed is left as the caller set it.
    uint32_t placed = overflow.read(out, outLen);
    if (placed == outLen || inLen == 0) {
        return placed;
    }
    RoundBufferOstream spill(&overflow);
    bool full = false;
    SwitchingOstream area(bytes(out + placed, outLen - placed), &spill, &full);
    *inUsed = convert(area, cbytes(in, inLen), stopWhenFull ? &full : nullptr);
    // The result counts bytes placed in out: outLen minus what remains unwritten in the array,
    // e.g. 16 - 6 = 10.
    return outLen - area.getRemaining().length;
}

void HexToBin::update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in, uint32_t inLen,
                      uint32_t* inUsed)
{
    checkArea(out, outLen);
    checkArea(in, inLen);
    checkCount(outUsed);
    checkCount(inUsed);
    *outUsed = 0;
    *inUsed = 0;
    if (outLen == 0) {
        return;
    }
    *outUsed = decodeInto(out, outLen, in, inLen, inUsed, true);
}

void HexToBin::update(Ostream& out, const uint8_t* in, uint32_t inLen, uint32_t* inUsed)
{
    checkArea(in, inLen);
    checkCount(inUsed);
    *inUsed = 0;
    *inUsed = convert(out, cbytes(in, inLen), nullptr);
}

void HexToBin::update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, Istream& in)
{
    checkArea(out, outLen);
    checkCount(outUsed);
    *outUsed = 0;
    if (outLen == 0) {
        return;
    }
    // The stream is not read while overflow still holds bytes, so earlier output is delivered
    // first.
    if (!overflow.isEmpty()) {
        *outUsed = overflow.read(out, outLen);
        return;
    }
    LargeFixedBufferPool::ScopedBuffer lease;
    uint32_t n = in.readAll(lease.data, outLen < lease.size ? outLen : lease.size);
    uint32_t used = 0;
    // Text taken from the stream is decoded in full; what does not fit
    // waits in the overflow buffer.
    *outUsed = decodeInto(out, outLen, lease.data, n, &used, false);
}

void HexToBin::checkComplete() const
{
    // A half pair left over at the end means an odd number of digits.
    if (pending != 0) {
        ORRIN_RAISE(ErrorCode::MALFORMED_DATA, "Invalid HEX string.");
    }
}

bool HexToBin::finish(uint8_t* out, uint32_t outLen, uint32_t* outUsed)
{
    checkArea(out, outLen);
    checkCount(outUsed);
    *outUsed = 0;
    checkComplete();
    *outUsed = overflow.read(out, outLen);
    // false means overflow still holds bytes and finish must be called again with more room.
    return overflow.isEmpty();
}

void HexToBin::finish(Ostream& out)
{
    checkComplete();
    // getReadable can return only one contiguous part of the ring, so parts are written and
    // skipped until it is empty.
    while (!overflow.isEmpty()) {
        cbytes part = overflow.getReadable();
        out.write(part.data, part.length);
        overflow.skip(part.length);
    }
}

} // namespace orrin
