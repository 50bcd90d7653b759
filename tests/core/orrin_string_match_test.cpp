#include "orrin_exception.h"
#include "orrin_string.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using orrin::String;

bool matches(const std::string& pattern, const std::string& text)
{
    String s(text.data(), static_cast<uint32_t>(text.size()));
    return s.xmatch(orrin::cstring(pattern.data(), static_cast<uint32_t>(pattern.size())));
}

// The code xmatch raises for the pattern, or 0 when it returns.
int32_t raisedCode(const std::string& pattern, const std::string& text)
{
    try {
        matches(pattern, text);
    } catch (const orrin::exception& e) {
        return e.getCode();
    }
    return 0;
}

std::string repeat(const std::string& unit, int times)
{
    std::string out;
    for (int k = 0; k < times; ++k)
        out += unit;
    return out;
}

struct MatchCase {
    const char* pattern;
    std::string text;
    bool expected;
};

TEST(StringMatch, SyntaxTable)
{
    const MatchCase cases[] = {
        // classes, repetition, whole-range rule
        {"[0-9]+", "123", true},
        {"[0-9]+", "12a", false},
        {"[a-c]+", "abcb", true},
        {"[^a-c]", "d", true},
        {"[^a-c]", "b", false},
        {"[\\d_]+", "1_2", true},
        {"[-a]+", "-a", true},
        {"[a-]+", "a-", true},
        {"[\\]]", "]", true},
        {"[^]", "x", true},
        {"[^]", "", false},
        {"[]", "", false},
        {"[]x", "x", false},
        {"[]x]", "x]", false},
        // ranges compare signed bytes: 0xE0 (-32) up to 'a' holds '0' and 0xF0, not 'b'
        {"[\xE0-a]", "0", true},
        {"[\xE0-a]", "\xF0", true},
        {"[\xE0-a]", "b", false},
        {"[a-\xE9]", "b", false},
        {".", "\n", true},
        {".", "", false},
        {"a.c", "abc", true},
        // escapes
        {"\\d\\d", "42", true},
        {"\\d", "x", false},
        {"\\s", " ", true},
        {"\\s", "\t", true},
        {"\\s", "\n", false},
        {"\\S", "\n", true},
        {"\\S", " ", false},
        {"\\w+", "aZ09", true},
        {"\\w", "_", false},
        {"\\w", "\xE9", false},
        {"\\W", "\xE9", true},
        {"\\W", "_", true},
        {"\\x+", "09afAF", true},
        {"\\x", "g", false},
        {"\\0", "0", true},
        {"\\0", std::string(1, '\0'), false},
        {"\\n", "n", true},
        {"a\\|b", "a|b", true},
        {"\\(\\)", "()", true},
        {"\\.", "x", false},
        // ordinary bytes where nothing can be quantified or closed
        {"a)", "a)", true},
        {"*a", "*a", true},
        {"+", "+", true},
        {"{2}", "{2}", true},
        {"(*)", "*", true},
        {"a*+", "aa+", true},
        // counted repetition
        {"a{2}", "aa", true},
        {"a{2}", "aaa", false},
        {"a{2,}", "aaaa", true},
        {"a{2,}", "a", false},
        {"a{1,2}", "aaa", false},
        {"a{3,1}", "aaa", true},
        {"a{3,1}", "aa", false},
        {"a{3,1}", "aaaa", false},
        {"a{0}b", "b", true},
        {"(ab){2}", "abab", true},
        {"(ab){2}", "ab", false},
        // greedy and lazy: the first path that reaches the end decides
        {"a*", "aaa", true},
        {"a*", "", true},
        {"a*?", "", true},
        {"a*?", "aaa", false},
        {"a+?", "aaa", false},
        {"a+?b", "aaab", true},
        {"a??", "a", false},
        {"a*a", "aaa", true},
        {"(a|ab)(c|bcd)(d*)", "abcd", true},
        {"a|bar|ab", "ab", false},
        {"ab|bar|a", "ab", true},
        {"a|bar|ab", "bar", true},
        {"(a|ab)c", "abc", true},
        {"a?(ab)?", "ab", false},
        // alternatives, empty ones and ignored leading bars
        {"a|", "", true},
        {"a|", "a", true},
        {"(a|)b", "b", true},
        {"(a||b)c", "bc", true},
        {"(a||b)c", "c", true},
        {"|a", "a", true},
        {"|a", "", false},
        {"(|a)", "", false},
        {"(a|b|c)+", "abcba", true},
        {"(a|b|c)+", "abd", false},
        // groups, captures and back-references
        {"(?:ab)+", "abab", true},
        {"(?:ab)+\\1", "ababab", false},
        {"(a|b)+\\1", "aba", true},
        {"(a|b)+\\1", "abb", false},
        {"(a)(b)\\2\\1", "abba", true},
        {"((a)b)\\2", "aba", true},
        {"((a))\\2", "aa", true},
        {"(a+)\\1", "aaaa", true},
        {"(a+)\\1", "aaa", false},
        {"(a\\1)", "aa", false},
        {"\\1", "", false},
        {"(a*)\\1*x", "aax", true},
        {"(a*)\\1*", "", true},
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)\\9", "abcdefghii", true},
        // repeated groups that can match the empty text end instead of looping
        {"(a*)*", "aaa", true},
        {"(a*)+b", "aaab", true},
        {"()*", "", true},
        {"(a|){3}b", "ab", true},
        {"(a*?)+b", "aab", true},
        // an unclosed group ends with the pattern
        {"(ab", "ab", true},
        // the empty pattern
        {"", "", true},
        {"", "a", false},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(std::string("pattern '") + c.pattern + "' text '" + c.text + "'");
        EXPECT_EQ(matches(c.pattern, c.text), c.expected);
    }
}

