/*
 * Tests line reading on prefetchable streams. With a null or empty end string the CR/LF rule
 * splits lines, and eolLength reports 0, 1 or 2 bytes of line end; an explicit end string splits
 * on that string instead. A bound limits the line length, peek forms consume nothing, and the
 * WithEol forms keep the line end in the result. referenceLines writes out the rule, and
 * TrickleIstream feeds a BufferedIstream a few bytes per call, so lines cross buffer edges; the
 * results must equal the reference and a flat PointerIstream.
 */
#include "orrin_buffered_istream.h"
#include "orrin_pointer_istream.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using orrin::cbytes;

cbytes view(const std::string& s) { return cbytes(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size())); }

std::string str(const orrin::String& s) { return std::string(s.c_str(), s.length()); }
std::string str(cbytes v) { return std::string(reinterpret_cast<const char*>(v.data), v.length); }

// Hands out its bytes in pieces whose sizes come from a seeded generator
// (1 means one byte per call), so lines straddle every buffer edge.
class TrickleIstream : public orrin::Istream {
public:
    TrickleIstream(std::string content, uint32_t maxPiece, uint32_t seed)
        : data(std::move(content)), maxPiece(maxPiece), rng(seed)
    {
    }
    // The end is known from the position alone, unlike StubbornIstream.
    bool isEnd() const override { return pos >= data.size(); }
    uint32_t read(uint8_t* target, uint32_t length) override
    {
        uint32_t n = next(length);
        // A null target lets skip share this path without copying.
        if (target != nullptr)
            std::copy(data.begin() + pos, data.begin() + pos + n, target);
        pos += n;
        return n;
    }
    using orrin::Istream::read;
    uint32_t skip(uint32_t length) override { return read(nullptr, length); }

private:
    uint32_t next(uint32_t length)
    {
        size_t left = data.size() - pos;
        // The piece size is uniform in 1..maxPiece; with maxPiece 1 every call gives one byte.
        uint32_t piece = std::uniform_int_distribution<uint32_t>(1, maxPiece)(rng);
        return static_cast<uint32_t>(std::min<size_t>({left, length, piece}));
    }

    std::string data;
    size_t pos = 0;
    uint32_t maxPiece;
    std::mt19937 rng;
};

using Lines = std::vector<std::pair<std::string, uint32_t>>;

Lines readLines(orrin::PrefetchableIstream& in, const char* eol, uint32_t maxLength = 0)
{
    Lines lines;
    while (!in.isEnd()) {
        // 99 marks a value readLine never set.
        uint32_t eolLength = 99;
        orrin::String line = in.readLine(maxLength, &eolLength, eol);
        lines.emplace_back(str(line), eolLength);
        // An empty line with no line end means nothing is left; stopping here keeps the loop from
        // running on while isEnd is still false.
        if (line.isEmpty() && eolLength == 0)
            break;
    }
    return lines;
}

// The CR/LF rule written out plainly: LF, CR LF, CR CR and a lone CR before
// another byte end a line; a CR at the very end stays in the line.
Lines referenceLines(const std::string& s)
{
    Lines lines;
    std::string line;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\n') {
            lines.emplace_back(line, 1);
            line.clear();
        } else if (c == '\r' && i + 1 < s.size()) {
            if (s[i + 1] == '\n' || s[i + 1] == '\r') {
                lines.emplace_back(line, 2);
                ++i;
            } else {
                lines.emplace_back(line, 1);
            }
            line.clear();
        } else {
            line += c;
        }
    }
    // Text left without a line end gets eolLength 0, so a final CR stays in the line: "x\r" gives
    // ("x\r", 0).
    if (!line.empty())
        lines.emplace_back(line, 0);
    return lines;
}

TEST(PrefetchableIstream, CrLfRuleSplitsLinesAndReportsTheirEnds)
{
    const std::string text("ab\r\ncd\ne\rf");
    orrin::PointerIstream in(view(text));
    // In "e\rf" the lone CR before f ends "e" with length 1, and "f" has no line end.
    EXPECT_EQ(readLines(in, nullptr), (Lines{{"ab", 2}, {"cd", 1}, {"e", 1}, {"f", 0}}));
    EXPECT_TRUE(in.isEnd());

    const struct {
        const char* text;
        Lines lines;
    } cases[] = {
        {"x\r", {{"x\r", 0}}},
        {"a\r\rb", {{"a", 2}, {"b", 0}}},
        {"\n\n", {{"", 1}, {"", 1}}},
        {"\r\n\r", {{"", 2}, {"\r", 0}}},
    };
    for (const auto& c : cases) {
        const std::string content(c.text);
        orrin::PointerIstream one(view(content));
        // An empty end string gives the same results as the CR/LF rule.
        EXPECT_EQ(readLines(one, ""), c.lines) << c.text;
    }
}

