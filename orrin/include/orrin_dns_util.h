#ifndef ORRIN_DNS_UTIL_H
#define ORRIN_DNS_UTIL_H

#include "orrin_bytes.h"
#include "orrin_cstring.h"
#include "orrin_string.h"

#include <cstdint>

namespace orrin {

// Domain names in the wire form of DNS messages, with message compression,
// and the classification of dotted names given as text.
//
// Text form: labels separated by ".", an optional final "."; no escapes, the
// bytes of a label are taken as they are. Wire form: labels of a length byte
// and that many bytes, ended by a zero byte or by a two-byte pointer (top
// two bits set, low 14 bits the offset of an earlier position of the
// message from which the rest of the name is read). Offsets count from the
// first header byte; no name starts inside the 12-byte header, so a result
// of 0 always means failure.
//
// Every name, read or written, takes at most 255 octets on the wire (its
// length bytes, label bytes and final zero byte; pointers are followed, not
// counted), so a name never expands beyond 253 bytes of text however its
// pointers are chained. A pointer must point strictly below the start of
// the name (or partial name) it belongs to, which makes every pointer chain
// move backwards; a name that follows more than 128 pointers is refused as
// well, so a crafted message cannot make one read walk the whole message.
class DnsUtil {
public:
    static constexpr uint32_t HEADER_SIZE = 12;
    static constexpr uint32_t MAX_NAME_OCTETS = 255;
    static constexpr uint32_t MAX_LABEL_LENGTH = 63;
    static constexpr uint32_t MAX_POINTER_HOPS = 128;
    // Compression points only to names that begin in the first kilobyte.
    static constexpr uint32_t MAX_COMPRESSION_TARGET = 1023;

    // Bits of classifyName.
    static constexpr uint32_t NAME_FINAL_DOT = 1;
    static constexpr uint32_t NAME_VALID = 2;
    static constexpr uint32_t NAME_MULTI_LABEL = 4;

    // Appends the text of the name at offset to out (the caller clears it
    // first) and returns the offset just past the name's last byte at that
    // place (past the pointer when it ends with one), or 0 when the message
    // is null, the offset lies in the header or not below length, a label
    // or pointer is cut off, the terminator is missing, a pointer does not
    // point below the start of its name, or the name is too long. Labels
    // are followed by "."; the final "." goes when the zero byte follows a
    // label directly (a name ending in a pointer to a lone zero byte keeps
    // it); the root name gives empty text. On failure out keeps what was
    // appended so far. Never raises except for lack of memory.
    static uint32_t readName(String& out, const uint8_t* message, uint32_t length, uint32_t offset);
    // The result readName would give, without producing text.
    static uint32_t skipName(const uint8_t* message, uint32_t length, uint32_t offset) noexcept;

    // Writes name at offset of a buffer of the given length (the room),
    // each suffix compressed against the message before offset; returns the
    // offset just past the written name, or 0 when the buffer is null or not
    // longer than the header, the offset lies in the header or not below
    // the length, the name is invalid (an empty label other than a final
    // ".", a label over 63 bytes, more than 255 octets) or it does not fit.
    // "." and the empty text are the root name. Bytes already written stay.
    static uint32_t writeName(uint8_t* message, uint32_t length, uint32_t offset, const cstring& name) noexcept;
    // Appends name to a message that holds at least its header, compressed
    // against what the message holds. An invalid name raises ErrorCode::MALFORMED_DATA
    // "Invalid FQDN: '%.*s'" and leaves the message's length unchanged.
    static void writeName(Bytes& message, const cstring& name);

    // The most bytes the wire form of a name of textLength bytes can take.
    static uint32_t estimateNameSize(uint32_t textLength) noexcept { return textLength + 2; }

    // The offset of an earlier occurrence of the labels of text (compared
    // ignoring ASCII case) among the first `written` bytes of the message,
    // to point to, or 0. The places searched are, in the order of the
    // header's counts, every question name, every record's owner name and
    // the start of its resource data read as a name; every label or pointer
    // position up to offset 1023 of those names is a candidate, and the first
    // from which exactly these labels read wins. The walk stops at the end
    // of the written part or at the first name that cannot be skipped.
    static uint32_t findCompressionTarget(const uint8_t* message, uint32_t written, const char* text,
                                          uint32_t textLength) noexcept;

    // 0 for an invalid name (empty, starting with ".", two "." in a row, or
    // holding white space below 0x80); otherwise NAME_VALID, plus
    // NAME_MULTI_LABEL with more than one label and NAME_FINAL_DOT when it
    // ends with ".".
    static uint32_t classifyName(const cstring& name) noexcept;
    // One label without a final dot.
    static bool isSingleLabelName(const cstring& name) noexcept { return classifyName(name) == NAME_VALID; }
};

} // namespace orrin

#endif
