#ifndef ORRIN_ICONV_H
#define ORRIN_ICONV_H

#include <cstdint>
#include <map>

#include "orrin_ccs_converter.h"
#include "orrin_ces_translator.h"
#include "orrin_noncopyable.h"
#include "orrin_smart_ptr.h"
#include "orrin_string.h"
#include "orrin_xstring.h"

namespace orrin {

// Converts text between the library's encodings with its own translators
// and converters, never with the operating system's character-set
// converters. It registers encoding-scheme translators by their scheme and
// character-set converters by their source set; once filled it is only
// read, so any number of threads may convert through it at once.
// Conversions return new strings and never change the registry; a failed
// call leaves it untouched.
class Iconv : private noncopyable {
public:
    // How a translator takes a sequence of codes.
    enum TRANSOP : uint32_t {
        // encode: codes of the translator's own set.
        TRANSOP_ENCODE = 0,
        // fromUcs2: UTF-16 units.
        TRANSOP_FROM_UCS2 = 1,
        // fromUcs4: code points.
        TRANSOP_FROM_UCS4 = 2,
    };

    Iconv() = default;

    // Registers under its ces(): replaces the first translator of that scheme
    // when it has the same ccs(), else comes after those of the scheme.
    void addTranslator(const smart_ptr<CesTranslator>& translator);
    // Registers under its source set: replaces the first converter of that
    // source when it has the same target, else comes after the others.
    void addConverter(const smart_ptr<CcsConverter>& converter);
    // The first converter from source to target; empty when there is none.
    smart_ptr<CcsConverter> findConverter(CharCoding::CCS source, CharCoding::CCS target) const;

    // The codes of xs, read in the set it is tagged with, encoded in the
    // scheme: the translators of the scheme are tried in registration order
    // and the first with a route from the tag to its set (the same set,
    // UTF-16 units, code points, or a registered converter to its set, to
    // UCS4 or to UCS2) produces the result. Without one it raises ErrorCode::UNSUPPORTED
    // "Character code set convertion is unavailable. CCS[%u(%s)] ->
    // CES[%u(%s)].". The result is secure when xs is.
    String encodeX(CharCoding::CES ces, const Xstring& xs) const;
    // The bytes re-encoded through code points: decoded by the first
    // translator of from, encoded by the first of to, so characters the
    // target lacks take its replacement. from = to copies the bytes as they
    // are. A scheme without a translator raises ErrorCode::UNSUPPORTED "Character code set
    // convertion is unavailable. CES[%u(%s)] -> CES[%u(%s)].". With secure,
    // the result and the code points on the way are secure.
    String transcode(CharCoding::CES from, CharCoding::CES to, const cstring& text, bool secure = false) const;

    // Appends the codes with the translator operation op selects; another
    // value raises ErrorCode::INVALID_ARGUMENT "Invalid trans-operation: %u.".
    static uint32_t encodeTranslation(String& out, const cxstring& codes, TRANSOP op,
                                      const CesTranslator& translator);

private:
    // The codes converted into the translator's reach and encoded; false
    // when there is no route.
    bool encodeThrough(String& out, const Xstring& xs, const CesTranslator& translator) const;

    std::multimap<CharCoding::CCS, smart_ptr<CcsConverter>> converters;
    std::multimap<CharCoding::CES, smart_ptr<CesTranslator>> translators;
};

typedef smart_ptr<Iconv> IconvPtr;

} // namespace orrin

#endif
