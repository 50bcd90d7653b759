#ifndef VEXAL_ELEMENT_LINES_READER_H
#define VEXAL_ELEMENT_LINES_READER_H

#include "vexal_element_lines.h"

#include "orrin_char_reader.h"
#include "orrin_line_count_transcode_reader.h"

#include <cstdint>
#include <vector>

namespace vexal {

// A character reader over a line-counting reader that watches the
// characters the JSON parser consumes through it and notes the line on
// which the value starts and, for an array, the line on which each element
// starts (recursively for arrays in arrays; elements of objects are not
// noted). It reads only what its caller reads. Meant for one value: a new
// reader for each.
class ElementLinesReader : public orrin::CharReader {
public:
    // The inner reader must outlive this one.
    explicit ElementLinesReader(orrin::LineCountTranscodeReader& inner);
    ~ElementLinesReader() override;

    // The inner reader's, with every consumed character watched.
    orrin::CharCoding::CCS ccs() const override;
    bool isEnd() override;
    orrin::xchar_t read(char* ascii) override;
    orrin::xchar_t peek(char* ascii) override;
    uint32_t read(uint32_t* code) override;
    uint32_t peek(uint32_t* code) override;
    // Inside a string, the inner reader's run, watched as it passes;
    // elsewhere one character at a time, since a character there may start
    // a noted element, whose line is its own.
    uint32_t readRun(uint32_t* codes, uint32_t max, const orrin::CharBmp& set, bool member) override;
    orrin::CharCoding::CES ces() const override;

    // The lines noted so far (complete once the value has been read).
    const ElementLines& getLines() const { return root; }

private:
    // Follows the JSON structure by one consumed character.
    void watch(uint32_t c);
    // The first character of a value that `node` notes (null: not noted).
    void beginValue(uint32_t c, ElementLines* node);
    void close();

    orrin::LineCountTranscodeReader& inner;
    ElementLines root;
    // The containers now open, innermost last: the entry of a noted array,
    // or null for an object or an array that is not noted.
    std::vector<ElementLines*> open;
    bool started;
    bool inString;
    bool escaped;
    // The next value character starts an element of the innermost array.
    bool elementNext;
};

} // namespace vexal

#endif
