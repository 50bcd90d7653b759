#include "orrin_time_format.h"

#include "orrin_atoi_defs.h"
#include "orrin_system.h"

#include <memory>
#include <vector>

namespace orrin {

const TimeFormat::Name TimeFormat::SHORT_MONTH_NAMES[12] = {
    {"Jan", 3, 1}, {"Feb", 3, 2}, {"Mar", 3, 3}, {"Apr", 3, 4},  {"May", 3, 5},  {"Jun", 3, 6},
    {"Jul", 3, 7}, {"Aug", 3, 8}, {"Sep", 3, 9}, {"Oct", 3, 10}, {"Nov", 3, 11}, {"Dec", 3, 12},
};

const TimeFormat::Name TimeFormat::SHORT_WDAY_NAMES[7] = {
    {"Sun", 3, 0}, {"Mon", 3, 1}, {"Tue", 3, 2}, {"Wed", 3, 3}, {"Thu", 3, 4}, {"Fri", 3, 5}, {"Sat", 3, 6},
};

// The multi-letter names come first so that "EST" is not read as the
// military "E".
const TimeFormat::Name TimeFormat::TZ_NAMES[37] = {
    {"GMT", 3, 0},       {"EST", 3, -18000}, {"EDT", 3, -14400}, {"CST", 3, -21600}, {"CDT", 3, -18000},
    {"MST", 3, -25200},  {"MDT", 3, -21600}, {"PST", 3, -28800}, {"PDT", 3, -25200}, {"UT", 2, 0},
    {"Z", 1, 0},         {"A", 1, -3600},    {"B", 1, -7200},    {"C", 1, -10800},   {"D", 1, -14400},
    {"E", 1, -18000},    {"F", 1, -21600},   {"G", 1, -25200},   {"H", 1, -28800},   {"I", 1, -32400},
    {"K", 1, -36000},    {"L", 1, -39600},   {"M", 1, -43200},   {"N", 1, 3600},     {"O", 1, 7200},
    {"P", 1, 10800},     {"Q", 1, 14400},    {"R", 1, 18000},    {"S", 1, 21600},    {"T", 1, 25200},
    {"U", 1, 28800},     {"V", 1, 32400},    {"W", 1, 36000},    {"X", 1, 39600},    {"Y", 1, 43200},
    {nullptr, 0, 0},     {nullptr, 0, 0},
};

namespace {

constexpr int64_t PICOS_PER_SECOND = 1000000000000;

bool startsWith(const char* p, const char* token)
{
    while (*token != '\0') {
        if (*p != *token)
            return false;
        ++p;
        ++token;
    }
    return true;
}

uint32_t clampIndex(int32_t value, int32_t last) { return uint32_t(value < 0 ? 0 : (value > last ? last : value)); }

// The fraction as the twelve digits after a decimal point, trailing zeros
// dropped; a zero fraction writes nothing.
void appendFraction(String& out, int64_t picoseconds)
{
    int64_t value = picoseconds % PICOS_PER_SECOND;
    if (value < 0)
        value += PICOS_PER_SECOND;
    if (value == 0)
        return;
    char digits[12];
    for (int i = 11; i >= 0; --i) {
        digits[i] = char('0' + value % 10);
        value /= 10;
    }
    uint32_t count = 12;
    while (digits[count - 1] == '0')
        --count;
    out.append(digits, count);
}

// The sign and hhmm of an offset; the hours are kept to two digits.
void appendNumericZone(String& out, int32_t zone)
{
    int64_t magnitude = zone < 0 ? -int64_t(zone) : int64_t(zone);
    out.appendFormat("%c%02u%02u", zone < 0 ? '-' : '+', uint32_t((magnitude / 3600) % 100),
                     uint32_t((magnitude / 60) % 60));
}

void appendZone(String& out, int32_t zone, bool alwaysNumeric)
{
    int64_t magnitude = (zone < 0 ? -int64_t(zone) : int64_t(zone)) % 86400;
    if (!alwaysNumeric && magnitude < 60) {
        out.append("GMT", 3);
        return;
    }
    out.appendFormat("%c%02u%02u", zone < 0 ? '-' : '+', uint32_t(magnitude / 3600), uint32_t((magnitude / 60) % 60));
}

// The fraction cut down to whole units of `unit` picoseconds.
int64_t truncateFraction(int64_t picoseconds, int64_t unit) { return picoseconds - picoseconds % unit; }

int64_t unitOf(char letter)
{
    switch (letter) {
    case 'm': return 1000000000;
    case 'u': return 1000000;
    case 'n': return 1000;
    case 'p': return 1;
    default: return 0;
    }
}

bool isDigit(char c) { return AtoiDefs::TBL_C2N[uint8_t(c)] <= 9; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Where the runs of blanks, digits and zeros around each position of a text
// end. A '*' makes the matcher start the rest of the pattern at many
// positions; with these ends a token jumps over a run instead of reading it
// again from every start, so each token costs the same at any position.
class TextRuns {
public:
    TextRuns(const char* begin, const char* end)
        : begin(begin), blanks(runEnds(begin, end, isBlank)), digits(runEnds(begin, end, isDigit)),
          zeros(runEnds(begin, end, [](char c) { return c == '0'; }))
    {
    }

    const char* blankEnd(const char* p) const { return begin + blanks[size_t(p - begin)]; }
    const char* digitEnd(const char* p) const { return begin + digits[size_t(p - begin)]; }
    const char* zeroEnd(const char* p) const { return begin + zeros[size_t(p - begin)]; }

private:
    // For every position (the end included), the offset where the run of
    // characters that `member` accepts starting there ends.
    template <typename Member>
    static std::vector<uint32_t> runEnds(const char* begin, const char* end, Member member)
    {
        const size_t n = size_t(end - begin);
        std::vector<uint32_t> ends(n + 1);
        ends[n] = uint32_t(n);
        for (size_t i = n; i-- > 0;)
            ends[i] = member(begin[i]) ? ends[i + 1] : uint32_t(i);
        return ends;
    }

    const char* begin;
    std::vector<uint32_t> blanks;
    std::vector<uint32_t> digits;
    std::vector<uint32_t> zeros;
};

// One pass over the text: every read checks the remaining length. Runs,
// when given, let the variable-length tokens jump to their ends.
struct Cursor {
    const char* p;
    const char* end;
    const TextRuns* runs = nullptr;

    bool atEnd() const { return p >= end; }
    uint32_t remaining() const { return uint32_t(end - p); }

    const char* skipWhile(const char* q, bool (*member)(char)) const
    {
        while (q < end && member(*q))
            ++q;
        return q;
    }
    const char* digitEnd(const char* q) const { return runs != nullptr ? runs->digitEnd(q) : skipWhile(q, isDigit); }
    const char* zeroEnd(const char* q) const
    {
        return runs != nullptr ? runs->zeroEnd(q) : skipWhile(q, [](char c) { return c == '0'; });
    }

    // Spaces and tabs.
    void skipBlanks() { p = runs != nullptr ? runs->blankEnd(p) : skipWhile(p, isBlank); }

    // Exactly `count` decimal digits.
    bool fixedDigits(uint32_t count, int32_t& value)
    {
        if (remaining() < count)
            return false;
        int32_t result = 0;
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t digit = AtoiDefs::TBL_C2N[uint8_t(p[i])];
            if (digit > 9)
                return false;
            result = result * 10 + digit;
        }
        p += count;
        value = result;
        return true;
    }

    // An optional sign, one or more digits, every further digit; the value
    // must lie within the bounds, and an overflow fails.
    bool number(int64_t minimum, int64_t maximum, int64_t& value)
    {
        const char* q = p;
        bool minus = false;
        if (q < end && (*q == '+' || *q == '-')) {
            minus = *q == '-';
            ++q;
        }
        if (q >= end || !isDigit(*q))
            return false;
        // Leading zeros add nothing; more than 19 digits after them
        // overflow whatever they are.
        const char* digitsEnd = digitEnd(q);
        q = zeroEnd(q);
        if (digitsEnd - q > 19)
            return false;
        int64_t result = 0;
        for (; q < digitsEnd; ++q) {
            if (__builtin_mul_overflow(result, int64_t(10), &result) ||
                __builtin_add_overflow(result, int64_t(AtoiDefs::TBL_C2N[uint8_t(*q)]), &result))
                return false;
        }
        if (minus)
            result = -result;
        if (result < minimum || result > maximum)
            return false;
        p = q;
        value = result;
        return true;
    }

    bool number32(int32_t minimum, int32_t maximum, int32_t& value)
    {
        int64_t wide;
        if (!number(minimum, maximum, wide))
            return false;
        value = int32_t(wide);
        return true;
    }

    // The first row whose name the text continues with; an empty row
    // matches at once.
    int32_t name(const TimeFormat::Name* table, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i) {
            const TimeFormat::Name& row = table[i];
            if (row.length > remaining())
                continue;
            uint32_t k = 0;
            while (k < row.length && p[k] == row.name[k])
                ++k;
            if (k == row.length) {
                p += row.length;
                return int32_t(i);
            }
        }
        return -1;
    }

