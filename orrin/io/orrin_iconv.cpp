/*
 * Keeps a registry of CES translators keyed by encoding scheme and of CCS converters keyed by
 * source set, and uses them to encode Xstrings or to recode text between two schemes. encodeX
 * tries each translator for the target scheme in turn. For one translator, encodeThrough encodes
 * directly when the string's set is the translator's own or UCS-2/UCS-4; otherwise it makes one
 * converter step first. transcode goes through UCS-4 whenever the two schemes differ.
 */
#include "orrin_iconv.h"

#include "orrin_system.h"

namespace orrin {

namespace {

// Adds value under key. When the entry that find returns is equivalent under same, that entry is
// replaced instead; new entries are hinted at upper_bound so they follow existing entries with the
// same key.
template <class Map, class Key, class Value, class Same>
void addEntry(Map& map, Key key, const Value& value, Same same)
{
    auto first = map.find(key);
    if (first != map.end() && same(*first->second, *value))
        first->second = value;
    else
        map.emplace_hint(map.upper_bound(key), key, value);
}

} // namespace

void Iconv::addTranslator(const smart_ptr<CesTranslator>& translator)
{
    if (translator.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // Translators count as equivalent when they serve the same CCS, so a second one for the same
    // scheme and set replaces the one found.
    addEntry(translators, translator->ces(), translator,
             [](const CesTranslator& a, const CesTranslator& b) { return a.ccs() == b.ccs(); });
}

void Iconv::addConverter(const smart_ptr<CcsConverter>& converter)
{
    if (converter.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // Converters with the same source and the same target set are treated as equivalent.
    addEntry(converters, converter->sourceCcs(), converter,
             [](const CcsConverter& a, const CcsConverter& b) { return a.targetCcs() == b.targetCcs(); });
}

smart_ptr<CcsConverter> Iconv::findConverter(CharCoding::CCS source, CharCoding::CCS target) const
{
    auto range = converters.equal_range(source);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second->targetCcs() == target)
            return it->second;
    }
    // A null pointer means no converter is registered for this pair.
    return smart_ptr<CcsConverter>();
}

bool Iconv::encodeThrough(String& out, const Xstring& xs, const CesTranslator& translator) const
{
    const CharCoding::CCS tag = xs.getCcs();
    const CharCoding::CCS own = translator.ccs();
    if (tag == own) {
        encodeTranslation(out, xs, TRANSOP_ENCODE, translator);
        return true;
    }
    if (tag == CharCoding::CCS::UCS2) {
        encodeTranslation(out, xs, TRANSOP_FROM_UCS2, translator);
        return true;
    }
    if (tag == CharCoding::CCS::UCS4) {
        encodeTranslation(out, xs, TRANSOP_FROM_UCS4, translator);
        return true;
    }
    // Otherwise one converter step is tried, in this order: into the translator's own set, into
    // UCS-4, then into UCS-2. The first target with a registered converter decides the route.
    static const struct {
        bool toOwn;
        CharCoding::CCS target;
        TRANSOP op;
    } ROUTES[] = {
        {true, CharCoding::CCS::UCS4, TRANSOP_ENCODE},
        {false, CharCoding::CCS::UCS4, TRANSOP_FROM_UCS4},
        {false, CharCoding::CCS::UCS2, TRANSOP_FROM_UCS2},
    };
    for (const auto& route : ROUTES) {
        const CharCoding::CCS target = route.toOwn ? own : route.target;
        smart_ptr<CcsConverter> converter = findConverter(tag, target);
        if (converter.isNull())
            continue;
        Xstring converted(target);
        // The intermediate string keeps the source's secure flag.
        converted.setSecure(xs.isSecure());
        converter->convertEx(converted, xs.c_xstr(), xs.length());
        encodeTranslation(out, converted, route.op, translator);
        return true;
    }
    return false;
}

String Iconv::encodeX(CharCoding::CES ces, const Xstring& xs) const
{
    String out;
    out.setSecure(xs.isSecure());
    auto range = translators.equal_range(ces);
    for (auto it = range.first; it != range.second; ++it) {
        if (encodeThrough(out, xs, *it->second))
            return out;
        // out is emptied before the next translator is tried.
        out.clear();
    }
    // Reached when no translator for ces offers a route from the string's set.
    ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Character code set convertion is unavailable. CCS[%u(%s)] -> CES[%u(%s)].",
                 static_cast<uint32_t>(xs.getCcs()), CharCoding::getCcsName(xs.getCcs()), static_cast<uint32_t>(ces),
                 CharCoding::getCesName(ces));
}

String Iconv::transcode(CharCoding::CES from, CharCoding::CES to, const cstring& text, bool secure) const
{
    String out;
    out.setSecure(secure);
    // The same scheme on both sides copies the text unchanged.
    if (from == to) {
        out.append(text);
        return out;
    }
    auto source = translators.find(from);
    auto target = translators.find(to);
    if (source == translators.end() || target == translators.end())
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Character code set convertion is unavailable. CES[%u(%s)] -> CES[%u(%s)].",
                     static_cast<uint32_t>(from), CharCoding::getCesName(from), static_cast<uint32_t>(to),
                     CharCoding::getCesName(to));
    // The source translator decodes into UCS-4 code points, and the target translator encodes from
    // them.
    Xstring codePoints(CharCoding::CCS::UCS4);
    codePoints.setSecure(secure);
    source->second->toUcs4(codePoints, text);
    target->second->fromUcs4(out, codePoints);
    return out;
}

uint32_t Iconv::encodeTranslation(String& out, const cxstring& codes, TRANSOP op, const CesTranslator& translator)
{
    switch (op) {
    case TRANSOP_ENCODE:
        return translator.encode(out, codes);
    case TRANSOP_FROM_UCS2:
        return translator.fromUcs2(out, codes);
    case TRANSOP_FROM_UCS4:
        return translator.fromUcs4(out, codes);
    // Any op other than the three handled values raises.
    default:
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid trans-operation: %u.", static_cast<uint32_t>(op));
    }
}

} // namespace orrin
