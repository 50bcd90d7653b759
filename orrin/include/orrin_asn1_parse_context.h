#ifndef ORRIN_ASN1_PARSE_CONTEXT_H
#define ORRIN_ASN1_PARSE_CONTEXT_H

#include "orrin_asn1_parse_params.h"
#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_list.h"
#include "orrin_noncopyable.h"

#include <cstdint>

namespace orrin {

// The reading engine under Asn1Parser: walks BER (definite and indefinite
// lengths, primitive and constructed encodings) one header at a time. It
// caches the header it has looked at and keeps a stack of the constructed
// elements entered, so that no read passes the end of any of them and
// leaving checks that everything inside was read. Abstract over its source
// of octets (four operations); PointerAsn1ParseContext reads a memory block.
// One context belongs to one parser and one thread.
//
// Budget: the octets that may still be taken are the smallest remaining
// length of the definite elements on the stack, so an indefinite element
// inside a definite one is held to its ancestor's end; with no definite
// element entered the budget is unlimited (0xFFFFFFFF). Nesting (entered
// elements, the copy routines included) is capped at MAX_DEPTH levels.
//
// Failures, all with ErrorCode::ASN1_MALFORMED unless said otherwise:
// "Invalid ASN.1 format." for a malformed header; "ASN.1 tag field too
// short." where a header is required and none is left; "Incomplete ASN.1"
// when an element is left before its contents are used up; "ASN.1 stream
// too short." for a TLV or value longer than the budget; "ASN.1 value field
// too short." for a primitive indefinite value without its 00 00; "ASN.1
// value field too long." for a string longer than the budget; "Invalid
// constructed ASN.1 value." for a segment of another tag (an OCTET STRING
// segment is taken in any string but a BIT STRING); "Invalid constructed
// ASN.1 BitString value." for a constructed BIT STRING without segments;
// "Invalid ASN.1." for a primitive string of indefinite length.
// ErrorCode::MALFORMED_DATA "ASN.1 nesting too deep." beyond MAX_DEPTH
// levels and "Invalid ASN.1 BitString value." for a BIT STRING whose
// unused-bits count is above 7, is not zero in a segment before the last or
// comes with no data octets. Null buffer, budget or result pointers raise
// ErrorCode::ARGUMENT_REQUIRED. After a raise the context is abandoned.
class Asn1ParseContext : private noncopyable {
public:
    static constexpr uint32_t INDEFINITE = 0xFFFFFFFF;
    static constexpr uint32_t UNLIMITED = 0xFFFFFFFF;
    static constexpr uint32_t MAX_DEPTH = 64;

    // Outcome of fetching a header.
    enum FETCH_STATUS : int32_t {
        FETCH_MALFORMED = -1, // the header breaks the encoding or its length does not fit
        FETCH_END = 0,        // no octet left in the source or in the budget
        FETCH_CACHED = 1,     // a header is cached
    };

    Asn1ParseContext() = default;
    virtual ~Asn1ParseContext();

    // The source. fetchTagAndLen caches the next header (if none is cached)
    // without moving; skipTagAndLen fetches if needed, then moves past the
    // header and counts it. read and skip take min(n, octets left, budget)
    // octets of value (read raises ErrorCode::ARGUMENT_REQUIRED for a null
    // buffer with n > 0) and return how many.
    virtual FETCH_STATUS fetchTagAndLen() = 0;
    virtual FETCH_STATUS skipTagAndLen() = 0;
    virtual uint32_t read(uint8_t* buffer, uint32_t n) = 0;
    virtual uint32_t skip(uint32_t n) = 0;

    // Fetches the next header: false at the end, and false for the 00 00
    // marker inside an indefinite innermost element (the marker stays
    // cached, so leave finds it); true otherwise. The read form also
    // consumes a header it reports.
    bool peekTagAndLenCalmly();
    bool readTagAndLenCalmly();
    // The same, raising "ASN.1 tag field too short." instead of answering
    // false; they return the identifier octets, or their tag32
    // (Asn1Util::decodeTag32 and its errors).
    const Bytes& peekTagAndLen();
    const Bytes& readTagAndLen();
    uint32_t peekTag32AndLen();
    uint32_t readTag32AndLen();
    // Fetches the next header, replaces its cached identifier octets by
    // those of `replacement` and returns the tag32 it had (IMPLICIT tags: the
    // following typed read sees the universal tag).
    uint32_t peekTag32AndLenXchg(uint32_t replacement);
    // Consumes the cached header, if any.
    void dropCachedTagAndLen();
    // The cached header is exactly 00 00; nothing cached raises
    // ErrorCode::ILLEGAL_STATE "ASN.1 tag and length is not cached.".
    bool isEocTagAndLen() const;
    // read until n octets have arrived; an early end raises
    // ErrorCode::END_OF_STREAM.
    uint32_t readFully(uint8_t* buffer, uint32_t n);

