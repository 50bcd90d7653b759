/*
 * CommandLineArgs matches an argument list against the definitions added with addOption. Each
 * option found is stored with its values in the object itself, so count and equal_range can find
 * every value given under one name. The first word without a dash, and everything after it, go to
 * parameters. parseArgs walks the list once, hands options that take values to takeValues and
 * finally runs checkMandatoryParams. Each failure goes through fail, which prints, raises or just
 * returns false as the mode asks. parseCommandLine and createArgv split a command string into
 * words and into an argv array.
 */
#include "orrin_command_line_args.h"

#include <cstdlib>
#include <exception>
#include <iterator>

#include "orrin_atoi_util.h"
#include "orrin_cprintf.h"
#include "orrin_crt.h"
#include "orrin_memory_util.h"
#include "orrin_system.h"

namespace orrin {
namespace {

// An empty argument is not an option, but a lone "-" is.
bool beginsWithDash(const String& argument) { return argument.length() > 0 && argument.c_str()[0] == '-'; }

// The value of an option that takes none, and of an undeclared option.
String nullValue() { return String(static_cast<const char*>(nullptr)); }

// isspace in the C locale; bytes of 0x80 and above are never white space,
// whatever the locale says.
bool isSeparator(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

} // namespace

CommandLineArgs::CommandLineArgs() : flags(0) {}

CommandLineArgs::~CommandLineArgs() = default;

void CommandLineArgs::setUsage(const char* text) { usage.assign(text == nullptr ? "" : text); }

// Replaces every flag at once, and null letters leave none set. An unknown letter raises before
// flags is changed.
void CommandLineArgs::setFlags(const char* letters)
{
    uint32_t bits = 0;
    for (const char* c = letters; c != nullptr && *c != '\0'; ++c) {
        switch (*c) {
        case 'u':
            bits |= FLAG_UNKNOWN_FAILS;
            break;
        case 't':
            bits |= FLAG_OPTIONS_ONLY;
            break;
        case '0':
            bits |= FLAG_FIRST_ARGUMENT;
            break;
        default:
            ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Unknown flag = '%c'", *c);
        }
    }
    flags = bits;
}

// 'r' implies 'a'. A pattern, when given, is matched by takeValues against each value with xmatch.
void CommandLineArgs::addOption(const char* name, const char* conditions, const char* pattern)
{
    if (name == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    uint32_t bits = 0;
    for (const char* c = conditions; c != nullptr && *c != '\0'; ++c) {
        switch (*c) {
        case 'm':
            bits |= MANDATORY;
            break;
        case 'a':
            bits |= VALUE;
            break;
        case 'r':
            bits |= VALUE | REQUIRED;
            break;
        case 'l':
            bits |= LIST;
            break;
        case 's':
            bits |= REPEATABLE;
            break;
        default:
            ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Unknown option = '%c'", *c);
        }
    }
    definitions.put(String(name), Condition{bits, String(pattern)});
}

void CommandLineArgs::addOption(const char* name, const char* conditions) { addOption(name, conditions, nullptr); }

// Returns false unless it raises; with both mode bits set the message is printed to descriptor 2
// before the raise.
bool CommandLineArgs::fail(uint32_t mode, uint32_t code, const String& message)
{
    if (mode & MODE_PRINT)
        Cprintf::fdprintf(2, "%.*s\n", static_cast<int>(message.length()), message.c_str());
    if (mode & MODE_RAISE)
        ORRIN_RAISE(code, message.c_str());
    return false;
}

// *it must not be end on entry, which parseArgs checks first. A non-list option takes exactly one
// word even if that word begins with a dash: for "-o -x" the value is "-x".
bool CommandLineArgs::takeValues(const String& option, const Condition& condition, StringL::const_iterator* it,
                                 StringL::const_iterator end, uint32_t mode)
{
    if (condition.flags & LIST) {
        // A list option directly followed by another option was still given:
        // it is recorded without a value rather than lost.
        if (beginsWithDash(**it)) {
            insert(option, nullValue());
            return true;
        }
    }
    // A list keeps taking words until the next dash word or the end: "-l a b -x" gives "a" and
    // "b". A failed pattern match returns at once, but the values taken before it stay inserted.
    do {
        const String& value = **it;
        if (!condition.pattern.isNull() && !value.xmatch(condition.pattern)) {
            String message;
            message.format("Invalid option argument: %s %s.", option.c_str(), value.c_str());
            return fail(mode, ErrorCode::MALFORMED_TEXT, message);
        }
        insert(option, value);
        ++*it;
    } while ((condition.flags & LIST) && *it != end && !beginsWithDash(**it));
    return true;
}

bool CommandLineArgs::parseArgs(const StringL& args, uint32_t mode)
{
    // Only the results of an earlier parse are dropped; the definitions stay.
    clear();
    parameters.clear();
    String message;
    auto it = args.begin();
    const auto end = args.end();
    while (it != end) {
        const String& arg = *it;
        // The first word without a dash ends option parsing: for "-v file -x" the parameters are
        // "file" and "-x".
        if (!beginsWithDash(arg)) {
            if (flags & FLAG_OPTIONS_ONLY)
                return fail(mode, ErrorCode::MALFORMED_TEXT, message.format("Invalid option: %s.", arg.c_str()));
            for (; it != end; ++it)
                parameters.add(*it);
            break;
        }
        const Condition* condition = definitions.get(arg);
        if (condition == nullptr) {
            // An undeclared option is kept with a null value and takes no value, so the word after
            // it is read as usual.
            if (flags & FLAG_UNKNOWN_FAILS)
                return fail(mode, ErrorCode::MALFORMED_TEXT, message.format("Unknown option: %s.", arg.c_str()));
            insert(arg, nullValue());
            ++it;
            continue;
        }
        // The count is taken before this occurrence is inserted, so the second appearance of a
        // non-repeatable option fails.
        if (!(condition->flags & REPEATABLE) && count(arg) > 0)
            return fail(mode, ErrorCode::MALFORMED_TEXT, message.format("2 or more options are not allowed for '%s'.", arg.c_str()));
        ++it;
        if (!(condition->flags & VALUE)) {
            insert(arg, nullValue());
            continue;
        }
        if (it == end)
            return fail(mode, ErrorCode::MALFORMED_TEXT, message.format("Missing parameter value for '%s'.", arg.c_str()));
        if (!takeValues(arg, *condition, &it, end, mode))
            return false;
    }
    // Mandatory options are checked only after the whole list has been read.
    return checkMandatoryParams(mode);
}

bool CommandLineArgs::parseArgs(int argc, char** argv)
{
    try {
        // By default argv[0] is skipped; with argc 0 nothing is parsed and the usage is printed.
        const int skipped = (flags & FLAG_FIRST_ARGUMENT) ? 0 : 1;
        if (argv != nullptr && argc >= skipped) {
            StringL list;
            for (int k = skipped; k < argc; ++k)
                list.add(String(argv[k]));
            // MODE_PRINT alone makes parse errors print and return false instead of raising; every
            // failure path then ends in printUsageAndExit, so this overload returns only true.
            if (parseArgs(list, MODE_PRINT))
                return true;
        }
    } catch (const std::exception& e) {
        // A raise is a failed parse as well: its reason goes where the
        // parse errors go, before the usage.
        const char* what = e.what();
        if (what != nullptr && *what != '\0')
            Cprintf::fdprintf(2, "%s\n", what);
    }
    printUsageAndExit();
}

bool CommandLineArgs::checkMandatoryParams(uint32_t mode) const
{
    for (const auto& definition : definitions) {
        if ((definition.second.flags & MANDATORY) && count(definition.first) == 0) {
            String message;
            return fail(mode, ErrorCode::NOT_FOUND, message.format("Missing required parameter: %s.", definition.first.c_str()));
        }
    }
    return true;
}

bool CommandLineArgs::has(const String& name) const { return count(name) > 0; }

// Raises NOT_FOUND when the name is absent and MULTIPLE_FOUND when it was given more than once.
// The returned reference points into the stored entry.
const String& CommandLineArgs::getUniqueValue(const String& name) const
{
    auto range = equal_range(name);
    if (range.first == range.second)
        ORRIN_RAISEF(ErrorCode::NOT_FOUND, "'%s' is missing.", name.c_str());
    if (std::next(range.first) != range.second)
        ORRIN_RAISEF(ErrorCode::MULTIPLE_FOUND, "Found multiple options: %s", name.c_str());
    return range.first->second;
}

const String& CommandLineArgs::getValue(const String& name) const { return getUniqueValue(name); }

uint32_t CommandLineArgs::getUniqueUintValue(const String& name) const
{
    const String& value = getUniqueValue(name);
    uint32_t number;
    // A value that is not a decimal uint32_t raises MALFORMED_TEXT.
    if (!AtoiUtil::parseDecimalUint32(&number, value))
        ORRIN_RAISEF(ErrorCode::MALFORMED_TEXT, "Invalid unsigned integer format: %s.", value.c_str());
    return number;
}

// Returns an empty list when the name is absent, and the values in equal_range order otherwise.
StringL CommandLineArgs::getValues(const String& name) const
{
    StringL values;
    auto range = equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
        values.add(it->second);
    return values;
}

void CommandLineArgs::printUsageAndExit() const
{
    Cprintf::fdprintf(2, "%.*s", static_cast<int>(usage.length()), usage.c_str());
    // Always exits with status 1, so this is reached only on failure.
    std::exit(1);
}

StringV CommandLineArgs::parseCommandLine(const char* line)
{
    if (line == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    StringV words;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(line);
    for (;;) {
        while (*p != '\0' && isSeparator(*p))
            ++p;
        if (*p == '\0')
            return words;
        // A quote is dropped and toggles grouping; an unclosed one runs to
        // the end of the text.
        String word;
        bool quoted = false;
        // Separators inside quotes stay in the word: `a "b c"d` gives "a" and "b cd", and a bare
        // "" gives an empty word.
        for (; *p != '\0' && (quoted || !isSeparator(*p)); ++p) {
            if (*p == '"')
                quoted = !quoted;
            else
                word.append(static_cast<char>(*p));
        }
        words.add(word);
    }
}

// The pointer array and all the text share one allocation from MemoryUtil::xmalloc. For "ls -l"
// with 8-byte pointers, total is 3 * 8 + 3 + 3 = 30.
char** CommandLineArgs::createArgv(const char* line)
{
    const StringV words = parseCommandLine(line);
    const size_t count = words.size();
    size_t total = (count + 1) * sizeof(char*);
    for (const String& word : words)
        total += word.length() + 1u;
    char** argv = static_cast<char**>(MemoryUtil::xmalloc(total));
    char* text = reinterpret_cast<char*>(argv + count + 1);
    size_t k = 0;
    for (const String& word : words) {
        argv[k++] = text;
        crt::memcpy(text, word.c_str(), word.length());
        text += word.length();
        *text++ = '\0';
    }
    // The array ends with a null pointer, so an empty line gives an argv holding only that null.
    argv[count] = nullptr;
    return argv;
}

} // namespace orrin
