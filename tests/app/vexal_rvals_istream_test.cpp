/*
 * Checks that vexal::RvalsIstream, wrapped around a source stream, replaces $NAME and ${NAME}
 * references with values from an orrin::StringParams map and expands rand.* expressions, leaving
 * everything else as text. expandEveryWay runs one text through each pairing of source step and
 * read size and requires identical output, so a reference split across any buffer edge must expand
 * the same way. The remaining tests cover the character sets of random values, malformed
 * expressions, where reads and skips stop, argument checks and errors raised by the source.
 */
#include "payloads_test_support.h"
#include "vexal_rvals_istream.h"

#include "orrin_pointer_istream.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace payloadstest;

namespace {

// Read sizes of 66 to 68 sit next to the name limits tested below (64 bytes in braces, 66 bytes
// plain); 100000 is larger than any text built here.
const uint32_t READ_SIZES[] = {1, 2, 3, 7, 66, 67, 68, 4096, 100000};
// A step of 1 hands a reference to the expander one byte at a time; 1000000 hands over every text
// here in one piece.
const uint32_t SOURCE_STEPS[] = {1, 2, 5, 64, 67, 8191, 1000000};

// Where two long texts part, for messages that stay readable.
std::string difference(const std::string& a, const std::string& b)
{
    // Stops at the first mismatch or at the end of the shorter text, so "abc" against "abd" gives
    // 2.
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    // Reports equality only when both texts end together; "ab" against "abc" gives "differ at 2:
    // '' vs 'c'".
    if (at == a.size() && at == b.size())
        return "";
    return "differ at " + std::to_string(at) + ": '" + a.substr(at, 40) + "' vs '" + b.substr(at, 40) + "'";
}

// Expands the text for every pairing of source step and read size; all must
// agree, and the common result is returned.
std::string expandEveryWay(const std::string& text, const orrin::StringParams& variables)
{
    // The first pairing's output is the reference for all later ones. haveFirst is needed because
    // an empty output is valid, as in the case "" -> "".
    std::string first;
    bool haveFirst = false;
    for (uint32_t step : SOURCE_STEPS) {
        for (uint32_t chunk : READ_SIZES) {
            // 7 steps times 9 read sizes gives 63 fresh streams per text, since each source is
            // consumed by one drain.
            vexal::RvalsIstream stream(orrin::smart_ptr<TrickleIstream>::create(text, step), variables);
            std::string out = drain(stream, chunk);
            EXPECT_TRUE(stream.isEnd());
            if (!haveFirst) {
                first = out;
                haveFirst = true;
            } else {
                EXPECT_EQ("", difference(first, out)) << "step " << step << ", read size " << chunk;
            }
        }
    }
    // A mismatch is only an EXPECT failure, so the first result is still returned for the caller
    // to compare.
    return first;
}

std::string expandOnce(const std::string& text, const orrin::StringParams& variables)
{
    // A single large step and read size, for tests where buffer edges are not the subject.
    vexal::RvalsIstream stream(orrin::smart_ptr<TrickleIstream>::create(text, 1000000), variables);
    return drain(stream, 4096);
}

struct Case {
    const char* input;
    const char* expected;
};

TEST(RvalsIstream, ExpandsReferencesWhateverTheReadSizes)
{
    std::string name64(64, 'n');
    std::string name65(65, 'n');
    std::string name66(66, 'p');
    std::string plain70 = name66 + "qrst";
    // The braced names hold a space, a '}' and a '$', which shows that a braced name takes every
    // byte up to the first '}'.
    orrin::StringParams variables = params({{"HOME", "/root"},
                                            {"HOMEx", "[HOMEx]"},
                                            {"rand.hex", "[rh]"},
                                            {"INNER", "$HOME and ${HOME}"},
                                            {"a b}c", "never"},
                                            {"a b", "[space]"},
                                            {"EMPTY", ""},
                                            {"-._", "[punct]"},
                                            {"x$y", "[dollar-name]"}});
    // Names of 64, 65 and 66 bytes probe the limits: at most 64 bytes inside braces and a plain
    // name cut after 66.
    variables.put(orrin::String(name64.c_str()), "[64]");
    variables.put(orrin::String(name65.c_str()), "[65]");
    variables.put(orrin::String(name66.c_str()), "[66]");
    std::string brace64 = "${" + name64 + "}";
    std::string brace65 = "${" + name65 + "}";
    std::string plain70Ref = "$" + plain70;
    // Traces: "$HOMEx" looks up the whole run "HOMEx", not "HOME". "$$HOME" keeps the first '$'
    // because no name follows it. Unknown names such as NOPE stay verbatim. The value of INNER is
    // not expanded again. A plain name may contain '.' but stops at '(', so "$rand.hex(8)" is a
    // variable lookup rather than an expression.
    const Case cases[] = {
        {"$HOME/x", "/root/x"},
        {"${HOME}x", "/rootx"},
        {"$HOMEx", "[HOMEx]"},
        {"$", "$"},
        {"$ ", "$ "},
        {"$$HOME", "$/root"},
        {"${}", "${}"},
        {"${}$HOME", "${}/root"},
        {"a${NOPE}b$HOME", "a${NOPE}b/root"},
        {"$NOPE-$HOME", "$NOPE-/root"},
        {"$INNER", "$HOME and ${HOME}"},
        {"$rand.hex(8)", "[rh](8)"},
        {"${a b}", "[space]"},
        {"${a b}c}", "[space]c}"}, // the first '}' closes the name
        {"${x$y}", "[dollar-name]"},
        {"${EMPTY}|$EMPTY|", "||"},
        {"$-._!", "[punct]!"},
        {"${HOME", "${HOME"},
        {"${HOME$HOME", "${HOME/root"},
        {"x${", "x${"},
        {"{$}", "{$}"},
        {"$HOME$HOME$HOME", "/root/root/root"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, expandEveryWay(c.input, variables)) << c.input;

    // Exactly 64 name bytes between the braces still expand.
    EXPECT_EQ("<[64]>", expandEveryWay("<" + brace64 + ">", variables));
    // A 65-byte name puts the '}' out of reach: the '$' is text, and so is
    // everything after it.
    EXPECT_EQ("<" + brace65 + ">", expandEveryWay("<" + brace65 + ">", variables));
    // A plain name is cut after 66 characters; the rest is text.
    EXPECT_EQ("[66]qrst", expandEveryWay(plain70Ref, variables));
}

// Long texts with references at every distance from the buffer's edges: the
// text is built from pieces whose expansions are known.
TEST(RvalsIstream, LongTextsExpandAcrossBufferRefills)
{
    std::string brace64(64, 'b');
    std::string plain66(66, 'p');
    orrin::StringParams variables = params({{"A", "alpha"}, {"LONG_NAME_B", "beta"}, {"E", ""}});
    variables.put(brace64.c_str(), "[64]");
    variables.put(plain66.c_str(), "[66]");
    std::string brace64Ref = "${" + brace64 + "}";
    std::string plain66Ref = "$" + plain66;
    // The two extra bytes fall beyond the 66-byte cut, so "xy" stays text after "[66]".
    std::string plain68Ref = plain66Ref + "xy";
    // The fixed seed makes each failing text reproducible.
    std::mt19937 rng(7);
    const char* refs[][2] = {{"$A", "alpha"},
                             {"${A}", "alpha"},
                             {"$LONG_NAME_B", "beta"},
                             {"${E}", ""},
                             {"$$A", "$alpha"},
                             {"${NOPE}", "${NOPE}"},
                             {"$ ", "$ "},
                             {"${LONG_NAME_B}", "beta"},
                             {"$", "$"},
                             {brace64Ref.c_str(), "[64]"},
                             {plain66Ref.c_str(), "[66]"},
                             {plain68Ref.c_str(), "[66]xy"}};
    for (uint32_t round = 0; round < 4; ++round) {
        std::string text;
        std::string expected;
        while (text.size() < 30000) {
            // Filler stays below 8, 70 or 300 bytes; rounds 2 and 3 share the 300 limit but draw
            // different texts.
            size_t filler = rng() % (round == 0 ? 8 : round == 1 ? 70 : 300);
            for (size_t i = 0; i < filler; ++i) {
                char ch = static_cast<char>('a' + rng() % 26);
                // Turning 'z' into a space puts a byte that is not a name character into the
                // filler.
                text += ch == 'z' ? ' ' : ch;
                expected += ch == 'z' ? ' ' : ch;
            }
            // A separator keeps a plain name from running into the filler.
            const auto& ref = refs[rng() % (sizeof(refs) / sizeof(refs[0]))];
            text += ref[0];
            text += '/';
            expected += ref[1];
            expected += '/';
        }
        // Each text exceeds 30000 bytes, so references land at many offsets relative to every read
        // size.
        EXPECT_EQ("", difference(expected, expandEveryWay(text, variables))) << "round " << round;
    }
}

TEST(RvalsIstream, RandomExpressionsDrawFromTheirAlphabets)
{
    struct Kind {
        const char* name;
        const char* alphabet;
    };
    const Kind kinds[] = {
        {"lower_alnum", "0123456789abcdefghijklmnopqrstuvwxyz"},
        {"upper_alnum", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"lower_alpha", "abcdefghijklmnopqrstuvwxyz"},
        {"upper_alpha", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"alnum", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"},
        {"hex", "0123456789ABCDEFabcdef"},
        {"digit", "0123456789"},
    };
    orrin::StringParams none;
    for (const Kind& kind : kinds) {
        // The angle brackets show that the expression replaces exactly its own bytes: 4000 drawn
        // characters plus 2 gives 4002.
        std::string out = expandOnce(std::string("<${rand.") + kind.name + "(4000)}>", none);
        ASSERT_EQ(4002u, out.size()) << kind.name;
        EXPECT_EQ('<', out.front());
        EXPECT_EQ('>', out.back());
        std::set<char> seen(out.begin() + 1, out.end() - 1);
        std::set<char> alphabet(kind.alphabet, kind.alphabet + strlen(kind.alphabet));
        // 4000 draws from at most 62 characters meet every one of them.
        EXPECT_EQ(alphabet, seen) << kind.name;
    }
    EXPECT_EQ(8u, expandOnce("${rand.hex(8)}", none).size());
    // A count of 0 expands to nothing and leaves the neighbours joined.
    EXPECT_EQ("ab", expandOnce("a${rand.bin(0)}b", none));
    std::string bin = expandOnce("${rand.bin(70000)}", none);
    EXPECT_EQ(70000u, bin.size());
    // bin draws raw bytes: 70000 draws are expected to show more than 250 of the 256 values.
    EXPECT_GT(std::set<char>(bin.begin(), bin.end()).size(), 250u);
    // Every reference draws afresh.
    EXPECT_NE(expandOnce("${rand.alnum(32)}", none), expandOnce("${rand.alnum(32)}", none));
}

TEST(RvalsIstream, MalformedRandomExpressionsStayText)
{
    orrin::StringParams none;
    // Each of these texts must come back unchanged, byte for byte.
    const char* kept[] = {
        "${rand.hex(4294967296)}", // beyond 32 bits: no expression, no wrap-around
        "${rand.hex(-1)}",        "${rand.hex()}",      "${rand.hex(8)x}", "${rand.hex(8}",
        "${rand.HEX(8)}",         "${rand.bin(0x10)}",  "${rand.(8)}",
    };
    for (const char* text : kept)
        EXPECT_EQ(text, expandOnce(text, none)) << text;
    // The largest count is an expression; its value is drawn while read.
    vexal::RvalsIstream huge(orrin::smart_ptr<TrickleIstream>::create("${rand.digit(4294967295)}", 100), none);
    uint8_t buffer[4096];
    uint64_t total = 0;
    for (int i = 0; i < 8; ++i)
        total += huge.read(buffer, sizeof(buffer));
    EXPECT_EQ(8u * sizeof(buffer), total);
    EXPECT_FALSE(huge.isEnd());
}

// A value that is itself large is streamed, and reads never mix text and
// value bytes.
TEST(RvalsIstream, ValueBytesAndTextComeInSeparateReads)
{
    orrin::StringParams variables = params({{"V", "value"}});
    // With a 64-byte buffer, everything could fit in one read if the stream did not split reads at
    // references.
    vexal::RvalsIstream stream(orrin::smart_ptr<TrickleIstream>::create("ab$V/cd", 100), variables);
    uint8_t buffer[64];
    std::vector<std::string> reads;
    uint32_t got;
    while ((got = stream.read(buffer, sizeof(buffer))) != 0)
        reads.emplace_back(reinterpret_cast<char*>(buffer), got);
    // Three reads: the text before the reference, the value, and the text after it.
    EXPECT_EQ((std::vector<std::string>{"ab", "value", "/cd"}), reads);
    EXPECT_TRUE(stream.isEnd());
    // A read after the end keeps returning 0.
    EXPECT_EQ(0u, stream.read(buffer, sizeof(buffer)));
}

TEST(RvalsIstream, SkipPassesOverExpandedOutput)
{
    orrin::StringParams variables = params({{"V", "0123456789"}});
    vexal::RvalsIstream stream(orrin::smart_ptr<TrickleIstream>::create("ab$V/cd", 3), variables);
    EXPECT_EQ(0u, stream.skip(0));
    // skip(5) returns only 2 because, like a read, it stops where the reference begins.
    EXPECT_EQ(2u, stream.skip(5)); // "ab"
    EXPECT_EQ(4u, stream.skip(4)); // "0123"
    EXPECT_EQ("456789/cd", drain(stream, 4));
    // At the end, skip returns 0 whatever is asked.
    EXPECT_EQ(0u, stream.skip(10));
}

TEST(RvalsIstream, ArgumentErrors)
{
    orrin::StringParams none;
    try {
        // An empty source pointer is refused in the constructor with ARGUMENT_REQUIRED.
        vexal::RvalsIstream stream(orrin::IstreamPtr(), none);
        FAIL() << "an empty source was accepted";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(orrin::ErrorCode::ARGUMENT_REQUIRED, e.getCode());
    }
    vexal::RvalsIstream stream(orrin::smart_ptr<TrickleIstream>::create("x", 1), none);
    // A null buffer is accepted when the length is 0, and nothing is read.
    EXPECT_EQ(0u, stream.read(nullptr, 0));
    try {
        // A null buffer with a nonzero length throws ARGUMENT_REQUIRED.
        stream.read(nullptr, 1);
        FAIL() << "a null buffer was accepted";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(orrin::ErrorCode::ARGUMENT_REQUIRED, e.getCode());
    }
    // Neither rejected call consumed input, so "x" is still delivered.
    EXPECT_EQ("x", drain(stream, 1));
}

// Errors of the source pass through after the text already delivered.
TEST(RvalsIstream, SourceErrorsPassThrough)
{
    class FailingIstream : public orrin::Istream {
    public:
        bool isEnd() const override { return false; }
        uint32_t read(uint8_t* data, uint32_t length) override
        {
            if (sent)
                throw std::runtime_error("source broke");
            sent = true;
            // The trailing '$' could begin a reference, so the expander must read again to decide,
            // and that second read throws.
            memcpy(data, "ok $", std::min<uint32_t>(length, 4));
            return std::min<uint32_t>(length, 4);
        }
        using orrin::Istream::read;
        uint32_t skip(uint32_t) override { return 0; }
        bool sent = false;
    };
    orrin::StringParams none;
    vexal::RvalsIstream stream(orrin::smart_ptr<FailingIstream>::create(), none);
    // readAll lets the source's std::runtime_error through rather than wrapping it in
    // orrin::exception.
    EXPECT_THROW(stream.readAll(), std::runtime_error);
}

} // namespace