    // '+' or '-' and exactly four digits hhmm.
    bool numericZone(int32_t& zone)
    {
        if (atEnd() || (*p != '+' && *p != '-'))
            return false;
        Cursor digits{p + 1, end};
        int32_t hhmm;
        if (!digits.fixedDigits(4, hhmm))
            return false;
        int32_t seconds = (hhmm / 100) * 3600 + (hhmm % 100) * 60;
        zone = *p == '-' ? -seconds : seconds;
        p = digits.p;
        return true;
    }

    // Digits read as the decimal fraction of a second; those beyond the
    // twelfth are consumed and ignored.
    bool decimalFraction(int64_t& picoseconds)
    {
        if (atEnd() || !isDigit(*p))
            return false;
        const char* digitsEnd = digitEnd(p);
        int64_t result = 0;
        int64_t scale = PICOS_PER_SECOND;
        for (const char* q = p; q < digitsEnd && scale > 1; ++q) {
            scale /= 10;
            result += scale * AtoiDefs::TBL_C2N[uint8_t(*q)];
        }
        p = digitsEnd;
        picoseconds = result;
        return true;
    }
};

struct TwoDigitField {
    const char* token;
    int32_t minimum;
    int32_t maximum;
    void (TimeElems::*set)(int32_t);
};

const TwoDigitField TWO_DIGIT_FIELDS[] = {
    {"MM", 1, 12, &TimeElems::setMonth}, {"DD", 1, 31, &TimeElems::setDay},    {"HH", 0, 23, &TimeElems::setHour},
    {"mm", 0, 59, &TimeElems::setMinute}, {"ss", 0, 60, &TimeElems::setSecond},
};

struct NumberField {
    char letter;
    int32_t minimum;
    int32_t maximum;
    void (TimeElems::*set)(int32_t);
};

const NumberField NUMBER_FIELDS[] = {
    {'Y', 0, 2147481747, &TimeElems::setYear}, {'M', 1, 12, &TimeElems::setMonth}, {'D', 1, 31, &TimeElems::setDay},
    {'H', 0, 23, &TimeElems::setHour},         {'m', 0, 59, &TimeElems::setMinute}, {'s', 0, 60, &TimeElems::setSecond},
};

// Matches a pattern against a text. A '*' tries the rest of the pattern at
// each position from where it stands on, the nearest first; whether the
// rest matches from a position depends on nothing else, so once every
// position from some point on has failed for a '*', that point is kept and
// later tries of the same '*' stop there. Each '*' thus tries each position
// at most once, and the tries are kept on an explicit stack rather than in
// nested calls, so no pattern deepens the call stack.
class PatternMatcher {
public:
    PatternMatcher(const char* begin, const char* end, const char* pattern)
        : text{begin, end}, textBegin(begin), pattern(pattern), start(pattern)
    {
    }