    // Enters the element whose header was read last (consuming a cached
    // one) and returns the depth before (0 for the outermost).
    uint32_t enter();
    // Leaves the innermost element: a definite one must be used up, an
    // indefinite one must be followed by its 00 00, which is consumed. The
    // element becomes the current header again. An empty stack raises
    // ErrorCode::INDEX_OUT_OF_RANGE.
    void leave();
    // Leaves elements until the depth equals level.
    void leave(uint32_t level);
    // The innermost element has no more contents. An empty stack raises
    // ErrorCode::INDEX_OUT_OF_RANGE.
    bool eoc();
    uint32_t getDepth() const noexcept { return static_cast<uint32_t>(stack.size()); }

    // Appends the next whole TLV as encoded; returns the octets appended.
    uint32_t readTlvAddToBytes(Bytes& out, uint32_t* budget);
    // Appends the value of the element whose header was just read (tag
    // octets and value length as given); an indefinite value keeps its
    // closing 00 00. Returns the octets appended.
    uint32_t readValueAddToBytes(Bytes& out, const cbytes& tagOctets, uint32_t length, uint32_t* budget);
    // The same with the budget of the innermost element, into new buffers
    // (the secure one is wiped when released). The value forms give what is
    // left of a definite value; an indefinite value read in part (or left)
    // raises ErrorCode::ILLEGAL_STATE "ASN.1 value already read.".
    Bytes readTlv();
    Bytes readValue();
    Bytes readSecureValue();
    // Appends a string value, joining the segments of a constructed
    // encoding (each must carry the expected tag or be an OCTET STRING, the
    // constructed bit aside); the octets of the last segment go to
    // *lastSegmentLength.
    uint32_t readStringValueAddToBytes(Bytes& out, const cbytes& tagOctets, const cbytes& expectedTagOctets,
                                       uint32_t* budget, uint32_t* lastSegmentLength);
    // Appends the data octets of a BIT STRING (segments joined, their
    // unused-bits octets removed) and stores the unused-bits count.
    uint32_t readBitStringValueAddToBytes(Bytes& out, uint8_t* unusedBits, const cbytes& tagOctets,
                                          const cbytes& expectedTagOctets, uint32_t* budget);
    // The forms the parser uses: consume a cached header, take the
    // innermost budget and expect segments of the universal tag given.
    Bytes readStringValue(uint32_t expectedTag32);
    Bytes readSecureStringValue(uint32_t expectedTag32);
    Bytes readBitStringValue(uint8_t* unusedBits, uint32_t expectedTag32);
    Bytes readSecureBitStringValue(uint8_t* unusedBits, uint32_t expectedTag32);

    // The current header: fetched and not consumed (cached), or the one
    // consumed or left last.
    bool isCached() const noexcept { return cached; }
    const Bytes& getTagOctets() const noexcept { return tagOctets; }
    const Bytes& getHeaderOctets() const noexcept { return headerOctets; }
    uint32_t getLength() const noexcept { return length; }
    uint32_t getHeaderLength() const noexcept { return headerLength; }
    // Value octets of the current element read so far.
    uint32_t getConsumed() const noexcept { return consumed; }

protected:
    // For the sources: the octets the innermost elements still allow.
    uint32_t getBudget() const noexcept;
    // Caches a header of headerLength octets whose first tagLength are the
    // identifier field.
    void cacheHeader(const uint8_t* header, uint32_t tagLength, uint32_t headerLength, uint32_t length);
    // Forgets the current header after a fetch found none.
    void clearHeader() noexcept;
    // The cached header was taken from the source.
    void countHeader();
    // n value octets were taken from the source.
    void countValue(uint32_t n);

private:
    bool headerIsEoc() const noexcept;
    bool insideIndefinite() const noexcept;
    void checkDepth() const;
    Bytes readValueInto(Bytes out);
    Bytes readStringInto(Bytes out, uint32_t expectedTag32);
    Bytes readBitStringInto(Bytes out, uint8_t* unusedBits, uint32_t expectedTag32);
    uint32_t copyPrimitive(Bytes& out, uint32_t n);
    uint32_t copyIndefinitePrimitive(Bytes& out, uint32_t* budget);
    uint32_t copyConstructed(Bytes& out, uint32_t length, uint32_t* budget);
    uint32_t copyBitStringSegment(Bytes& out, uint8_t* unusedBits, uint32_t* budget);

    bool cached = false;
    Bytes headerOctets;
    Bytes tagOctets;
    uint32_t length = 0;
    uint32_t headerLength = 0;
    uint32_t consumed = 0;
    List<Asn1ParseParams> stack;
};

} // namespace orrin

#endif
