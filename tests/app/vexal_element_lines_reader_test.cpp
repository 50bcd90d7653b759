// The lines on which a value and the elements of its arrays start, noted
// while the JSON parser reads through the watching reader.
#include "vexal_element_lines_reader.h"

#include "orrin_json_value.h"
#include "orrin_line_count_transcode_reader.h"
#include "orrin_string_istream.h"
#include "orrin_transcode_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The noted lines as text: "line[element element ...]".
std::string show(const vexal::ElementLines& lines)
{
    std::string text = std::to_string(lines.line);
    if (lines.elements.empty())
        return text;
    text += "[";
    for (size_t i = 0; i < lines.elements.size(); ++i)
        text += (i == 0 ? "" : " ") + show(lines.elements[i]);
    return text + "]";
}

// Reads every value of the text; one shown entry per value.
std::vector<std::string> readAll(const std::string& text)
{
    orrin::IstreamPtr stream = orrin::smart_ptr<orrin::StringIstream>::create(orrin::String(text.c_str()));
    orrin::LineCountTranscodeReader reader(
        orrin::TranscodeUtil::createReader(stream, orrin::CharCoding::CES::UTF_8));
    std::vector<std::string> shown;
    for (;;) {
        uint32_t code = 0;
        while (!reader.isEnd() && (reader.peek(&code) == ' ' || code == '\n'))
            reader.read(&code);
        if (reader.isEnd())
            break;
        vexal::ElementLinesReader watched(reader);
        orrin::JsonValue value;
        value.parse(watched);
        shown.push_back(show(watched.getLines()));
    }
    return shown;
}

TEST(ElementLinesReader, NotesArrayElementsOnlyWhereArraysNestInArrays)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"{\"a\": 1}\n\n  [1,\n2, 3]", {"1", "3[3 4 4]"}},
        // Brackets, commas and escaped quotes inside strings are text.
        {"[\"a],[\\\"\",\n \"\\\\\",\n \"x\"]", {"1[1 2 3]"}},
        // Arrays inside objects are not noted; arrays inside arrays are.
        {"[\n{\"s\": [1,\n2]},\n[\n[],\n7]\n, []]", {"1[2 4[5 6] 7]"}},
        {"[]\n\"text\"\n[ ]", {"1", "2", "3"}},
        // Strings longer than the parser reads at once, with brackets,
        // commas and escapes on both sides of its runs.
        {"[\"" + std::string(300, 'a') + "],[\\\"" + std::string(600, ',') + "\\\\\",\n \"" +
             std::string(257, '[') + "\",\n[\"\\u0041" + std::string(256, ']') + "\"]]",
         {"1[1 2 3[3]]"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lines, readAll(c.text)) << c.text;
}

} // namespace