    // Null on a mismatch, otherwise the position after the text used.
    // Fields are committed only from the tries that match; on a mismatch
    // those stored before the first '*' stay.
    const char* run(TimeElems& out)
    {
        for (;;) {
            Step step = Step::NEXT;
            while (step == Step::NEXT && *pattern != '\0' && *pattern != '*')
                step = text.atEnd() && *pattern != '#' ? Step::FAILED : matchToken(out);
            if (step == Step::FINISHED || (step == Step::NEXT && *pattern == '\0'))
                return text.p;
            if (step == Step::NEXT) {
                if (pattern[1] == '\0')
                    return text.end;
                enterStar(out);
            }
            if (!nextTry(out))
                return nullptr;
        }
    }

private:
    enum class Step { NEXT, FAILED, FINISHED };

    // One try of the rest of the pattern after a '*'.
    struct Try {
        const char* star;
        const char* from; // where the '*' began
        const char* next; // the next position to try
        TimeElems saved;  // the fields as they were at the '*'
    };

    void enterStar(const TimeElems& out)
    {
        if (failedFrom.empty()) {
            failedFrom.assign(String::strlen(start), nullptr);
            runs.reset(new TextRuns(textBegin, text.end));
            text.runs = runs.get();
        }
        const char* failed = failedFrom[size_t(pattern - start)];
        if (failed == nullptr || text.p < failed)
            tries.push_back(Try{pattern, text.p, text.p, out});
    }

