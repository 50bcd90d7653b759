/*
 * Encodes code points as UTF-8, UTF-16 or UTF-32 bytes into a member buffer, which goes to the
 * stream when it reaches FLUSH_LIMIT and at finish. writeCode pairs surrogates across calls: a
 * high half waits in pendingHigh until the next call either completes it or turns it into U+FFFD.
 * emit encodes a value once and copies it count times. reset empties the buffer and queues the
 * byte order mark for schemes that carry one, and the destructor calls finish and only reports a
 * failure.
 */
#include "orrin_unicode_transcode_writer.h"

#include <cstring>

#include "orrin_system.h"
#include "orrin_unicode_util.h"

namespace orrin {

namespace {

constexpr uint32_t REPLACEMENT = 0xFFFD;

// These masks tell the halves apart: D800–DBFF is high and DC00–DFFF is low.
bool isHighSurrogate(uint32_t value) { return (value & 0xFFFFFC00) == 0xD800; }
bool isLowSurrogate(uint32_t value) { return (value & 0xFFFFFC00) == 0xDC00; }

void putUnit16(uint8_t* out, uint32_t unit, bool bigEndian)
{
    out[bigEndian ? 0 : 1] = static_cast<uint8_t>(unit >> 8);
    out[bigEndian ? 1 : 0] = static_cast<uint8_t>(unit);
}

} // namespace

UnicodeTranscodeWriter::UnicodeTranscodeWriter(OstreamPtr out, CharCoding::CES ces)
    : stream(std::move(out)), raw(nullptr), scheme(ces), pendingHigh(0), used(0)
{
    if (stream.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    switch (ces) {
    case CharCoding::CES::UTF_8:
    case CharCoding::CES::UTF_8N:
    case CharCoding::CES::UTF_16BE:
    case CharCoding::CES::UTF_16LE:
    case CharCoding::CES::UTF_32BE:
    case CharCoding::CES::UTF_32LE:
        break;
    default:
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Invalid encoding scheme. CES = %u", static_cast<uint32_t>(ces));
    }
    raw = stream.get();
}

UnicodeTranscodeWriter::~UnicodeTranscodeWriter()
{
    try {
        finish();
    } catch (...) {
        if (System::getEnabledLogger(nullptr, 2, 0x6403) != nullptr)
            System::report(nullptr, 4, ErrorCode::ILLEGAL_STATE, 0x6403, __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__,
                           "Failed to flush buffer.");
    }
}

CharCoding::CCS UnicodeTranscodeWriter::ccs() const { return CharCoding::CCS::UCS4; }

CharCoding::CES UnicodeTranscodeWriter::ces() const { return scheme; }

void UnicodeTranscodeWriter::write(xchar_t code) { writeCode(code, 1); }

uint32_t UnicodeTranscodeWriter::write(xchar_t code, uint32_t count) { return writeCode(code, count); }

void UnicodeTranscodeWriter::writeCode(uint32_t codePoint) { writeCode(codePoint, 1); }

uint32_t UnicodeTranscodeWriter::writeCode(uint32_t codePoint, uint32_t count)
{
    uint32_t left = count;
    // A low half completes the waiting high half and uses up one repetition, e.g. D83D then DE00
    // gives U+1F600. Anything else turns the lone high half into U+FFFD and is then handled on its
    // own below.
    if (left > 0 && pendingHigh != 0) {
        if (isLowSurrogate(codePoint)) {
            emit(UnicodeUtil::combineSurrogates(pendingHigh, codePoint), 1);
            --left;
        } else {
            emit(REPLACEMENT, 1);
        }
        pendingHigh = 0;
    }
    // A zero count writes nothing and leaves any pending high half waiting.
    if (left == 0)
        return count;
    if (isHighSurrogate(codePoint)) {
        // Only the last repetition can still meet its low half.
        emit(REPLACEMENT, left - 1);
        // E.g. D800 with count 3 writes two U+FFFD and keeps the third copy waiting.
        pendingHigh = codePoint;
        return count;
    }
    // A lone low half or a value past U+10FFFF is written as U+FFFD, count times.
    bool invalid = isLowSurrogate(codePoint) || codePoint > 0x10FFFF;
    emit(invalid ? REPLACEMENT : codePoint, left);
    return count;
}

// Returns the number of bytes put in out. Every caller passes a value that is neither a surrogate
// nor past U+10FFFF, so UTF-32 leaves its top byte zero.
uint32_t UnicodeTranscodeWriter::encodeCharacter(CharCoding::CES scheme, uint8_t* out, uint32_t codePoint)
{
    switch (scheme) {
    case CharCoding::CES::UTF_16BE:
    case CharCoding::CES::UTF_16LE: {
        bool bigEndian = scheme == CharCoding::CES::UTF_16BE;
        uint32_t second;
        uint32_t first = UnicodeUtil::encodeUtf16(&second, codePoint);
        putUnit16(out, first, bigEndian);
        // A zero second unit means the value fit in one unit, so only two bytes are written.
        if (second == 0)
            return 2;
        putUnit16(out + 2, second, bigEndian);
        return 4;
    }
    case CharCoding::CES::UTF_32BE:
        out[0] = 0;
        out[1] = static_cast<uint8_t>(codePoint >> 16);
        out[2] = static_cast<uint8_t>(codePoint >> 8);
        out[3] = static_cast<uint8_t>(codePoint);
        return 4;
    case CharCoding::CES::UTF_32LE:
        out[0] = static_cast<uint8_t>(codePoint);
        out[1] = static_cast<uint8_t>(codePoint >> 8);
        out[2] = static_cast<uint8_t>(codePoint >> 16);
        out[3] = 0;
        return 4;
    default:
        return UnicodeUtil::encodeUtf8(out, codePoint);
    }
}

void UnicodeTranscodeWriter::emit(uint32_t codePoint, uint32_t count)
{
    if (count == 0)
        return;
    uint8_t encoded[8];
    uint32_t size = encodeCharacter(scheme, encoded, codePoint);
    for (uint32_t i = 0; i < count; ++i) {
        std::memcpy(buffer + used, encoded, size);
        used += size;
        // Checked after every copy, so a large count goes out in several flushes.
        if (used >= FLUSH_LIMIT)
            flush();
    }
}

void UnicodeTranscodeWriter::flush()
{
    if (used == 0)
        return;
    // Emptied first: after a failed write the stream's state is unknown, and
    // writing the same bytes again could duplicate what did get through.
    uint32_t waiting = used;
    used = 0;
    raw->write(buffer, waiting);
}

// UTF_8N starts with an empty buffer and no mark. A pending high half is dropped here, not
// replaced.
void UnicodeTranscodeWriter::reset()
{
    used = 0;
    pendingHigh = 0;
    switch (scheme) {
    case CharCoding::CES::UTF_8:
        std::memcpy(buffer, CharCoding::BOM_UTF8, 3);
        used = 3;
        break;
    case CharCoding::CES::UTF_16BE:
        std::memcpy(buffer, CharCoding::BOM_UTF16BE, 2);
        used = 2;
        break;
    case CharCoding::CES::UTF_16LE:
        std::memcpy(buffer, CharCoding::BOM_UTF16LE, 2);
        used = 2;
        break;
    case CharCoding::CES::UTF_32BE:
        std::memcpy(buffer, CharCoding::BOM_UTF32BE, 4);
        used = 4;
        break;
    case CharCoding::CES::UTF_32LE:
        std::memcpy(buffer, CharCoding::BOM_UTF32LE, 4);
        used = 4;
        break;
    default:
        break;
    }
}

void UnicodeTranscodeWriter::finish()
{
    // A high half still waiting at the end has no partner, so it is written as U+FFFD before the
    // last flush.
    if (pendingHigh != 0) {
        pendingHigh = 0;
        emit(REPLACEMENT, 1);
    }
    flush();
}

} // namespace orrin