TEST(StringMatch, InvalidPatternsAreRejected)
{
    for (const char* pattern : {"[abc", "[", "[^", "abc\\", "[a\\", "a{", "a{x}", "a{2", "a{2,", "a{2,3", "a{,3}", "a{2x}"}) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(raisedCode(pattern, "a"), orrin::ErrorCode::MALFORMED_DATA);
    }
    try {
        matches("a{", "a");
        FAIL() << "no raise";
    } catch (const orrin::exception& e) {
        EXPECT_STREQ(e.what(), "Regex pattern is invalid or too complex.");
    }
}

// Groups reserve their three nodes while compiled; the limit is 31 nodes
// with the terminating one.
TEST(StringMatch, NodeLimit)
{
    struct LimitCase {
        std::string unit;
        int accepted;
        std::string text;
    };
    const LimitCase cases[] = {{"(a)", 28, "a"}, {"(a)+", 7, "a"}, {"aa?", 15, "aa"}, {"(?:a)", 28, "a"}};
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(raisedCode(repeat(c.unit, c.accepted), repeat(c.text, c.accepted)), 0);
        EXPECT_TRUE(matches(repeat(c.unit, c.accepted), repeat(c.text, c.accepted)));
        EXPECT_EQ(raisedCode(repeat(c.unit, c.accepted + 1), repeat(c.text, c.accepted + 1)), orrin::ErrorCode::MALFORMED_DATA);
    }
}

TEST(StringMatch, RangeAndArgumentChecks)
{
    String s("abcd");
    EXPECT_TRUE(s.xmatch(1, 3, "bc", 2));
    EXPECT_FALSE(s.xmatch(0, 3, "bc", 2));
    // begin above end: the range is empty and starts at end
    EXPECT_TRUE(s.xmatch(3, 1, "", 0));
    EXPECT_FALSE(s.xmatch(3, 1, "b", 1));
    // the pattern is a span: bytes after its length are not read
    EXPECT_TRUE(s.xmatch(0, 4, "abcdXYZ", 4));
    try {
        s.xmatch(0, 5, "a", 1);
        FAIL() << "no raise";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::INDEX_OUT_OF_RANGE);
    }
    try {
        s.xmatch(0, 4, nullptr, 1);
        FAIL() << "no raise";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
    }
    try {
        s.xmatch(0, 4, nullptr, 0);
        FAIL() << "no raise";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::MALFORMED_DATA);
    }
    // a match never reads beyond end, also for a back-reference
    String t("aab");
    EXPECT_TRUE(t.xmatch(0, 2, "(a)\\1", 5));
    EXPECT_FALSE(t.xmatch(0, 1, "(a)\\1", 5));
}

// Text from outside must not crash or hang the matcher: deep group
// repetition and runaway backtracking end in the "too complex" error, while
// a single repeated element handles long text.
TEST(StringMatch, BoundedWork)
{
    const std::string longRun(200000, 'a');
    EXPECT_TRUE(matches("[a]+", longRun));
    EXPECT_TRUE(matches("a*", longRun));
    EXPECT_EQ(raisedCode("(a)+", longRun), orrin::ErrorCode::MALFORMED_DATA);
    EXPECT_EQ(raisedCode("(a|a)*b", std::string(40, 'a')), orrin::ErrorCode::MALFORMED_DATA);
    EXPECT_EQ(raisedCode("()\\1{4000000000}", ""), 0);
}