TEST(PrefetchableIstream, WithEolFormsKeepTheEndAndPeekConsumesNothing)
{
    const std::string text("ab\r\ncd");
    orrin::PointerIstream in(view(text));
    uint32_t eolLength = 0;
    EXPECT_EQ(str(in.peekLineWithEol(&eolLength, nullptr)), "ab\r\n");
    EXPECT_EQ(eolLength, 2u);
    EXPECT_EQ(str(in.peekLine(&eolLength, nullptr)), "ab");
    EXPECT_EQ(str(in.readLineWithEol(&eolLength, nullptr)), "ab\r\n");
    EXPECT_EQ(str(in.readLine(nullptr, nullptr)), "cd");
    // At the end, readLine gives an empty line with eolLength 0.
    EXPECT_EQ(str(in.readLine(&eolLength, nullptr)), "");
    EXPECT_EQ(eolLength, 0u);
}

TEST(PrefetchableIstream, ExplicitEolStringAndBound)
{
    const std::string dashes("a-b--c");
    orrin::PointerIstream in(view(dashes));
    uint32_t eolLength = 0;
    // A single dash is not an end; only "--" is.
    EXPECT_EQ(str(in.peekLine(&eolLength, "--")), "a-b");
    EXPECT_EQ(eolLength, 2u);
    in.readLine(&eolLength, "--");
    EXPECT_EQ(str(in.readLine(&eolLength, "--")), "c");
    EXPECT_EQ(eolLength, 0u);

    const std::string open("a-");
    orrin::PointerIstream tail(view(open));
    // A partial end string at the very end stays in the line.
    EXPECT_EQ(str(tail.peekLine(&eolLength, "--")), "a-");
    EXPECT_EQ(eolLength, 0u);

    const std::string longLine("abcdef\n");
    orrin::PointerIstream bounded(view(longLine));
    // The bound of 3 cuts "abc" before any line end, so eolLength is 0.
    EXPECT_EQ(str(bounded.peekLine(3, &eolLength, nullptr)), "abc");
    EXPECT_EQ(eolLength, 0u);
    const std::string crAtBound("ab\rc");
    orrin::PointerIstream crBound(view(crAtBound));
    // The CR falls inside the bound of 3, so it stays in the line and eolLength is 0.
    EXPECT_EQ(str(crBound.readLineWithEol(3, &eolLength, nullptr)), "ab\r");
    EXPECT_EQ(eolLength, 0u);
}

// Lines read through a buffered stream over a source that delivers one or a
// few bytes per call must come out exactly as from one flat view.
TEST(PrefetchableIstream, LinesAcrossBufferEdgesMatchTheRule)
{
    std::mt19937 rng(20261212);
    const char alphabet[] = {'a', 'b', '\r', '\n'};
    for (int round = 0; round < 40; ++round) {
        std::string text;
        // Length 0 is possible, and an empty text gives no lines.
        size_t length = std::uniform_int_distribution<size_t>(0, 300)(rng);
        for (size_t i = 0; i < length; ++i)
            text += alphabet[std::uniform_int_distribution<int>(0, 3)(rng)];
        Lines expected = referenceLines(text);

        orrin::PointerIstream flat(view(text));
        EXPECT_EQ(readLines(flat, nullptr), expected) << round;
        for (uint32_t maxPiece : {1u, 3u, 17u}) {
            auto source = orrin::IstreamPtr(new TrickleIstream(text, maxPiece, round));
            orrin::BufferedIstream buffered(source, 4096, 1024);
            EXPECT_EQ(readLines(buffered, nullptr), expected) << round << " piece " << maxPiece;
        }
    }
}

TEST(PrefetchableIstream, EolStringSplitAcrossPieces)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line" + std::to_string(i) + (i % 3 == 0 ? "-x--" : "--");
    auto source = orrin::IstreamPtr(new TrickleIstream(text, 2, 7));
    orrin::BufferedIstream buffered(source, 4096, 1024);
    Lines lines = readLines(buffered, "--");
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_EQ(lines[0], (std::pair<std::string, uint32_t>("line0-x", 2)));
    EXPECT_EQ(lines[199], (std::pair<std::string, uint32_t>("line199", 2)));
}

} // namespace