    // Sets up the next position of the innermost '*' that has one left,
    // giving up the '*'s that have none; false when no '*' has any.
    bool nextTry(TimeElems& out)
    {
        while (!tries.empty()) {
            Try& top = tries.back();
            out = top.saved;
            const char*& failed = failedFrom[size_t(top.star - start)];
            if (top.next <= text.end && (failed == nullptr || top.next < failed)) {
                text.p = top.next++;
                pattern = top.star + 1;
                return true;
            }
            failed = top.from;
            tries.pop_back();
        }
        return false;
    }

    // One token (the text is not at its end unless the token is '#');
    // FINISHED when the token ends the match where the text now stands.
    Step matchToken(TimeElems& out)
    {
        const char c = *pattern;
        if (c == '#') {
            text.skipBlanks();
            ++pattern;
            return Step::NEXT;
        }
        if (c == '?') {
            ++text.p;
            ++pattern;
            return Step::NEXT;
        }
        if (startsWith(pattern, "YYYY")) {
            int32_t year;
            if (!text.fixedDigits(4, year))
                return Step::FAILED;
            out.setYear(year);
            pattern += 4;
            return Step::NEXT;
        }
        if (startsWith(pattern, "YY")) {
            int32_t year;
            if (!text.fixedDigits(2, year))
                return Step::FAILED;
            out.setYear(year < 50 ? 2000 + year : 1900 + year);
            pattern += 2;
            return Step::NEXT;
        }
        for (const TwoDigitField& field : TWO_DIGIT_FIELDS) {
            if (!startsWith(pattern, field.token))
                continue;
            int32_t value;
            if (!text.fixedDigits(2, value) || value < field.minimum || value > field.maximum)
                return Step::FAILED;
            (out.*field.set)(value);
            pattern += 2;
            return Step::NEXT;
        }
        if (c != '%') {
            if (*text.p != c)
                return Step::FAILED;
            ++text.p;
            ++pattern;
            return Step::NEXT;
        }
        return matchPercent(out);
    }

    // A '%' sequence.
    Step matchPercent(TimeElems& out)
    {
        const char letter = pattern[1];
        if (letter == '\0') {
            if (*text.p != '%')
                return Step::FAILED;
            ++text.p;
            return Step::FINISHED;
        }
        for (const NumberField& field : NUMBER_FIELDS) {
            if (letter != field.letter)
                continue;
            int32_t value;
            if (!text.number32(field.minimum, field.maximum, value))
                return Step::FAILED;
            (out.*field.set)(value);
            pattern += 2;
            return Step::NEXT;
        }
        if (letter == 'a' || letter == 'b') {
            const TimeFormat::Name* table = letter == 'a' ? TimeFormat::SHORT_WDAY_NAMES : TimeFormat::SHORT_MONTH_NAMES;
            int32_t row = text.name(table, letter == 'a' ? 7 : 12);
            if (row < 0)
                return Step::FAILED;
            if (letter == 'a')
                out.setWeekday(table[row].value);
            else
                out.setMonth(table[row].value);
            pattern += 2;
            return Step::NEXT;
        }
        if (startsWith(pattern, "%ZZZZ")) {
            int32_t zone;
            if (!text.numericZone(zone))
                return Step::FAILED;
            out.setZone(zone);
            pattern += 5;
            return Step::NEXT;
        }
        if (letter == 'Z') {
            int32_t zone;
            if (*text.p == '+' || *text.p == '-') {
                if (!text.numericZone(zone))
                    return Step::FAILED;
            } else {
                int32_t row = text.name(TimeFormat::TZ_NAMES, 37);
                zone = row < 0 ? 0 : TimeFormat::TZ_NAMES[row].value;
            }
            out.setZone(zone);
            pattern += 2;
            return Step::NEXT;
        }
        if (letter == 'd') {
            int64_t fraction;
            if (!text.decimalFraction(fraction))
                return Step::FAILED;
            out.setFraction(fraction);
            pattern += 2;
            return Step::NEXT;
        }
        if (letter == '.') {
            int64_t unit = unitOf(pattern[2]);
            int64_t value;
            if (unit == 0 || !text.number(0, PICOS_PER_SECOND / unit - 1, value))
                return Step::FAILED;
            out.setFraction(value * unit);
            pattern += 3;
            return Step::NEXT;
        }
        if (*text.p != letter)
            return Step::FAILED;
        ++text.p;
        pattern += 2;
        return Step::NEXT;
    }

