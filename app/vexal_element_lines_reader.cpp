/*
 * Forwards every call to the inner line-counting reader and feeds each consumed character to
 * watch, which tracks the JSON structure. inString and escaped follow strings, and open is a stack
 * of the containers entered. elementNext makes the next non-blank character start a new element of
 * the innermost noted array, and that character's line is recorded.
 */
#include "vexal_element_lines_reader.h"

#include "orrin_char_bmp.h"

namespace vexal {

ElementLinesReader::ElementLinesReader(orrin::LineCountTranscodeReader& inner)
    : inner(inner), started(false), inString(false), escaped(false), elementNext(false)
{
}

ElementLinesReader::~ElementLinesReader() {}

orrin::CharCoding::CCS ElementLinesReader::ccs() const
{
    return inner.ccs();
}

bool ElementLinesReader::isEnd()
{
    return inner.isEnd();
}

orrin::xchar_t ElementLinesReader::read(char* ascii)
{
    // The structure of JSON is made of ASCII characters, whose codes are the
    // same in every set a script may be read in.
    const orrin::xchar_t c = inner.read(ascii);
    // Only consumed characters are watched; peek forwards untouched, so each character counts
    // once, when it is read.
    watch(static_cast<uint32_t>(c));
    return c;
}

orrin::xchar_t ElementLinesReader::peek(char* ascii)
{
    return inner.peek(ascii);
}

uint32_t ElementLinesReader::read(uint32_t* code)
{
    const uint32_t c = inner.read(code);
    watch(c);
    return c;
}

uint32_t ElementLinesReader::peek(uint32_t* code)
{
    return inner.peek(code);
}

uint32_t ElementLinesReader::readRun(uint32_t* codes, uint32_t max, const orrin::CharBmp& set, bool member)
{
    // Right after a backslash, the next character must go through watch on its own to clear
    // escaped; outside strings, the base readRun is used.
    if (!inString || escaped || codes == nullptr)
        return orrin::CharReader::readRun(codes, max, set, member);
    const uint32_t n = inner.readRun(codes, max, set, member);
    // Each code is watched, so a run that goes past the closing quote still leaves the string
    // state right.
    for (uint32_t i = 0; i < n; ++i)
        watch(codes[i]);
    return n;
}

orrin::CharCoding::CES ElementLinesReader::ces() const
{
    return inner.ces();
}

void ElementLinesReader::watch(uint32_t c)
{
    if (!started) {
        started = true;
        // The line of the first character read, which begins the value.
        root.line = inner.getLastLineNumber();
        beginValue(c, &root);
        return;
    }
    if (inString) {
        if (escaped)
            escaped = false;
        else if (c == '\\')
            escaped = true;
        else if (c == '"')
            inString = false;
        return;
    }
    if (orrin::CharBmp::FWSP.check(c))
        return;
    if (elementNext) {
        elementNext = false;
        // An empty array: a ']' right after '[' or a comma closes it without noting an element.
        if (c == ']') {
            close();
            return;
        }
        std::vector<ElementLines>& siblings = open.back()->elements;
        siblings.emplace_back();
        siblings.back().line = inner.getLastLineNumber();
        beginValue(c, &siblings.back());
        return;
    }
    switch (c) {
    case '"':
        inString = true;
        break;
    case '[':
    case '{':
        open.push_back(nullptr);
        break;
    case ']':
    case '}':
        close();
        break;
    case ',':
        // Commas of objects, and of arrays pushed as null, start nothing. In {"a":[1,2]} the inner
        // array was pushed as null, so neither of its elements is noted.
        elementNext = !open.empty() && open.back() != nullptr;
        break;
    default:
        break;
    }
}

void ElementLinesReader::beginValue(uint32_t c, ElementLines* node)
{
    switch (c) {
    case '"':
        inString = true;
        break;
    case '[':
        open.push_back(node);
        elementNext = true;
        break;
    case '{':
        open.push_back(nullptr);
        break;
    default:
        break;
    }
}

void ElementLinesReader::close()
{
    if (!open.empty())
        open.pop_back();
}

} // namespace vexal
