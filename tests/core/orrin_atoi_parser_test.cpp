/*
 * Tests orrin::AtoiParser<char> and AtoiUtil. A table of cases covers range clamping, signs, base
 * prefixes, leading zeros, spaces and the whole-text rule for each entry point. Further checks
 * cover the raising generic parse with its error codes and messages, and random agreement with
 * std::from_chars and with python3's int. run calls one entry point per Case and checks the end
 * pointer first, where null means failure, then the value and the consumed length. The python test
 * writes its rows to a temporary file, reads one answer line per row in the same order, and pairs
 * them by index.
 */
#include "orrin_atoi_parser.h"
#include "orrin_atoi_util.h"
#include "orrin_exception.h"
#include "orrin_string_util.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Parser = orrin::AtoiParser<char>;
// Short aliases for the flag bits, so that table rows fit on one line; they are combined with OR,
// as in LS | TS | WH.
constexpr uint32_t LS = Parser::LEADING_SPACE, TS = Parser::TRAILING_SPACE, LZ = Parser::LEADING_ZEROS,
                   HX = Parser::HEX_PREFIX, CL = Parser::CLAMP, WH = Parser::WHOLE;

// Int, Uint and Int64 take an explicit length; UintZ uses the overload without one, which reads up
// to the terminating NUL.
enum class Entry { Int, Uint, UintZ, Int64 };

// One parse: the entry point, the text, base and flags, and the expected
// outcome: ok (non-null end), the value, and where the end points.
struct Case {
    Entry entry;
    const char* text;
    uint32_t base;
    uint32_t flags;
    bool ok;
    int64_t value;
    // The number of characters from the text's start to where end points on success.
    int consumed;
};

void run(const Case& c)
{
    // end starts as a non-null dummy, so a failure only passes if the parser sets it to null
    // itself.
    const char* end = reinterpret_cast<const char*>(1);
    int64_t value = 0;
    uint32_t len = static_cast<uint32_t>(std::strlen(c.text));
    switch (c.entry) {
    case Entry::Int:
        value = Parser::parseInt(c.text, len, &end, c.base, c.flags);
        break;
    case Entry::Uint:
        value = Parser::parseUint(c.text, len, &end, c.base, c.flags);
        break;
    case Entry::UintZ:
        value = Parser::parseUint(c.text, &end, c.base, c.flags);
        break;
    case Entry::Int64:
        value = Parser::parseInt64(c.text, len, &end, c.base, c.flags);
        break;
    }
    SCOPED_TRACE(std::string("text '") + c.text + "' base " + std::to_string(c.base) + " flags " +
                 std::to_string(c.flags));
    // For an expected failure only the null end is checked, not the value.
    if (!c.ok) {
        EXPECT_EQ(end, nullptr);
        return;
    }
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(end - c.text, c.consumed);
}