    Cursor text;
    const char* textBegin;
    const char* pattern;
    const char* start;
    std::vector<Try> tries;
    // Per pattern offset of a '*': every position from here on failed.
    std::vector<const char*> failedFrom;
    std::unique_ptr<TextRuns> runs;
};

// YY..mm (five fields of `yearDigits` then 2 digits), optional seconds;
// the common head of UTCTime and GeneralizedTime.
bool decodeHead(Cursor& text, uint32_t yearDigits, TimeElems& out)
{
    out.clear();
    int32_t year, month, day, hour, minute;
    if (!text.fixedDigits(yearDigits, year) || !text.fixedDigits(2, month) || !text.fixedDigits(2, day) ||
        !text.fixedDigits(2, hour) || !text.fixedDigits(2, minute))
        return false;
    if (month <= 0 || day <= 0)
        return false;
    out.setYear(year);
    out.setMonth(month);
    out.setDay(day);
    out.setHour(hour);
    out.setMinute(minute);
    int32_t second;
    // Without seconds the field stays absent, and its getter reads 0.
    if (text.fixedDigits(2, second))
        out.setSecond(second);
    return true;
}

} // namespace

String TimeFormat::format(const char* pattern, const TimeElems& elems)
{
    if (pattern == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    String out;
    const char* p = pattern;
    while (*p != '\0') {
        if (startsWith(p, "YYYY")) {
            out.appendFormat("%04u", uint32_t(elems.getYear()) % 10000);
            p += 4;
        } else if (startsWith(p, "YY")) {
            out.appendFormat("%02u", uint32_t(elems.getYear()) % 100);
            p += 2;
        } else if (startsWith(p, "MM")) {
            out.appendFormat("%02u", uint32_t(elems.getMonth()) % 100);
            p += 2;
        } else if (startsWith(p, "DD")) {
            out.appendFormat("%02u", uint32_t(elems.getDay()) % 100);
            p += 2;
        } else if (startsWith(p, "HH")) {
            out.appendFormat("%02u", uint32_t(elems.getHour()) % 24);
            p += 2;
        } else if (startsWith(p, "hh")) {
            out.appendFormat("%02u", uint32_t(elems.getHour()) % 12);
            p += 2;
        } else if (startsWith(p, "mm")) {
            out.appendFormat("%02u", uint32_t(elems.getMinute()) % 100);
            p += 2;
        } else if (startsWith(p, "ss")) {
            out.appendFormat("%02u", uint32_t(elems.getSecond()) % 100);
            p += 2;
        } else if (*p != '%') {
            out.append(*p);
            ++p;
        } else if (p[1] == '\0') {
            out.append('%');
            ++p;
        } else if (p[1] == 'a') {
            const Name& row = SHORT_WDAY_NAMES[clampIndex(elems.getWeekday(), 6)];
            out.append(row.name, row.length);
            p += 2;
        } else if (p[1] == 'b') {
            const Name& row = SHORT_MONTH_NAMES[clampIndex(elems.getMonth() - 1, 11)];
            out.append(row.name, row.length);
            p += 2;
        } else if (startsWith(p, "%ZZZZ")) {
            appendZone(out, elems.getZone(), true);
            p += 5;
        } else if (p[1] == 'Z') {
            appendZone(out, elems.getZone(), false);
            p += 2;
        } else if (p[1] == 'd') {
            if (elems.getFraction() % PICOS_PER_SECOND == 0)
                out.append('0');
            else
                appendFraction(out, elems.getFraction());
            p += 2;
        } else if (p[1] == '.') {
            int64_t unit = unitOf(p[2]);
            if (unit != 0) {
                appendFraction(out, truncateFraction(elems.getFraction(), unit));
                p += 3;
            } else if (p[2] == '\0') {
                out.append('.');
                p += 2;
            } else {
                out.append('.');
                out.append(p[2]);
                p += 3;
            }
        } else {
            out.append(p[1]);
            p += 2;
        }
    }
    return out;
}

String TimeFormat::encodeRfc1123Time(const TimeElems& elems)
{
    if (!elems.has(TimeElems::YEAR | TimeElems::MONTH | TimeElems::DAY | TimeElems::HOUR | TimeElems::MINUTE))
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "No enough time parameters.");
    if (elems.getYear() < 1 || elems.getYear() > 9999)
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Unsupported year for RFC1123 time: %d.", elems.getYear());
    String zone;
    if (elems.getZone() == 0)
        zone.append("GMT", 3);
    else
        appendNumericZone(zone, elems.getZone());
    const Name& weekday = SHORT_WDAY_NAMES[clampIndex(elems.getWeekday(), 6)];
    const Name& month = SHORT_MONTH_NAMES[clampIndex(elems.getMonth() - 1, 11)];
    String out;
    out.appendFormat("%.*s, %02u %.*s %04u %02u:%02u:%02u %s", int(weekday.length), weekday.name,
                     uint32_t(elems.getDay()) % 100, int(month.length), month.name, uint32_t(elems.getYear()) % 10000,
                     uint32_t(elems.getHour()) % 100, uint32_t(elems.getMinute()) % 100,
                     uint32_t(elems.getSecond()) % 100, zone.c_str());
    return out;
}

