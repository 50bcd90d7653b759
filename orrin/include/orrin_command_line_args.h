#ifndef ORRIN_COMMAND_LINE_ARGS_H
#define ORRIN_COMMAND_LINE_ARGS_H

#include <cstdint>

#include "orrin_map.h"
#include "orrin_multi_map.h"
#include "orrin_noncopyable.h"
#include "orrin_string.h"
#include "orrin_string_containers.h"

namespace orrin {

// Program arguments parsed against a table of declared options. The base
// multimap holds the result: key = the option exactly as written (for
// example "--in.file"), value = its value or a null String for an option
// without one; entries of one key keep command-line order.
//
// Options are matched by their exact text: no abbreviations, no name=value
// form; a value is always the next argument. Set-up (setUsage, setFlags,
// addOption) comes first; every parseArgs starts from an empty result.
//
// The static functions split a command string into words without a shell:
// white space separates, double quotes group (and are removed), nothing
// escapes. Child processes are started from these words directly; a command
// string never reaches a shell.
class CommandLineArgs : public MultiMap<String, String>, private noncopyable {
public:
    // One declared option: its condition bits and the pattern every value
    // must match in full (String::xmatch), null for none.
    struct Condition {
        uint32_t flags;
        String pattern;
    };

    // Condition letters of addOption.
    static constexpr uint32_t MANDATORY = 0x01; // m: must be given
    static constexpr uint32_t VALUE = 0x02;     // a: takes a value
    static constexpr uint32_t REQUIRED = 0x04;  // r: VALUE plus this bit, same behaviour as a
    static constexpr uint32_t LIST = 0x08;      // l: with VALUE, takes values up to the next "-..."
    static constexpr uint32_t REPEATABLE = 0x10; // s: may be given more than once

    // Parser flag letters of setFlags.
    static constexpr uint32_t FLAG_UNKNOWN_FAILS = 0x1;    // u: an undeclared "-..." is an error
    static constexpr uint32_t FLAG_OPTIONS_ONLY = 0x2;     // t: a non-option argument is an error
    static constexpr uint32_t FLAG_FIRST_ARGUMENT = 0x4;   // 0: argv[0] is parsed too

    // parseArgs modes.
    static constexpr uint32_t MODE_RAISE = 0x1; // raise on the first error (ErrorCode::MALFORMED_TEXT, ErrorCode::NOT_FOUND)
    static constexpr uint32_t MODE_PRINT = 0x2; // print the error line on standard error first

    // Empty usage, flags 0, nothing declared or parsed.
    CommandLineArgs();
    ~CommandLineArgs() override;

    // Copies the text printed on a bad command line; null stores "".
    void setUsage(const char* text);
    // Replaces the flags with the OR of the letters "u", "t", "0"; null
    // clears them. Another letter raises ErrorCode::INVALID_ARGUMENT "Unknown flag = '%c'" and
    // leaves the flags as they were.
    void setFlags(const char* letters);
    // Declares (or redeclares) the option `name`, dashes included, with the
    // condition letters "m", "a", "r", "l", "s" (null or "" for none) and
    // an optional value pattern. A null name raises ErrorCode::ARGUMENT_REQUIRED; another letter
    // raises ErrorCode::INVALID_ARGUMENT "Unknown option = '%c'" before anything is stored.
    void addOption(const char* name, const char* conditions, const char* pattern);
    void addOption(const char* name, const char* conditions);

    // Parses the list. An error prints "<message>\n" on standard error under
    // MODE_PRINT, then raises ErrorCode::MALFORMED_TEXT under MODE_RAISE, else returns false;
    // what was recorded before it stays recorded. The first argument that
    // does not begin with '-' ends the options (unless flag "t"): it and all
    // after it become parameters. True when everything was accepted and no
    // mandatory option is missing. A value pattern that is itself invalid
    // raises from String::xmatch whatever the mode.
    bool parseArgs(const StringL& args, uint32_t mode);
    // The program's entry: parses argv (without argv[0] unless flag "0")
    // with MODE_PRINT. Returns true on success; otherwise (also for a null
    // argv, too small an argc or a raised error, whose message is printed)
    // writes the usage on standard error and ends the process with exit(1).
    // Never raises.
    bool parseArgs(int argc, char** argv);
    // The mandatory options in key order: the first missing one is an error
    // "Missing required parameter: %s." (ErrorCode::NOT_FOUND), handled per mode.
    bool checkMandatoryParams(uint32_t mode) const;

    // At least one entry for name was parsed.
    bool has(const String& name) const;
    // The value of the single entry for name. None raises ErrorCode::NOT_FOUND
    // "'%s' is missing."; several raise ErrorCode::MULTIPLE_FOUND "Found multiple options: %s".
    const String& getUniqueValue(const String& name) const;
    const String& getValue(const String& name) const;
    // getUniqueValue read as a whole decimal uint32 (spaces around it and
    // leading zeros allowed); anything else raises ErrorCode::MALFORMED_TEXT
    // "Invalid unsigned integer format: %s." with the value.
    uint32_t getUniqueUintValue(const String& name) const;
    // All values for name in command-line order; empty when none.
    StringL getValues(const String& name) const;
    // The arguments after the end of the options, the one that ended them
    // first.
    const StringL& getParameters() const { return parameters; }
    // Writes the usage on standard error and ends the process with exit(1).
    [[noreturn]] void printUsageAndExit() const;

    // The words of a command string: separated by white space (isspace; a
    // byte of 0x80 or above never separates), double-quoted stretches keep
    // white space and join the bytes around them into one word, an unclosed
    // quote runs to the end, "" alone is an empty word; no escapes. A null
    // line raises ErrorCode::ARGUMENT_REQUIRED.
    static StringV parseCommandLine(const char* line);
    // parseCommandLine packed into one malloc block, released with one
    // free: the pointers (one per word, then null) followed by the words,
    // each NUL-terminated. Null line: ErrorCode::ARGUMENT_REQUIRED; no memory: ErrorCode::OUT_OF_MEMORY.
    static char** createArgv(const char* line);

private:
    // Reports one parse error under mode; always false when it returns.
    static bool fail(uint32_t mode, uint32_t code, const String& message);
    // Records the values of a value-taking option from *it on; false on a
    // failed pattern check (reported under mode).
    bool takeValues(const String& option, const Condition& condition, StringL::const_iterator* it,
                    StringL::const_iterator end, uint32_t mode);

    String usage;
    uint32_t flags;
    Map<String, Condition> definitions;
    StringL parameters;
};

} // namespace orrin

#endif
