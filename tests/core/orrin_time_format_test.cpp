/*
 * Checks TimeFormat's pattern formatter and parser, the RFC 1123 and GeneralizedTime encoders and
 * the ASN time decoders, by running hand-built TimeElems and texts through them and comparing the
 * results with fixed expectations. Small helpers build elements, turn a thrown orrin::exception
 * into "code message" text, and turn the end pointer a parse returns into a count of characters
 * used. Parse checks depend on TimeElems keeping a has() flag per field, set only for the fields a
 * pattern filled. The last two tests take random POSIX seconds from a fixed seed and compare with
 * /usr/bin/date and a python3 script run through time_oracle; they skip when those programs are
 * absent.
 */
#include "orrin_time_format.h"
#include "orrin_exception.h"
#include "orrin_time.h"

#include "orrin_time_oracle.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using orrin::cstring;
using orrin::Time;
using orrin::TimeElems;
using orrin::TimeFormat;

namespace {

// Reports a thrown orrin::exception as its code in uppercase hex, a space, then its message, so
// code 0xAA022 with an empty message gives "AA022 ". Returns "none" when nothing is thrown. Other
// exception types pass through and fail the test.
std::string raised(const std::function<void()>& action)
{
    try {
        action();
    } catch (const orrin::exception& e) {
        char text[600];
        // snprintf cuts the text at 599 characters, so any expected message must be shorter than
        // that to compare equal.
        snprintf(text, sizeof text, "%X %s", unsigned(e.getCode()), e.what());
        return std::string(text);
    }
    return "none";
}

// Only the six calendar and clock fields are set. Zone, fraction and weekday stay unset, and the
// encoder expectations below show them printed as GMT or Z with no fraction.
TimeElems dateTime(int year, int month, int day, int hour, int minute, int second)
{
    TimeElems e;
    e.setYear(year);
    e.setMonth(month);
    e.setDay(day);
    e.setHour(hour);
    e.setMinute(minute);
    e.setSecond(second);
    return e;
}

// The result is copied into a std::string within the same full expression, so the c_str pointer of
// the temporary is never kept after it is destroyed.
std::string format(const char* pattern, const TimeElems& e) { return TimeFormat::format(pattern, e).c_str(); }

// Parses the whole text; returns the number of characters used, -1 on a
// mismatch.
int parsed(const char* text, const char* pattern, TimeElems& out)
{
    // The span is the whole C string, so the count is how far the parse got. For example, "+0930x"
    // with "%ZZZZ" stops after 5 characters.
    const char* end = TimeFormat::parse(cstring(text, uint32_t(strlen(text))), pattern, out);
    return end == nullptr ? -1 : int(end - text);
}

// Random POSIX seconds from 1583 (where the Gregorian calendar of the
// outside tools and ours agree) to the end of 9999.
std::vector<int64_t> randomPosixSeconds(size_t count, uint64_t seed)
{
    std::mt19937_64 random(seed);
    // A uniform_int_distribution includes both bounds, so the earliest and the latest second can
    // both be drawn.
    std::uniform_int_distribution<int64_t> seconds(-12212553600, 253402300799);
    // These five fixed values come first, so every run checks the epoch and both range ends
    // whatever the seed. When count is below five, all five are still returned.
    std::vector<int64_t> values{0, 951782400, 1709471107, 253402300799, -12212553600};
    while (values.size() < count)
        values.push_back(seconds(random));
    return values;
}

// The second argument is the Julian second of serial second zero. The time tests show
// getSerialSecond(0) of the epoch equals POSIX_EPOCH.
Time fromPosix(int64_t posix) { return Time(posix, Time::POSIX_EPOCH); }

} // namespace