TEST(AtoiParser, RangeSignAndSyntaxRules)
{
    // Int clamps with no flag: "2147483648" gives 2147483647 with all 10 characters consumed. Uint
    // refuses overflow and minus unless CL is set, while the UintZ overload clamps both. Base 0
    // takes "0x" as hex and a leading 0 as octal, so "08" fails, a lone "0" is 0 and "007" needs
    // LZ. Without WH parsing stops at the first non-digit: "12ab" gives 12 with 2 consumed, and
    // "0xff" in base 16 without HX reads only "0". A trailing space needs TS once WH is set.
    const Case cases[] = {
        {Entry::Int, "2147483648", 10, 0, true, 2147483647, 10},
        {Entry::Int, "-2147483648", 10, 0, true, -2147483648LL, 11},
        {Entry::Int, "-2147483649", 10, 0, true, -2147483648LL, 11},
        {Entry::Int, "99999999999999999999", 10, 0, true, 2147483647, 20},
        {Entry::Uint, "4294967296", 10, 0, false, 0, 0},
        {Entry::Uint, "4294967296", 10, CL, true, 4294967295LL, 10},
        {Entry::Uint, "4294967295", 10, 0, true, 4294967295LL, 10},
        {Entry::Uint, "-1", 10, 0, false, 0, 0},
        {Entry::Uint, "-1", 10, CL, true, 0, 2},
        {Entry::UintZ, "-1", 10, 0, true, 0, 2},
        {Entry::UintZ, "99999999999", 10, 0, true, 4294967295LL, 11},
        {Entry::Uint, "5368709120", 10, 0, false, 0, 0},
        {Entry::Uint, "0x1F", 0, 0, true, 31, 4},
        {Entry::Uint, "017", 0, 0, true, 15, 3},
        {Entry::Uint, "0", 0, 0, true, 0, 1},
        {Entry::Uint, "0 ", 0, 0, true, 0, 1},
        {Entry::Uint, "0x", 0, 0, false, 0, 0},
        {Entry::Uint, "08", 0, 0, false, 0, 0},
        {Entry::Uint, "10", 0, 0, true, 10, 2},
        {Entry::Uint, "007", 0, 0, false, 0, 0},
        {Entry::Uint, "007", 0, LZ, true, 7, 3},
        {Entry::Uint, "007", 10, 0, false, 0, 0},
        {Entry::Uint, "007", 10, LZ, true, 7, 3},
        {Entry::Uint, "12ab", 10, 0, true, 12, 2},
        {Entry::Uint, "12ab", 10, WH, false, 0, 0},
        {Entry::Uint, "0xff", 16, HX, true, 255, 4},
        {Entry::Uint, "0XfF", 16, HX, true, 255, 4},
        {Entry::Uint, "0xff", 16, 0, true, 0, 1},
        {Entry::Uint, " 42 ", 10, LS | TS | WH, true, 42, 4},
        {Entry::Uint, " 42 ", 10, LS | WH, false, 0, 0},
        {Entry::Uint, " 42", 10, 0, false, 0, 0},
        {Entry::Int, "+5", 10, Parser::NO_PLUS, false, 0, 0},
        {Entry::Int, "-5", 10, Parser::NO_MINUS, false, 0, 0},
        {Entry::Int, "+5", 10, 0, true, 5, 2},
        {Entry::Int, "- 5", 10, 0, false, 0, 0},
        {Entry::Int, "-", 10, 0, false, 0, 0},
        {Entry::Int, "", 10, 0, false, 0, 0},
        {Entry::Int, "   ", 10, LS, false, 0, 0},
        {Entry::Int, "\x85" "5", 10, 0, false, 0, 0},
        {Entry::Int, "5\xB5", 10, WH, false, 0, 0},
        {Entry::Int, "\t\v\f\r\n 7", 10, LS, true, 7, 7},
        {Entry::Int, "z", 36, 0, true, 35, 1},
        {Entry::Int, "Zz", 36, 0, true, 35 * 36 + 35, 2},
        {Entry::Int, "12", 1, 0, false, 0, 0},
        {Entry::Int, "12", 37, 0, false, 0, 0},
        {Entry::Int, "102", 2, 0, true, 2, 2},
        {Entry::Int, "-0x10", 0, 0, true, -16, 5},
        {Entry::Int64, "9223372036854775807", 10, 0, true, INT64_MAX, 19},
        {Entry::Int64, "9223372036854775808", 10, 0, true, INT64_MAX, 19},
        {Entry::Int64, "-9223372036854775808", 10, 0, true, INT64_MIN, 20},
        {Entry::Int64, "-99999999999999999999999", 10, 0, true, INT64_MIN, 24},
        {Entry::Int64, "7fffffffffffffff", 16, Parser::RAISE, true, INT64_MAX, 16},
    };
    // Other rows show more rules. Bases outside 2 to 36 fail, and letters count in either case, so
    // "Zz" in base 36 is 35*36+35 = 1295. Int64 clamps at its own limits as Int does at 32 bits,
    // and a whitespace run before the digit counts toward the consumed length.
    for (const Case& c : cases)
        run(c);
}

