/*
 * Encodes bytes as hexadecimal text through a format that is repeated once per input byte. In the
 * format, each %x or %X stands for the two digits of the current byte, and other characters are
 * copied as they are. setCharFormat parses the format into cells, and convert walks the cells for
 * each byte. When the output fills in the middle of a byte, convert keeps the byte and the cell
 * position so the next call resumes there. Bytes read from an Istream wait in input and are always
 * converted before new array input.
 */
#include "orrin_bin_to_hex.h"

#include "orrin_istream.h"
#include "orrin_large_fixed_buffer_pool.h"
#include "orrin_ostream.h"
#include "orrin_system.h"

namespace orrin {

namespace {

const char LOWER_DIGITS[] = "0123456789abcdef";
const char UPPER_DIGITS[] = "0123456789ABCDEF";

} // namespace

BinToHex::BinToHex() : partialPosition(0), partialByte(0)
{
    setCharFormat("%x");
}

BinToHex& BinToHex::setCharFormat(const char* format)
{
    if (format == nullptr) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    std::vector<Cell> parsed;
    bool hasSlot = false;
    // Example: "%X:" becomes high digit, low digit, ':', so byte 0xAB gives "AB:". "%x-%x" writes
    // the same byte twice, so 0x0F gives "0f-0f".
    for (const char* p = format; *p != 0; p++) {
        if (*p != '%') {
            parsed.push_back(Cell{LITERAL, *p});
        } else if (p[1] == '%') {
            parsed.push_back(Cell{LITERAL, '%'});
            p++;
        } else if (p[1] == 'x' || p[1] == 'X') {
            bool upper = p[1] == 'X';
            parsed.push_back(Cell{upper ? HIGH_UPPER : HIGH_LOWER, 0});
            parsed.push_back(Cell{upper ? LOW_UPPER : LOW_LOWER, 0});
            hasSlot = true;
            p++;
        } else {
            // A '%' followed by any other character, or one at the end of the format, falls here.
            ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid format: '%s'", format);
        }
    }
    if (!hasSlot) {
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Hex format required.");
    }
    // The cells are replaced only after the whole format has parsed, so a bad format leaves the
    // previous one in use.
    cells.swap(parsed);
    // Drops any byte left half-written under the old format.
    partialPosition = 0;
    return *this;
}

void BinToHex::init()
{
    input.clear();
    partialPosition = 0;
}

uint32_t BinToHex::convert(uint8_t* out, uint32_t outLen, const uint8_t* in, uint32_t inLen, uint32_t* inUsed)
{
    const uint32_t cellCount = uint32_t(cells.size());
    uint32_t written = 0;
    uint32_t taken = 0;
    for (;;) {
        // partialPosition 0 means no byte is in progress; a new byte is taken only when there is
        // both input and room.
        if (partialPosition == 0) {
            if (taken == inLen || written == outLen) {
                break;
            }
            partialByte = in[taken++];
        }
        for (uint32_t i = partialPosition; i < cellCount; i++) {
            // The output is full in the middle of a byte: the cell position is kept, and the next
            // call continues with the same partialByte.
            if (written == outLen) {
                partialPosition = i;
                *inUsed = taken;
                return written;
            }
            const Cell& cell = cells[i];
            char ch = cell.literal;
            switch (cell.kind) {
            case LITERAL: break;
            case HIGH_LOWER: ch = LOWER_DIGITS[partialByte >> 4]; break;
            case LOW_LOWER: ch = LOWER_DIGITS[partialByte & 15]; break;
            case HIGH_UPPER: ch = UPPER_DIGITS[partialByte >> 4]; break;
            case LOW_UPPER: ch = UPPER_DIGITS[partialByte & 15]; break;
            }
            out[written++] = uint8_t(ch);
        }
        partialPosition = 0;
    }
    *inUsed = taken;
    return written;
}

uint32_t BinToHex::convertAll(uint8_t* out, uint32_t outLen, const uint8_t* in, uint32_t inLen, uint32_t* inUsed)
{
    uint32_t written = 0;
    *inUsed = 0;
    // Bytes read from a stream earlier come before new input.
    while (!input.isEmpty()) {
        cbytes buffered = input.getReadable();
        uint32_t taken = 0;
        // A partial byte is finished before new bytes are taken, because convert resumes it first.
        written += convert(out + written, outLen - written, buffered.data, buffered.length, &taken);
        input.skip(taken);
        if (written == outLen) {
            return written;
        }
    }
    // convert also runs with no input, so that a byte still in progress gets completed.
    if (partialPosition != 0 || inLen != 0) {
        written += convert(out + written, outLen - written, in, inLen, inUsed);
    }
    return written;
}

void BinToHex::update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in, uint32_t inLen,
                      uint32_t* inUsed)
{
    checkArea(out, outLen);
    checkArea(in, inLen);
    checkCount(outUsed);
    checkCount(inUsed);
    *outUsed = 0;
    *inUsed = 0;
    *outUsed = convertAll(out, outLen, in, inLen, inUsed);
}

void BinToHex::update(Ostream& out, const uint8_t* in, uint32_t inLen, uint32_t* inUsed)
{
    checkArea(in, inLen);
    checkCount(inUsed);
    *inUsed = 0;
    LargeFixedBufferPool::ScopedBuffer lease;
    uint32_t consumed = 0;
    do {
        uint32_t taken = 0;
        uint32_t written = convertAll(lease.data, lease.size, in + consumed, inLen - consumed, &taken);
        out.write(lease.data, written);
        consumed += taken;
        *inUsed = consumed;
    } while (consumed < inLen || partialPosition != 0);
}

void BinToHex::update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, Istream& in)
{
    checkArea(out, outLen);
    checkCount(outUsed);
    *outUsed = 0;
    // The stream is read again only after the earlier read is fully converted, at most one large
    // buffer per call; a read of 0 leaves only a pending partial byte to write.
    if (input.isEmpty()) {
        input.setCapacity(LargeFixedBuffer::SIZE);
        bytes free = input.getWritable();
        uint32_t room = free.length < LargeFixedBuffer::SIZE ? free.length : LargeFixedBuffer::SIZE;
        input.fix(in.read(free.data, room));
    }
    uint32_t taken = 0;
    *outUsed = convertAll(out, outLen, nullptr, 0, &taken);
}

bool BinToHex::finish(uint8_t* out, uint32_t outLen, uint32_t* outUsed)
{
    checkArea(out, outLen);
    checkCount(outUsed);
    *outUsed = 0;
    // No new input: only buffered stream bytes and a partial byte are written.
    uint32_t taken = 0;
    *outUsed = convertAll(out, outLen, nullptr, 0, &taken);
    return isDrained();
}

void BinToHex::finish(Ostream& out)
{
    LargeFixedBufferPool::ScopedBuffer lease;
    while (!isDrained()) {
        uint32_t taken = 0;
        uint32_t written = convertAll(lease.data, lease.size, nullptr, 0, &taken);
        out.write(lease.data, written);
    }
}

} // namespace orrin