// Letter runs and % tokens are formatted from one set of elements. "hh" is the 12-hour clock, so
// 13 becomes "01". A lone "Y" is literal, and "YYY" prints as "YY" followed by a literal "Y". An
// unknown "%" sequence keeps the characters after the "%": "%%%q%.x%." gives "%q.x.". A final lone
// "%" prints as itself.
TEST(TimeFormat, PatternTokens)
{
    TimeElems e = dateTime(2024, 2, 9, 13, 5, 7);
    // The fraction has twelve decimal digits, so this value is 0.12 s. Every fraction token in the
    // cases prints "12" because trailing zeros are dropped.
    e.setFraction(120000000000);
    // The zone is in seconds east of UTC: 32400 prints as "+0900".
    e.setZone(32400);
    const struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"%b DD HH:mm:ss", "Feb 09 13:05:07"},
        {"YYYY-MM-DD hh", "2024-02-09 01"},
        {"YY Y YYY", "24 Y 24Y"},
        {"%a %Z %ZZZZ", "Fri +0900 +0900"},
        {"%.m|%.u|%.n|%.p|%d", "12|12|12|12|12"},
        {"%%%q%.x%.", "%q.x."},
        {"%", "%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(c.pattern, e), c.text) << c.pattern;
    // A null pattern raises AA022 with an empty message instead of producing text.
    EXPECT_EQ(raised([] { TimeFormat::format(nullptr, TimeElems()); }), "AA022 ");
}

// "%Z" prints "GMT" when the offset is below one minute, while "%ZZZZ" is always numeric. Seconds
// are cut toward zero: 30 gives "+0000" and -86399 gives "-2359".
TEST(TimeFormat, ZonesAndFractions)
{
    const struct {
        int32_t zone;
        const char* z;
        const char* zzzz;
    } zones[] = {{32400, "+0900", "+0900"}, {0, "GMT", "+0000"}, {30, "GMT", "+0000"},
                 {-5400, "-0130", "-0130"}, {-86399, "-2359", "-2359"}};
    for (const auto& c : zones) {
        TimeElems e;
        e.setZone(c.zone);
        EXPECT_EQ(format("%Z", e), c.z) << c.zone;
        EXPECT_EQ(format("%ZZZZ", e), c.zzzz) << c.zone;
    }
    const struct {
        int64_t fraction;
        const char* milli;
        const char* whole;
    } fractions[] = {{0, "", "0"},
                     {500000000000, "5", "5"},
                     {1, "", "000000000001"},
                     {123456789012, "123", "123456789012"},
                     {999000000, "", "000999"}};
    // "%.m" gives milliseconds with trailing zeros dropped and nothing when they are zero, so
    // 999000000 (0.000999 s) prints "". "%d" keeps the leading zeros of the twelve digits
    // ("000999") and prints "0" for zero.
    for (const auto& c : fractions) {
        TimeElems e;
        e.setFraction(c.fraction);
        EXPECT_EQ(format("%.m", e), c.milli) << c.fraction;
        EXPECT_EQ(format("%d", e), c.whole) << c.fraction;
    }
}