TEST(AtoiParser, NullTextGivesANullEnd)
{
    // end starts non-null, so the null seen afterwards was set by the parser.
    const char* end = "x";
    EXPECT_EQ(Parser::parseInt(nullptr, 5, &end, 10, 0), 0);
    EXPECT_EQ(end, nullptr);
    end = "x";
    EXPECT_EQ(Parser::parseUint(nullptr, &end, 10, 0), 0u);
    EXPECT_EQ(end, nullptr);
}

TEST(AtoiParser, SpanEndIsRespected)
{
    const char text[] = "12345";
    const char* end = nullptr;
    // The length of 3 ends the span after "123", so WH holds even though more digits follow in
    // memory.
    EXPECT_EQ(Parser::parseUint(text, 3, &end, 10, WH), 123u);
    EXPECT_EQ(end, text + 3);
    const char prefix[] = "0x";
    // A span holding only the "0" of "0x" parses in base 0 as 0. The span "0x" of "0x1" fails,
    // since its prefix has no digit inside the span.
    EXPECT_EQ(Parser::parseUint(orrin::cstring(prefix, 1), &end, 0, WH), 0u);
    EXPECT_EQ(end, prefix + 1);
    const char hex[] = "0x1";
    EXPECT_EQ(Parser::parseUint(hex, 2, &end, 0, 0), 0u);
    EXPECT_EQ(end, nullptr);
}

TEST(AtoiParser, GenericParseRaisesWithTheQuotedText)
{
    struct Raise {
        const char* text;
        uint32_t base;
        const orrin::AtoiHandler::Funcs<orrin::AtoiHandler::State32>* funcs;
        int32_t code;
        const char* message;
    };
    const Raise cases[] = {
        {"12x", 10, &orrin::PrimitiveAtoiHandler::UintFuncs, orrin::ErrorCode::MALFORMED_TEXT, "Invalid numeric format at 12x."},
        {"0123456789012345678901234567890123456789", 10, &orrin::PrimitiveAtoiHandler::UintFuncs, orrin::ErrorCode::MALFORMED_TEXT,
         "Invalid numeric format at 01234567890123456789012345678901."},
        {"4294967296", 10, &orrin::PrimitiveAtoiHandler::UintFuncs, orrin::ErrorCode::ABOVE_LIMIT, "Integer overflow at 4294967296"},
        {"-2147483649", 10, &orrin::PrimitiveAtoiHandler::IntFuncs, orrin::ErrorCode::BELOW_LIMIT, "Integer underflow at -2147483649"},
        {"-1", 10, &orrin::PrimitiveAtoiHandler::UintFuncs, orrin::ErrorCode::BELOW_LIMIT, "Integer underflow at -1"},
    };
    for (const Raise& r : cases) {
        std::string message;
        int32_t code = 0;
        orrin::AtoiHandler::State32 state;
        bool thrown = false;
        try {
            // The end argument is null, so the text is read to its NUL. RAISE turns every failure
            // into an exception. Format messages quote at most 32 characters and end with a
            // period, while range messages quote the whole text with no period.
            Parser::parse(&state, r.funcs, r.text, nullptr, r.base, Parser::RAISE | WH);
        } catch (const orrin::recoverable_application_error_exception& e) {
            thrown = true;
            message = e.what();
            code = e.getCode();
        }
        EXPECT_TRUE(thrown) << r.text;
        EXPECT_EQ(code, r.code) << r.text;
        EXPECT_EQ(message, r.message);
    }
    orrin::AtoiHandler::State64 state64;
    const char big[] = "18446744073709551615";
    // UINT64_MAX parses under RAISE, and the returned pointer lies just past the 20 digits.
    EXPECT_EQ(Parser::parse(&state64, &orrin::PrimitiveAtoiHandler::Uint64Funcs, big, nullptr, 10, Parser::RAISE),
              big + 20);
    EXPECT_EQ(state64.value, UINT64_MAX);
    // Without RAISE a range error is a null result, with CLAMP a success.
    EXPECT_EQ(Parser::parse(&state64, &orrin::PrimitiveAtoiHandler::Uint64Funcs, "18446744073709551616", nullptr,
                            10, 0),
              nullptr);
    // With CL the same overflowing text succeeds and stores the clamped UINT64_MAX.
    EXPECT_NE(Parser::parse(&state64, &orrin::PrimitiveAtoiHandler::Uint64Funcs, "18446744073709551616", nullptr,
                            10, CL),
              nullptr);
    EXPECT_EQ(state64.value, UINT64_MAX);
}

