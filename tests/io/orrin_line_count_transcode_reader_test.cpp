/*
 * Tests a reader wrapper that counts lines while passing characters through from a transcoding
 * reader. linesWhileReading records getLineNumber before any read and after each single-character
 * read. The tests compare that series with worked expectations over UTF-8, US-ASCII, two-byte
 * units after a byte order mark, and Python's splitlines. One more test covers setLineNumber,
 * getLastLineNumber, peeks that count nothing, the passed-through ccs and ces, and the error for a
 * null reader.
 */
#include "orrin_line_count_transcode_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "char_test_support.h"
#include "orrin_exception.h"
#include "orrin_transcode_util.h"
#include "prerequisite.h"

using namespace orrin;

namespace {

// getLineNumber before the first read and after each read.
std::vector<uint32_t> linesWhileReading(const std::string& bytes, CharCoding::CES ces = CharCoding::CES::UTF_8,
                                        bool asciiForm = false)
{
    auto counter = smart_ptr<LineCountTranscodeReader>::create(
        TranscodeUtil::createReader(smart_ptr<char_test::ChunkIstream>::create(bytes), ces));
    // The first entry is taken before any read, so a series always has one more entry than
    // characters read, and an empty input gives just {1}.
    std::vector<uint32_t> lines{counter->getLineNumber()};
    while (!counter->isEnd()) {
        // Both forms pass a null target, and only the line number after each read is recorded.
        if (asciiForm)
            counter->read(static_cast<char*>(nullptr));
        else
            counter->read(static_cast<uint32_t*>(nullptr));
        lines.push_back(counter->getLineNumber());
    }
    return lines;
}

} // namespace

TEST(LineCountTranscodeReader, CrLfAndCrLfEachEndOneLine)
{
    // a CR LF b CR c LF LF
    std::vector<uint32_t> expected{1, 1, 1, 2, 2, 3, 3, 4, 5};
    // Trace: start 1, after a 1, after the CR 1 (its LF comes next), after the LF 2, after b 2,
    // after the CR 3 (c follows, so it counts at once), after c 3, after each LF 4 and 5.
    EXPECT_EQ(linesWhileReading("a\r\nb\rc\n\n"), expected);
    EXPECT_EQ(linesWhileReading("a\r\nb\rc\n\n", CharCoding::CES::UTF_8, true), expected);
    EXPECT_EQ(linesWhileReading("a\r\nb\rc\n\n", CharCoding::CES::US_ASCII), expected);
    EXPECT_EQ(linesWhileReading(std::string("\xFF\xFE" "a\0\r\0\n\0b\0\r\0c\0\n\0\n\0", 18)), expected);
    // A CR at the very end has nothing after it, so it completes its line at once: {1, 2}.
    EXPECT_EQ(linesWhileReading("\r"), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(linesWhileReading(""), (std::vector<uint32_t>{1}));
}

TEST(LineCountTranscodeReader, LastLineSetLineAndPassThrough)
{
    auto counter = smart_ptr<LineCountTranscodeReader>::create(TranscodeUtil::createReader(
        smart_ptr<char_test::ChunkIstream>::create("x\ny"), CharCoding::CES::UTF_8));
    // setLineNumber moves both the current and the last line number.
    counter->setLineNumber(10);
    EXPECT_EQ(counter->getLineNumber(), 10u);
    EXPECT_EQ(counter->getLastLineNumber(), 10u);
    uint32_t code = 0;
    // A peek returns the next character but leaves the count at 10.
    EXPECT_EQ(counter->peek(&code), 0x78u);
    EXPECT_EQ(counter->getLineNumber(), 10u);
    char ascii = 0;
    EXPECT_EQ(counter->peek(&ascii), 0x78u);
    EXPECT_EQ(counter->read(&code), 0x78u);
    EXPECT_EQ(counter->read(&code), 0x0Au);
    EXPECT_EQ(counter->getLastLineNumber(), 10u);
    EXPECT_EQ(counter->getLineNumber(), 11u);
    EXPECT_EQ(counter->read(&ascii), 0x79u);
    EXPECT_EQ(ascii, 'y');
    EXPECT_EQ(counter->getLastLineNumber(), 11u);
    EXPECT_TRUE(counter->isEnd());
    // Reading at the end counts nothing.
    EXPECT_EQ(counter->read(&code), 0u);
    EXPECT_EQ(counter->getLineNumber(), 11u);
    EXPECT_EQ(counter->ccs(), CharCoding::CCS::UCS4);
    // The reported scheme is UTF_8N, not the UTF_8 passed to createReader.
    EXPECT_EQ(counter->ces(), CharCoding::CES::UTF_8N);
    try {
        // A null reader pointer is rejected in the constructor with ARGUMENT_REQUIRED.
        LineCountTranscodeReader empty{TranscodeReaderPtr()};
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), static_cast<int32_t>(orrin::ErrorCode::ARGUMENT_REQUIRED));
        EXPECT_STREQ(e.what(), "Transcode reader is required.");
    }
}

// Python's own line splitting (str.splitlines over text that holds no line
// break but CR and LF) tells on which line each character stands.
TEST(LineCountTranscodeReader, AgreesWithPythonSplitlines)
{
    // Without python3 the test stops through MISSING_PREREQUISITE instead of failing.
    if (!char_test::havePython())
        MISSING_PREREQUISITE() << "/usr/bin/python3 is not installed";
    // The fixed seed makes the 2000-character text the same on every run.
    std::mt19937 rng(99);
    static const char PIECES[] = {'a', 'b', '\r', '\n', ' '};
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += PIECES[rng() % sizeof(PIECES)];
    // The trailing CR covers the lone CR at the very end.
    text += "\r";
    // For each prefix: 1 + the lines it completes, where a CR whose LF is
    // still to come has not completed its line yet.
    std::string script =
        "import sys\n"
        "t = sys.stdin.buffer.read().decode('ascii')\n"
        "out = []\n"
        "for i in range(len(t) + 1):\n"
        "    p = t[:i]\n"
        "    n = sum(1 for l in p.splitlines(True) if l[-1] in '\\r\\n')\n"
        "    if p.endswith('\\r') and t[i:i + 1] == '\\n':\n"
        "        n -= 1\n"
        "    out.append(str(n + 1))\n"
        "print(' '.join(out))\n";
    char_test::TempFile file;
    {
        std::ofstream f(file.path);
        f << script;
    }
    // The script reads the text on stdin and prints one count for each prefix length from 0 to the
    // text length, the same positions as the entries from linesWhileReading.
    std::string expected = char_test::run("/usr/bin/python3 " + file.path, text);
    std::string actual;
    for (uint32_t line : linesWhileReading(text))
        actual += (actual.empty() ? "" : " ") + std::to_string(line);
    // Python's print ends its output with a newline.
    EXPECT_EQ(actual + "\n", expected);
}