// Each row gives the characters used (-1 for a mismatch), the field flag and the value. Flag 0
// means only the count is checked. Worked rows: "+09" fails "%Z" because four digits are needed.
// "J" matches while using no text. "ESX" falls back to one letter. YY maps 50..99 to 19xx and
// 00..49 to 20xx. "%d" reads all 19 digits but keeps only twelve. "ss" accepts 60. "%Y" accepts
// 2147481747 but not the next value. "#" matches a run of blanks, possibly empty. A final lone "%"
// or "%%" matches one "%".
TEST(TimeFormat, ParseElements)
{
    const struct {
        const char* text;
        const char* pattern;
        int used;
        uint32_t flag;
        int64_t value;
    } cases[] = {
        {"-0130", "%Z", 5, TimeElems::ZONE, -5400},
        {"+09", "%Z", -1, 0, 0},
        {"EST", "%Z", 3, TimeElems::ZONE, -18000},
        {"Q", "%Z", 1, TimeElems::ZONE, 14400},
        {"J", "%Z", 0, TimeElems::ZONE, 0},
        {"ESX", "%Z", 1, TimeElems::ZONE, -18000},
        {"UT", "%Z", 2, TimeElems::ZONE, 0},
        {"GMT", "%ZZZZ", -1, 0, 0},
        {"+0930x", "%ZZZZ", 5, TimeElems::ZONE, 34200},
        {"Feb", "%b", 3, TimeElems::MONTH, 2},
        {"Fex", "%b", -1, 0, 0},
        {"feb", "%b", -1, 0, 0},
        {"Sat", "%a", 3, TimeElems::WEEKDAY, 6},
        {"20", "YY", 2, TimeElems::YEAR, 2020},
        {"50", "YY", 2, TimeElems::YEAR, 1950},
        {"49", "YY", 2, TimeElems::YEAR, 2049},
        {"2", "YY", -1, 0, 0},
        {"0999", "YYYY", 4, TimeElems::YEAR, 999},
        {"12", "%.m", 2, TimeElems::FRACTION, 12000000000},
        {"1000", "%.m", -1, 0, 0},
        {"999999999999", "%.p", 12, TimeElems::FRACTION, 999999999999},
        {"5", "%d", 1, TimeElems::FRACTION, 500000000000},
        {"1234567890123456789", "%d", 19, TimeElems::FRACTION, 123456789012},
        {"x", "%d", -1, 0, 0},
        {"13", "MM", -1, 0, 0},
        {"00", "DD", -1, 0, 0},
        {"24", "HH", -1, 0, 0},
        {"60", "ss", 2, TimeElems::SECOND, 60},
        {"+12", "%M", 3, TimeElems::MONTH, 12},
        {"-1", "%Y", -1, 0, 0},
        {"2147481747", "%Y", 10, TimeElems::YEAR, 2147481747},
        {"2147481748", "%Y", -1, 0, 0},
        {"99999999999999999999999", "%Y", -1, 0, 0},
        {"7x", "%H?", 2, TimeElems::HOUR, 7},
        {"7 \t 8", "%H#%m", 5, TimeElems::MINUTE, 8},
        {"7", "%H#*#", 1, TimeElems::HOUR, 7},
        {"7", "%H%M", -1, 0, 0},
        {"7 rest", "%H*", 6, TimeElems::HOUR, 7},
        {"7 and 8 seconds", "%H*%s seconds", 15, TimeElems::SECOND, 8},
        {"5%", "%s%", 2, TimeElems::SECOND, 5},
        {"5%%", "%s%%", 2, TimeElems::SECOND, 5},
        {"5", "%s%.x", -1, 0, 0},
    };
    for (const auto& c : cases) {
        TimeElems e;
        int used = parsed(c.text, c.pattern, e);
        EXPECT_EQ(used, c.used) << c.text << " / " << c.pattern;
        // Mismatching rows and count-only rows have no field to inspect.
        if (c.used < 0 || c.flag == 0)
            continue;
        EXPECT_TRUE(e.has(c.flag)) << c.text;
        // Maps the flag to its getter. An unlisted flag yields -1, which can never equal an
        // expected value, so the row fails visibly.
        int64_t value = c.flag == TimeElems::ZONE       ? e.getZone()
                        : c.flag == TimeElems::MONTH    ? e.getMonth()
                        : c.flag == TimeElems::WEEKDAY  ? e.getWeekday()
                        : c.flag == TimeElems::YEAR     ? e.getYear()
                        : c.flag == TimeElems::FRACTION ? e.getFraction()
                        : c.flag == TimeElems::SECOND   ? e.getSecond()
                        : c.flag == TimeElems::HOUR     ? e.getHour()
                        : c.flag == TimeElems::MINUTE   ? e.getMinute()
                                                        : -1;
        EXPECT_EQ(value, c.value) << c.text << " / " << c.pattern;
    }
    TimeElems e;
    // The cast selects the const char* overload. A null text and a null pattern each return
    // nullptr instead of throwing.
    EXPECT_EQ(TimeFormat::parse(static_cast<const char*>(nullptr), "%Y", e), nullptr);
    EXPECT_EQ(TimeFormat::parse("2020", nullptr, e), nullptr);
    const char* text = "2020-13";
    // The year is stored before the month "13" fails, and the failed parse does not roll it back.
    EXPECT_EQ(TimeFormat::parse(text, "%Y-%M", e), nullptr);
    EXPECT_EQ(e.getYear(), 2020) << "fields before a mismatch stay";
}