TEST(AtoiUtil, ParseDecimalUint32CoversTheWholeSpan)
{
    struct Util {
        const char* text;
        bool ok;
        uint32_t value;
    };
    // Surrounding spaces, leading zeros and a plus sign are accepted; trailing junk, overflow,
    // empty text and a minus sign are not.
    const Util cases[] = {{" 0080 ", true, 80}, {"80x", false, 0}, {"4294967295", true, 4294967295u},
                          {"4294967296", false, 0}, {"", false, 0}, {"-1", false, 0}, {"+7", true, 7}};
    for (const Util& u : cases) {
        // value is preset and compared only on success, so a failed call may leave it in any
        // state.
        uint32_t value = 12345;
        bool ok = orrin::AtoiUtil::parseDecimalUint32(
            &value, orrin::cbytes(reinterpret_cast<const uint8_t*>(u.text), std::strlen(u.text)));
        EXPECT_EQ(ok, u.ok) << u.text;
        if (u.ok) {
            EXPECT_EQ(value, u.value) << u.text;
        }
    }
}

// std::from_chars is the reference for plain digit strings in every base.
TEST(AtoiParser, MatchesFromCharsInEveryBase)
{
    // A fixed seed keeps the 20000 generated cases the same on every run.
    std::mt19937_64 rng(11);
    const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < 20000; ++i) {
        // Bases run from 2 to 36. The first digit is never 0, which would need LZ, and up to 70
        // digits often overflow 64 bits.
        uint32_t base = 2 + rng() % 35;
        std::string s = (rng() % 3 == 0) ? "-" : "";
        size_t n = 1 + rng() % 70;
        s += digits[1 + rng() % (base - 1)];
        for (size_t k = 1; k < n; ++k)
            s += digits[rng() % base];
        SCOPED_TRACE(s + " base " + std::to_string(base));

        int64_t ref64;
        auto r = std::from_chars(s.data(), s.data() + s.size(), ref64, base);
        const char* end;
        int64_t got64 = Parser::parseInt64(s.c_str(), s.size(), &end, base, 0);
        ASSERT_EQ(end, s.data() + s.size());
        // When from_chars reports an error, the parser must clamp toward the sign, to INT64_MIN or
        // INT64_MAX, and still consume the whole text.
        if (r.ec == std::errc())
            ASSERT_EQ(got64, ref64);
        else
            ASSERT_EQ(got64, s[0] == '-' ? INT64_MIN : INT64_MAX);

        uint32_t ref32;
        r = std::from_chars(s.data(), s.data() + s.size(), ref32, base);
        uint32_t got32 = Parser::parseUint(s.c_str(), s.size(), &end, base, 0);
        // Without CL, parseUint must fail on a minus sign or on overflow; otherwise it must match
        // from_chars.
        if (s[0] == '-' || r.ec != std::errc())
            ASSERT_EQ(end, nullptr);
        else
            ASSERT_EQ(got32, ref32);
    }
}