// Random patterns without back-references, checked against python3's re:
// re.match takes the first path in the same priority order (alternatives
// left to right, greedy most first, lazy fewest first), so its match ends
// at the length exactly when xmatch holds. Quantified groups get bodies that
// cannot match the empty text, where the two treat empty iterations alike.
class PatternGenerator {
public:
    explicit PatternGenerator(uint32_t seed) : rng(seed) {}

    std::string pattern() { return alternatives(0, nullptr); }

    std::string text()
    {
        std::string t;
        int length = pick(7);
        for (int k = 0; k < length; ++k)
            t += "abc"[pick(3)];
        return t;
    }

private:
    int pick(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }

    std::string alternatives(int depth, bool* nullable)
    {
        int count = 1 + (pick(3) == 0 ? 1 + pick(2) : 0);
        std::string out;
        bool anyNullable = false;
        for (int k = 0; k < count; ++k) {
            bool seqNullable;
            out += (k > 0 ? "|" : "") + sequence(depth, &seqNullable);
            anyNullable = anyNullable || seqNullable;
        }
        if (nullable != nullptr)
            *nullable = anyNullable;
        return out;
    }

    std::string sequence(int depth, bool* nullable)
    {
        int count = 1 + pick(3);
        std::string out;
        *nullable = true;
        for (int k = 0; k < count; ++k) {
            bool itemNullable;
            out += item(depth, &itemNullable);
            *nullable = *nullable && itemNullable;
        }
        return out;
    }

    std::string item(int depth, bool* nullable)
    {
        std::string atom;
        bool atomNullable = false;
        int kind = pick(depth < 2 ? 7 : 5);
        switch (kind) {
        case 0:
            atom = "a";
            break;
        case 1:
            atom = "b";
            break;
        case 2:
            atom = ".";
            break;
        case 3:
            atom = "[ab]";
            break;
        case 4:
            atom = "[^a]";
            break;
        default:
            atom = std::string(kind == 5 ? "(" : "(?:") + alternatives(depth + 1, &atomNullable) + ")";
            break;
        }
        *nullable = atomNullable;
        if (atomNullable || pick(2) == 0)
            return atom;
        static const char* const quantifiers[] = {"?", "*", "+", "{2}", "{1,}", "{0,2}", "{1,3}"};
        int q = pick(7);
        *nullable = q == 0 || q == 1 || q == 5;
        return atom + quantifiers[q] + (pick(3) == 0 ? "?" : "");
    }

    std::mt19937 rng;
};

TEST(StringMatch, AgreesWithPythonRe)
{
    if (std::system("python3 -c 'pass' >/dev/null 2>&1") != 0)
        MISSING_PREREQUISITE() << "python3 is not installed";
    PatternGenerator generator(20261212);
    struct Pair {
        std::string pattern, text;
        bool ours;
    };
    std::vector<Pair> pairs;
    while (pairs.size() < 4000) {
        std::string pattern = generator.pattern();
        for (int k = 0; k < 4; ++k) {
            std::string text = generator.text();
            try {
                pairs.push_back(Pair{pattern, text, matches(pattern, text)});
            } catch (const orrin::exception& e) {
                ASSERT_EQ(e.getCode(), orrin::ErrorCode::MALFORMED_DATA) << pattern;
                break; // more nodes than the pattern language allows
            }
        }
    }
    char path[] = "/tmp/orrin_match_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        std::ofstream out(path);
        for (const Pair& p : pairs)
            out << p.pattern << '\t' << p.text << '\n';
    }
    std::string command = std::string("python3 -c \"import re,sys\n"
                                      "for line in open(sys.argv[1]):\n"
                                      "    p, t = line.rstrip('\\n').split('\\t')\n"
                                      "    m = re.match(p, t)\n"
                                      "    print(1 if m and m.end() == len(t) else 0)\" ") +
                          path;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    size_t index = 0;
    size_t disagreements = 0;
    char line[16];
    while (fgets(line, sizeof line, pipe) != nullptr && index < pairs.size()) {
        bool theirs = line[0] == '1';
        const Pair& p = pairs[index++];
        if (theirs != p.ours && ++disagreements <= 10)
            ADD_FAILURE() << "pattern '" << p.pattern << "' text '" << p.text << "': ours " << p.ours
                          << ", python " << theirs;
    }
    pclose(pipe);
    unlink(path);
    size_t matched = 0;
    for (const Pair& p : pairs)
        matched += p.ours ? 1 : 0;
    // both outcomes are well represented, so the comparison judges something
    EXPECT_GT(matched, pairs.size() / 10);
    EXPECT_GT(pairs.size() - matched, pairs.size() / 10);
    EXPECT_EQ(index, pairs.size());
    EXPECT_EQ(disagreements, 0u);
}

} // namespace