// Builds the long repeated patterns below. A count of zero gives an empty string.
std::string repeated(const std::string& piece, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The first row traces as: "*" skips "a", %H reads 1, "*" skips "b", %m reads 2, and the pattern
// ends, leaving "c3" unread for a count of 4. In row two the second star must reach "4!", because
// at "2" the following "!" fails against a space. A trailing star takes all remaining text, as "x
// 12:30 y 13:45" shows by using all 15 characters.
TEST(TimeFormat, StarsTakeTheNearestPositionThatLetsTheRestMatch)
{
    const struct {
        const char* text;
        const char* pattern;
        int used;
        int hour;
        int minute;
    } cases[] = {
        {"a1b2c3", "*%H*%m", 4, 1, 2},
        {"1:2 3:4!", "*%H:*%m!", 8, 1, 4},
        {"x 12:30 y 13:45", "*HH:mm y*", 15, 12, 30},
        {"09:05", "**HH*:**mm**", 5, 9, 5},
    };
    for (const auto& c : cases) {
        TimeElems e;
        EXPECT_EQ(parsed(c.text, c.pattern, e), c.used) << c.text << " / " << c.pattern;
        EXPECT_EQ(e.getHour(), c.hour) << c.text << " / " << c.pattern;
        EXPECT_EQ(e.getMinute(), c.minute) << c.text << " / " << c.pattern;
    }
    // A mismatch keeps the fields stored before the first '*' only.
    TimeElems e;
    // The hour is read before the first star and is kept. The minute read after the star is
    // dropped when the later "!" fails.
    EXPECT_EQ(parsed("7 8 x", "%H*%m!", e), -1);
    EXPECT_EQ(e.getHour(), 7);
    EXPECT_FALSE(e.has(TimeElems::MINUTE));
}

// Each case must fail at once or use the whole text. The test has no timeout of its own, so a slow
// star search shows up as a hang instead of a failed expectation.
TEST(TimeFormat, ManyStarsOnALongTextFinish)
{
    // Each '*' once retried the rest of the pattern at every later position,
    // the rest's stars included: the work grew as the text length to the
    // power of the star count, so none of these would ever end. Blank runs,
    // leading zeros and long fractions are the runs a token reads at each
    // start again unless it can jump over them.
    const std::string as(20000, 'a');
    const std::string blanks(20000, ' ');
    const std::string zeros(20000, '0');
    const std::string digits(20000, '5');
    const struct {
        std::string text;
        std::string pattern;
        int used;
    } cases[] = {
        {as, repeated("*a", 60) + "*b", -1},
        {as + "b", repeated("*a", 60) + "*b", 20001},
        {blanks + "x", repeated("*#", 60) + "y", -1},
        {blanks + "x", repeated("*#", 60) + "x", 20001},
        {zeros + "7", repeated("*%Y", 60) + "x", -1},
        {digits, repeated("*%d", 60) + "x", -1},
        {repeated("12:", 5000), repeated("*%H:", 40) + "%H;", -1},
        {repeated("?a", 10000), repeated("*??", 50) + "b", -1},
    };
    // Texts are 20000 characters long with up to 60 stars, so only a search that does not retry
    // every start position finishes.
    for (const auto& c : cases) {
        TimeElems e;
        EXPECT_EQ(parsed(c.text.c_str(), c.pattern.c_str(), e), c.used) << c.pattern;
    }
}

// Length 9 cuts the day to one digit and length 12 cuts the hour to one digit, so both fail.
// Length 19 with a trailing star matches and stops at the span end, not at the "Z and more" after
// it. Length 0 matches "#*" because both may match nothing.
TEST(TimeFormat, ParsingStaysInsideTheSpan)
{
    // The span ends inside a longer text: nothing beyond it is read.
    const char* text = "2024-02-09 13:05:07Z and more";
    const struct {
        uint32_t length;
        const char* pattern;
        bool matches;
    } cases[] = {{10, "YYYY-MM-DD", true}, {9, "YYYY-MM-DD", false}, {12, "YYYY-MM-DD HH", false},
                 {13, "YYYY-MM-DD HH", true}, {19, "YYYY-MM-DD HH:mm:ss*", true}, {0, "#*", true}};
    for (const auto& c : cases) {
        TimeElems e;
        const char* end = TimeFormat::parse(cstring(text, c.length), c.pattern, e);
        EXPECT_EQ(end != nullptr, c.matches) << c.length << " " << c.pattern;
        if (end != nullptr) {
            // The returned end must never lie past the span, even when the text continues beyond
            // it.
            EXPECT_LE(end, text + c.length);
        }
    }
}

// The weekday comes from the date, because dateTime sets none: 1970-01-01 prints "Thu". An unset
// zone prints "GMT" in RFC 1123 form and "Z" in GeneralizedTime, and the fraction 0.5 prints as
// ".5".
TEST(TimeFormat, Rfc1123AndGeneralizedTime)
{
    EXPECT_EQ(std::string(TimeFormat::encodeRfc1123Time(dateTime(1970, 1, 1, 0, 0, 0)).c_str()),
              "Thu, 01 Jan 1970 00:00:00 GMT");
    TimeElems zoned = dateTime(2024, 2, 29, 12, 34, 56);
    zoned.setZone(-5400);
    EXPECT_EQ(std::string(TimeFormat::encodeRfc1123Time(zoned).c_str()), "Thu, 29 Feb 2024 12:34:56 -0130");
    EXPECT_EQ(std::string(TimeFormat::encodeGeneralizedTime(zoned).c_str()), "20240229123456-0130");
    EXPECT_EQ(std::string(TimeFormat::encodeGeneralizedTime(dateTime(1970, 1, 1, 0, 0, 0)).c_str()),
              "19700101000000Z");
    TimeElems fraction = dateTime(2024, 2, 29, 12, 34, 56);
    fraction.setFraction(500000000000);
    EXPECT_EQ(std::string(TimeFormat::encodeGeneralizedTime(fraction).c_str()), "20240229123456.5Z");

    TimeElems noSecond = dateTime(2024, 2, 29, 12, 34, 56);
    // clear() removes every field. The date, hour and minute are set again, leaving the second
    // unset.
    noSecond.clear();
    noSecond.setYear(2024);
    noSecond.setMonth(2);
    noSecond.setDay(29);
    noSecond.setHour(12);
    noSecond.setMinute(34);
    // RFC 1123 fills the missing second with 00, but GeneralizedTime raises 28013 for it. An empty
    // TimeElems also raises 28013 for RFC 1123.
    EXPECT_EQ(std::string(TimeFormat::encodeRfc1123Time(noSecond).c_str()), "Thu, 29 Feb 2024 12:34:00 GMT");
    EXPECT_EQ(raised([&] { TimeFormat::encodeGeneralizedTime(noSecond); }), "28013 No enough time parameters.");
    EXPECT_EQ(raised([] { TimeFormat::encodeRfc1123Time(TimeElems()); }), "28013 No enough time parameters.");
    // RFC 1123 stops at four-digit years and GeneralizedTime rejects negative years. Both report
    // the year in the message.
    EXPECT_EQ(raised([] { TimeFormat::encodeRfc1123Time(dateTime(10000, 1, 1, 0, 0, 0)); }),
              "28013 Unsupported year for RFC1123 time: 10000.");
    EXPECT_EQ(raised([] { TimeFormat::encodeGeneralizedTime(dateTime(-1, 1, 1, 0, 0, 0)); }),
              "28013 Unsupported year for GeneralizedTime: -1.");
}

// decodeUtcTime gets 50 as the two-digit year pivot, so 49 reads as 2049 and 50 as 1950. UTCTime
// may omit the seconds, leaving the SECOND flag unset. Both forms need a zone, and a "." in
// GeneralizedTime must be followed by digits.
TEST(TimeFormat, AsnTimeDecoders)
{
    const struct {
        const char* text;
        bool generalized;
        int used;
        int year, month, day, hour, minute, second;
        bool hasSecond;
        int32_t zone;
        int64_t fraction;
    } cases[] = {
        {"491231235959Z", false, 13, 2049, 12, 31, 23, 59, 59, true, 0, 0},
        {"500101000000Z", false, 13, 1950, 1, 1, 0, 0, 0, true, 0, 0},
        {"9912312359Z", false, 11, 1999, 12, 31, 23, 59, 0, false, 0, 0},
        {"9912312359+0100", false, 15, 1999, 12, 31, 23, 59, 0, false, 3600, 0},
        {"20240229123456.5+0900", true, 21, 2024, 2, 29, 12, 34, 56, true, 32400, 500000000000},
        {"20240229123456Z", true, 15, 2024, 2, 29, 12, 34, 56, true, 0, 0},
        {"991231235", false, -1, 0, 0, 0, 0, 0, 0, false, 0, 0},
        {"990031235959Z", false, -1, 0, 0, 0, 0, 0, 0, false, 0, 0},
        {"991200235959Z", false, -1, 0, 0, 0, 0, 0, 0, false, 0, 0},
        {"991231235959", false, -1, 0, 0, 0, 0, 0, 0, false, 0, 0},
        {"20240229123456.Z", true, -1, 0, 0, 0, 0, 0, 0, false, 0, 0},
        // An unlisted zone reads as offset 0 and uses no text.
        {"2024022912345+09", true, 12, 2024, 2, 29, 12, 34, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        TimeElems e;
        cstring text(c.text, uint32_t(strlen(c.text)));
        const char* end = c.generalized ? TimeFormat::decodeGeneralizedTime(text, e)
                                        : TimeFormat::decodeUtcTime(text, 50, e);
        // ASSERT ends the test at the first wrong count, so fields are never checked after an
        // unexpected failure or success.
        ASSERT_EQ(end == nullptr ? -1 : int(end - c.text), c.used) << c.text;
        if (end == nullptr)
            continue;
        EXPECT_EQ(e.getYear(), c.year) << c.text;
        EXPECT_EQ(e.getMonth(), c.month) << c.text;
        EXPECT_EQ(e.getDay(), c.day) << c.text;
        EXPECT_EQ(e.getHour(), c.hour) << c.text;
        EXPECT_EQ(e.getMinute(), c.minute) << c.text;
        EXPECT_EQ(e.getSecond(), c.second) << c.text;
        EXPECT_EQ(e.has(TimeElems::SECOND), c.hasSecond) << c.text;
        EXPECT_EQ(e.getZone(), c.zone) << c.text;
        EXPECT_EQ(e.getFraction(), c.fraction) << c.text;
    }
    TimeElems e;
    // A pivot of 101 is rejected and nullptr is returned without an exception. Empty spans fail
    // the same way.
    EXPECT_EQ(TimeFormat::decodeUtcTime(cstring("491231235959Z", 13), 101, e), nullptr);
    EXPECT_EQ(TimeFormat::decodeUtcTime(cstring(), 50, e), nullptr);
    EXPECT_EQ(TimeFormat::decodeGeneralizedTime(cstring(), e), nullptr);
    // A span that ends in the middle of a value.
    const char* text = "20240229123456Z";
    // The two-pointer overload uses text up to the second pointer. Eleven characters end partway
    // through the minute field.
    EXPECT_EQ(TimeFormat::decodeGeneralizedTime(text, text + 11, e), nullptr);
    EXPECT_EQ(TimeFormat::decodeGeneralizedTime(text, text + 12, e), nullptr) << "the zone is required";
}

// Each "@seconds" line makes GNU date print one UTC line. LC_ALL=C fixes English day and month
// names. The part after "|" checks the two-digit year against the same instant.
TEST(TimeFormat, AgreesWithDate)
{
    REQUIRE_PROGRAM("/usr/bin/date");
    std::vector<int64_t> seconds = randomPosixSeconds(400, 11);
    std::string input;
    for (int64_t s : seconds)
        input += "@" + std::to_string(s) + "\n";
    std::vector<std::string> lines;
    ASSERT_TRUE(time_oracle::run("LC_ALL=C /usr/bin/date -u -f - '+%a, %d %b %Y %H:%M:%S|%y%m%d'", input, lines));
    // Counts must match, otherwise lines[i] would be compared with the wrong instant.
    ASSERT_EQ(lines.size(), seconds.size());
    for (size_t i = 0; i < seconds.size(); ++i) {
        std::string ours = Time(seconds[i], Time::POSIX_EPOCH).format("%a, DD %b YYYY HH:mm:ss|YYMMDD", 0).c_str();
        EXPECT_EQ(ours, lines[i]) << seconds[i];
    }
}

// Zones are whole minutes strictly inside ±24 h. Every fourth zone is 0 because Python prints
// "GMT" only when usegmt is set with a zero zone.
TEST(TimeFormat, AgreesWithPythonRfc1123AndGeneralizedTime)
{
    REQUIRE_PROGRAM("/usr/bin/python3");
    std::vector<int64_t> seconds = randomPosixSeconds(300, 12);
    std::mt19937 random(13);
    std::uniform_int_distribution<int32_t> minutes(-24 * 60 + 1, 24 * 60 - 1);
    std::string input;
    std::vector<int32_t> zones;
    for (size_t i = 0; i < seconds.size(); ++i) {
        // The draw happens only when i % 4 != 0, so the zone sequence depends on both the seed and
        // this order.
        int32_t zone = i % 4 == 0 ? 0 : minutes(random) * 60;
        zones.push_back(zone);
        input += std::to_string(seconds[i]) + " " + std::to_string(zone) + "\n";
    }
    // Python formats each instant in RFC 1123 form, and reads our texts back.
    const char* script = R"(
import sys, email.utils, datetime
epoch = datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)
for line in sys.stdin:
    t, z = map(int, line.split())
    dt = (epoch + datetime.timedelta(seconds=t)).astimezone(datetime.timezone(datetime.timedelta(seconds=z)))
    print(email.utils.format_datetime(dt, usegmt=(z == 0)))
)";
    std::vector<std::string> lines;
    ASSERT_TRUE(time_oracle::runPython(script, input, lines));
    ASSERT_EQ(lines.size(), seconds.size());
    std::string ours;
    for (size_t i = 0; i < seconds.size(); ++i) {
        Time time = fromPosix(seconds[i]);
        std::string rfc = time.encodeRfc1123Time(zones[i]).c_str();
        EXPECT_EQ(rfc, lines[i]) << seconds[i] << " " << zones[i];
        ours += rfc + "|" + time.encodeGeneralizedTime(zones[i]).c_str() + "\n";

        // Python's text parsed back by our pattern gives the instant again.
        Time back;
        // Python's text is read back with our pattern, including its "%Z" zone, and must give the
        // same Julian second as the original time.
        back.decode(cstring(lines[i].c_str(), uint32_t(lines[i].size())), "%a, DD %b YYYY HH:mm:ss %Z");
        EXPECT_EQ(back.getJulianSecond(), time.getJulianSecond()) << lines[i];
    }
    // This script converts both of our texts back to POSIX seconds, so each output line must be
    // the original value twice.
    const char* reader = R"(
import sys, email.utils, datetime
for line in sys.stdin:
    rfc, gen = line.rstrip('\n').split('|')
    a = email.utils.parsedate_to_datetime(rfc)
    b = datetime.datetime.strptime(gen, '%Y%m%d%H%M%S%z')
    print(int((a - datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)).total_seconds()),
          int((b - datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)).total_seconds()))
)";
    // run clears lines before filling it, so the vector can be reused for the second script.
    ASSERT_TRUE(time_oracle::runPython(reader, ours, lines));
    ASSERT_EQ(lines.size(), seconds.size());
    for (size_t i = 0; i < seconds.size(); ++i)
        EXPECT_EQ(lines[i], std::to_string(seconds[i]) + " " + std::to_string(seconds[i])) << i;
}