// python3's int(text, base) judges a generated table: random texts (far
// beyond 64 bits, base prefixes, both letter cases) that we parse, and
// numbers we print with StringUtil::itoa.
TEST(AtoiParser, MatchesPython)
{
    // The test is reported as a missing prerequisite when python3 cannot be started.
    if (std::system("python3 -c 'pass' >/dev/null 2>&1") != 0)
        MISSING_PREREQUISITE() << "python3 is not installed";
    std::mt19937_64 rng(5);
    const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Rows with printed set are our own itoa output, which python must read
    // back as the printed value.
    struct Row {
        std::string text;
        uint32_t base;
        bool printed;
        int64_t value;
    };
    std::vector<Row> rows;
    for (int i = 0; i < 2000; ++i) {
        // The random shift of 0 to 63 bits spreads magnitudes from full 64-bit values down to
        // small ones.
        int64_t v = static_cast<int64_t>(rng()) >> (rng() % 64);
        uint32_t base = 2 + rng() % 35;
        // The third argument is chosen at random, so both of its settings are exercised.
        orrin::String printed = orrin::StringUtil::itoa(v, base, rng() % 2 == 0);
        rows.push_back({std::string(printed.c_str(), printed.length()), base, true, v});
    }
    for (int i = 0; i < 3000; ++i) {
        uint32_t base = 2 + rng() % 35;
        std::string s = (rng() % 4 == 0) ? "-" : (rng() % 4 == 0) ? "+" : "";
        // "0x" is added only in base 16, where python's int also accepts that prefix.
        if (base == 16 && rng() % 2 == 0)
            s += "0x";
        size_t n = 1 + rng() % 40;
        // The first digit is never 0 here either, and the remaining digits come in mixed case.
        s += digits[1 + rng() % (base - 1)];
        for (size_t k = 1; k < n; ++k) {
            char d = digits[rng() % base];
            s += (rng() % 2) ? static_cast<char>(std::tolower(static_cast<unsigned char>(d))) : d;
        }
        rows.push_back({s, base, false, 0});
    }
    char path[] = "/tmp/orrin_atoi_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        std::ofstream out(path);
        for (const Row& r : rows)
            out << r.base << ' ' << r.text << '\n';
    }
    // The script reads a base and a text from each line and prints int(text, base), one answer per
    // line, in row order.
    std::string command = std::string("python3 -c \"import sys\nfor line in open(sys.argv[1]):\n"
                                       "    b, t = line.split()\n    print(int(t, int(b)))\" ") +
                          path;
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<std::string> answers;
    char line[256];
    while (std::fgets(line, sizeof(line), p) != nullptr)
        answers.emplace_back(line, std::strcspn(line, "\n"));
    EXPECT_EQ(pclose(p), 0);
    unlink(path);
    ASSERT_EQ(answers.size(), rows.size());

    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.text + " base " + std::to_string(r.base) + " python " + answers[i]);
        if (r.printed) {
            // Printed rows check a round trip: python must read itoa's output back as the original
            // value.
            ASSERT_EQ(answers[i], std::to_string(r.value));
            continue;
        }
        const char* end;
        // HX, LZ and WH allow the generated prefixes and leading text, and the parse must succeed.
        int64_t got = Parser::parseInt64(r.text.c_str(), r.text.size(), &end, r.base, HX | LZ | WH);
        ASSERT_NE(end, nullptr);
        // Python's answer clamped to 64 bits.
        const std::string& a = answers[i];
        bool negative = a[0] == '-';
        std::string magnitude = negative ? a.substr(1) : a;
        const char* limit = negative ? "9223372036854775808" : "9223372036854775807";
        // A magnitude fits when it has fewer than 19 digits, or 19 digits that are not above the
        // limit; at equal length, string order matches numeric order. "9223372036854775808"
        // therefore fits only as a negative.
        bool fits = magnitude.size() < 19 || (magnitude.size() == 19 && magnitude <= limit);
        int64_t expected = fits ? std::stoll(a) : (negative ? INT64_MIN : INT64_MAX);
        ASSERT_EQ(got, expected);
    }
}

} // namespace