String TimeFormat::encodeGeneralizedTime(const TimeElems& elems)
{
    if (!elems.has(TimeElems::YEAR | TimeElems::MONTH | TimeElems::DAY | TimeElems::HOUR | TimeElems::MINUTE |
                   TimeElems::SECOND))
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "No enough time parameters.");
    if (elems.getYear() < 1 || elems.getYear() > 9999)
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Unsupported year for GeneralizedTime: %d.", elems.getYear());
    String fraction;
    if (elems.has(TimeElems::FRACTION) && elems.getFraction() % PICOS_PER_SECOND != 0) {
        fraction.append('.');
        appendFraction(fraction, elems.getFraction());
    }
    String zone;
    if (elems.getZone() == 0)
        zone.append('Z');
    else
        appendNumericZone(zone, elems.getZone());
    String out;
    out.appendFormat("%04u%02u%02u%02u%02u%02u%.*s%s", uint32_t(elems.getYear()), uint32_t(elems.getMonth()) % 100,
                     uint32_t(elems.getDay()) % 100, uint32_t(elems.getHour()) % 100,
                     uint32_t(elems.getMinute()) % 100, uint32_t(elems.getSecond()) % 100, int(fraction.length()),
                     fraction.c_str(), zone.c_str());
    return out;
}

const char* TimeFormat::parse(const char* text, const char* pattern, TimeElems& out)
{
    if (text == nullptr || pattern == nullptr)
        return nullptr;
    return PatternMatcher(text, text + String::strlen(text), pattern).run(out);
}

const char* TimeFormat::parse(const cstring& text, const char* pattern, TimeElems& out)
{
    if (pattern == nullptr || (text.data == nullptr && text.length != 0))
        return nullptr;
    const char* begin = text.data != nullptr ? text.data : "";
    return PatternMatcher(begin, begin + text.length, pattern).run(out);
}

const char* TimeFormat::decodeUtcTime(const cstring& text, int pivot, TimeElems& out)
{
    if (text.data == nullptr)
        return nullptr;
    return decodeUtcTime(text.data, text.data + text.length, pivot, out);
}

const char* TimeFormat::decodeUtcTime(const char* begin, const char* end, int pivot, TimeElems& out)
{
    if (begin == nullptr || end < begin || pivot > 100)
        return nullptr;
    Cursor text{begin, end};
    if (!decodeHead(text, 2, out))
        return nullptr;
    const char* after = parse(cstring(text.p, text.remaining()), "%Z", out);
    if (after == nullptr)
        return nullptr;
    int32_t year = out.getYear();
    out.setYear(year < pivot ? 2000 + year : 1900 + year);
    return after;
}

const char* TimeFormat::decodeGeneralizedTime(const cstring& text, TimeElems& out)
{
    if (text.data == nullptr)
        return nullptr;
    return decodeGeneralizedTime(text.data, text.data + text.length, out);
}

const char* TimeFormat::decodeGeneralizedTime(const char* begin, const char* end, TimeElems& out)
{
    if (begin == nullptr || end < begin)
        return nullptr;
    Cursor text{begin, end};
    if (!decodeHead(text, 4, out))
        return nullptr;
    if (!text.atEnd() && *text.p == '.')
        return parse(cstring(text.p + 1, text.remaining() - 1), "%d%Z", out);
    return parse(cstring(text.p, text.remaining()), "%Z", out);
}

} // namespace orrin
