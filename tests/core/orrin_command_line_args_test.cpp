/*
 * Tests CommandLineArgs from declaration to use: options are declared with condition strings and
 * optional patterns, a word list is parsed quietly or with raising, and values are read back.
 * defineProgramOptions builds one option table reused by several tests. listOf turns words into
 * the library's list, describe renders the parsed entries and parameters as one string, and
 * runParseTable runs each case in both parse modes on the same object. The argc/argv entry path
 * ends the process on failure, so runInChild forks, captures standard output and error through
 * pipes, and reports the exit status.
 */
#include "orrin_command_line_args.h"
#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using orrin::CommandLineArgs;
using orrin::String;
using orrin::StringL;

// The option table and usage text of the traffic generator's entry point.
const char* const USAGE = "vexal version 0.7.0 (test build)\n"
                          "\n"
                          "Usage: vexal [options]\n"
                          " where options are:\n"
                          "   --thread.pool <n>          : Maximum number of threads for the thread pool.\n"
                          "   --eth.src <mac>            : Default client MAC address.\n"
                          "   --eth.dst <mac>            : Default server MAC address.\n"
                          "   --in.file <file>           : Name of a script file which to generate packets. (default: stdin).\n"
                          "   --out.file <file>          : Name of a file to which to save packets in PCAP. (default: stdout).\n"
                          "   --out.eth <name>           : Name of a network interface to which to send packets.\n"
                          "   --out.script <file>        : Name of a file to which to write the script data.\n"
                          "   --line.speed <bps>         : Line speed (bps) in writing packets.\n"
                          "   --response.interval <ms>   : Interval time for response.\n"
                          "   --pcap.stime <time>        : Base time (GMT) for the pcap file. (YYYY-MM-DD HH:mm:ss)\n"
                          "   --pcap.compression <level> : Compress the pcap file in gzip. Compression level is [0-9].\n"
                          "   --help                     : Show help.\n";

// Flag "u" makes undeclared options errors. --in.file, declared "rs", is the option
// ProgramOptionRules lets repeat, while a second --out.file or --help is rejected. --help,
// declared with "", takes no value.
void defineProgramOptions(CommandLineArgs& args)
{
    args.setUsage(USAGE);
    args.setFlags("u");
    for (const char* name : {"--thread.pool", "--eth.src", "--eth.dst"})
        args.addOption(name, "r");
    args.addOption("--in.file", "rs");
    for (const char* name : {"--out.file", "--out.eth", "--out.script", "--line.speed", "--response.interval",
                             "--pcap.stime", "--pcap.compression"})
        args.addOption(name, "r");
    args.addOption("--help", "");
}

// Builds each String from the data pointer and an explicit length narrowed to uint32_t, so an
// empty word still becomes an entry, as the " | []" case shows.
StringL listOf(const std::vector<std::string>& words)
{
    StringL list;
    for (const std::string& w : words)
        list.add(String(w.data(), static_cast<uint32_t>(w.size())));
    return list;
}

// The parsed entries as "key=value" (key alone for a null value) in map
// order, then "| parameters".
std::string describe(const CommandLineArgs& args)
{
    std::string out;
    // Walks the parsed entries in the object's iteration order; the tables show keys sorted and
    // repeated keys in argument order, e.g. "--in.file=b --in.file=a --thread.pool=4".
    for (const auto& entry : args) {
        out += out.empty() ? "" : " ";
        out += entry.first.c_str();
        if (!entry.second.isNull())
            out += std::string("=") + entry.second.c_str();
    }
    // " |" is appended unconditionally, so a parse that records nothing gives exactly " |".
    out += " |";
    for (const String& p : args.getParameters())
        out += std::string(" [") + p.c_str() + "]";
    return out;
}

// One parse case: the words, and the expected describe() text or error message.
struct ParseCase {
    std::vector<std::string> args;
    std::string expected; // describe() after a successful parse, or the error message
    int32_t code;         // 0 for success
};

// Each case runs twice: quietly (false plus what was recorded) and raising
// (the code and message of the error).
void runParseTable(CommandLineArgs& args, const std::vector<ParseCase>& cases)
{
    for (const ParseCase& c : cases) {
        std::string joined;
        for (const std::string& a : c.args)
            joined += "[" + a + "]";
        SCOPED_TRACE(joined);
        // First pass with mode 0: the result must be true exactly when the case expects success,
        // and no exception may escape.
        bool ok = args.parseArgs(listOf(c.args), 0);
        EXPECT_EQ(ok, c.code == 0);
        if (c.code == 0) {
            EXPECT_EQ(describe(args), c.expected);
            continue;
        }
        // Second pass on the same object with MODE_RAISE, only for failing cases; the exception's
        // code and what() must match the row.
        try {
            args.parseArgs(listOf(c.args), CommandLineArgs::MODE_RAISE);
            ADD_FAILURE() << "no raise";
        } catch (const orrin::exception& e) {
            EXPECT_EQ(e.getCode(), c.code);
            EXPECT_EQ(std::string(e.what()), c.expected);
        }
    }
}

TEST(CommandLineArgs, ProgramOptionRules)
{
    CommandLineArgs args;
    defineProgramOptions(args);
    // Checks happen as words are read. In "--out.file a --out.file" the repeat is reported before
    // the missing value. In "--help x --bogus --help" everything from x on is a parameter, so
    // neither the unknown nor the repeated option is examined.
    runParseTable(args, {
        {{}, " |", 0},
        {{"--out.file", "x.pcap"}, "--out.file=x.pcap |", 0},
        {{"--in.file", "a", "--in.file", "b"}, "--in.file=a --in.file=b |", 0},
        {{"--in.file", "b", "--thread.pool", "4", "--in.file", "a"}, "--in.file=b --in.file=a --thread.pool=4 |", 0},
        // a value is the next argument whatever it begins with
        {{"--out.file", "--help"}, "--out.file=--help |", 0},
        {{"--eth.src", "-"}, "--eth.src=- |", 0},
        {{"--help"}, "--help |", 0},
        // the first non-option ends the options; it and all after it are parameters
        {{"file.json"}, " | [file.json]", 0},
        {{"--help", "x", "--bogus", "--help"}, "--help | [x] [--bogus] [--help]", 0},
        {{""}, " | []", 0},
        // errors
        {{"--bogus"}, "Unknown option: --bogus.", orrin::ErrorCode::MALFORMED_TEXT},
        {{"-"}, "Unknown option: -.", orrin::ErrorCode::MALFORMED_TEXT},
        {{"--HELP"}, "Unknown option: --HELP.", orrin::ErrorCode::MALFORMED_TEXT},
        {{"--in.file=a"}, "Unknown option: --in.file=a.", orrin::ErrorCode::MALFORMED_TEXT},
        {{"--out.file", "a", "--out.file", "b"}, "2 or more options are not allowed for '--out.file'.", orrin::ErrorCode::MALFORMED_TEXT},
        {{"--out.file", "a", "--out.file"}, "2 or more options are not allowed for '--out.file'.", orrin::ErrorCode::MALFORMED_TEXT},
        {{"--help", "--help"}, "2 or more options are not allowed for '--help'.", orrin::ErrorCode::MALFORMED_TEXT},
        {{"--out.file"}, "Missing parameter value for '--out.file'.", orrin::ErrorCode::MALFORMED_TEXT},
        {{"--in.file", "a", "--in.file"}, "Missing parameter value for '--in.file'.", orrin::ErrorCode::MALFORMED_TEXT},
    });
}

TEST(CommandLineArgs, FlagsConditionsAndPatterns)
{
    CommandLineArgs args;
    // The pattern must match the whole value: "1x" fails though it starts with a digit, and ""
    // fails because "+" needs at least one digit.
    args.addOption("--n", "a", "[0-9]+");
    args.addOption("--list", "al");
    args.addOption("--req", "mr");
    args.addOption("--also", "m");
    // With null conditions --flag takes no value, and a second --flag is still rejected.
    args.addOption("--flag", nullptr);
    runParseTable(args, {
        // without "u" an undeclared option is kept without a value
        {{"--req", "1", "--also", "--in.file=a"}, "--also --in.file=a --req=1 |", 0},
        {{"--req", "1", "--also", "--n", "12"}, "--also --n=12 --req=1 |", 0},
        {{"--req", "1", "--also", "--n", "1x"}, "Invalid option argument: --n 1x.", orrin::ErrorCode::MALFORMED_TEXT},
        {{"--req", "1", "--also", "--n", ""}, "Invalid option argument: --n .", orrin::ErrorCode::MALFORMED_TEXT},
        // a list takes values up to the next option; directly followed by one it has none
        {{"--list", "a", "", "b", "--req", "1", "--also"}, "--also --list=a --list= --list=b --req=1 |", 0},
        {{"--list", "--req", "1", "--also"}, "--also --list --req=1 |", 0},
        {{"--req", "1", "--also", "--list"}, "Missing parameter value for '--list'.", orrin::ErrorCode::MALFORMED_TEXT},
        {{"--req", "1", "--also", "--flag", "--flag"}, "2 or more options are not allowed for '--flag'.", orrin::ErrorCode::MALFORMED_TEXT},
        // mandatory options, reported in key order
        {{}, "Missing required parameter: --also.", orrin::ErrorCode::NOT_FOUND},
        {{"--also"}, "Missing required parameter: --req.", orrin::ErrorCode::NOT_FOUND},
        {{"x", "--also"}, "Missing required parameter: --also.", orrin::ErrorCode::NOT_FOUND},
    });

    // Setting "t" makes a leftover non-option word an error instead of a parameter, even an empty
    // one.
    args.setFlags("t");
    runParseTable(args, {
        {{"--req", "1", "--also", "x"}, "Invalid option: x.", orrin::ErrorCode::MALFORMED_TEXT},
        {{"--req", "1", "--also", ""}, "Invalid option: .", orrin::ErrorCode::MALFORMED_TEXT},
    });

    // a pattern that is itself invalid raises from the matcher in every mode
    args.addOption("--n", "a", "[0-9");
    for (uint32_t mode : {0u, 1u}) {
        try {
            args.parseArgs(listOf({"--n", "1"}), mode);
            ADD_FAILURE() << "no raise";
        } catch (const orrin::exception& e) {
            EXPECT_EQ(e.getCode(), orrin::ErrorCode::MALFORMED_DATA);
        }
    }
}

TEST(CommandLineArgs, EntriesBeforeAnErrorStayAndReparseStartsEmpty)
{
    CommandLineArgs args;
    defineProgramOptions(args);
    // --out.file is recorded before --bogus fails the parse, and --help after the error is never
    // reached.
    EXPECT_FALSE(args.parseArgs(listOf({"--out.file", "a", "--bogus", "--help"}), 0));
    EXPECT_TRUE(args.has("--out.file"));
    EXPECT_FALSE(args.has("--help"));
    // A new parse clears the earlier entries before recording its own; --help has no value, so
    // getValue returns a null String.
    EXPECT_TRUE(args.parseArgs(listOf({"--help"}), 0));
    EXPECT_FALSE(args.has("--out.file"));
    EXPECT_TRUE(args.has("--help"));
    EXPECT_TRUE(args.getValue("--help").isNull());
}

TEST(CommandLineArgs, SetUpErrors)
{
    CommandLineArgs args;
    args.setFlags("u");
    try {
        // 'q' is unknown, so the call raises, and the parses below show that 't' was not applied
        // either.
        args.setFlags("tq");
        ADD_FAILURE() << "no raise";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::INVALID_ARGUMENT);
        EXPECT_STREQ(e.what(), "Unknown flag = 'q'");
    }
    // the flags are unchanged: "u" still fails, "t" was not set
    EXPECT_FALSE(args.parseArgs(listOf({"--x"}), 0));
    EXPECT_TRUE(args.parseArgs(listOf({"x"}), 0));

    try {
        args.addOption("--a", "aq");
        ADD_FAILURE() << "no raise";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::INVALID_ARGUMENT);
        EXPECT_STREQ(e.what(), "Unknown option = 'q'");
    }
    // The failed addOption left --a undeclared, so under "u" it is unknown.
    EXPECT_FALSE(args.parseArgs(listOf({"--a", "v"}), 0)); // nothing was stored

    try {
        args.addOption(nullptr, "a");
        ADD_FAILURE() << "no raise";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
    }

    // a redefinition replaces conditions and pattern
    args.addOption("--a", "ms", "x+");
    args.addOption("--a", "a");
    EXPECT_TRUE(args.parseArgs(listOf({"--a", "y"}), 0));
    EXPECT_FALSE(args.parseArgs(listOf({"--a", "y", "--a", "y"}), 0));
    EXPECT_TRUE(args.parseArgs(listOf({}), 0));

    // Null flags clear "u", so an undeclared option is accepted again.
    args.setFlags(nullptr);
    EXPECT_TRUE(args.parseArgs(listOf({"--x"}), 0));
}

TEST(CommandLineArgs, ReadingValues)
{
    CommandLineArgs args;
    defineProgramOptions(args);
    // " 0042 " shows getUniqueUintValue accepts surrounding spaces and leading zeros. 4294967296
    // is 2^32, one past the largest 32-bit unsigned value.
    ASSERT_TRUE(args.parseArgs(listOf({"--in.file", "b", "--in.file", "a", "--thread.pool", " 0042 ", "--line.speed",
                                       "4294967296", "--out.file", "o", "--eth.src", "-1", "--help"}),
                               0));
    EXPECT_EQ(args.getUniqueUintValue("--thread.pool"), 42u);
    EXPECT_STREQ(args.getValue("--out.file").c_str(), "o");
    StringL files = args.getValues("--in.file");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_STREQ(files.front().c_str(), "b");
    EXPECT_STREQ(files.back().c_str(), "a");
    // An option never given yields an empty list rather than an error.
    EXPECT_TRUE(args.getValues("--out.eth").empty());

    struct ErrorCase {
        const char* name;
        bool asUint;
        int32_t code;
        const char* message;
    };
    // getUniqueValue raises on a repeated option, and both getters raise NOT_FOUND on an absent
    // one. -1 and the null value of --help are rejected as unsigned integers, the latter shown as
    // empty in the message.
    const ErrorCase cases[] = {
        {"--in.file", false, orrin::ErrorCode::MULTIPLE_FOUND, "Found multiple options: --in.file"},
        {"--out.eth", false, orrin::ErrorCode::NOT_FOUND, "'--out.eth' is missing."},
        {"--out.eth", true, orrin::ErrorCode::NOT_FOUND, "'--out.eth' is missing."},
        {"--line.speed", true, orrin::ErrorCode::MALFORMED_TEXT, "Invalid unsigned integer format: 4294967296."},
        {"--eth.src", true, orrin::ErrorCode::MALFORMED_TEXT, "Invalid unsigned integer format: -1."},
        {"--help", true, orrin::ErrorCode::MALFORMED_TEXT, "Invalid unsigned integer format: ."},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            if (c.asUint)
                args.getUniqueUintValue(c.name);
            else
                args.getUniqueValue(c.name);
            ADD_FAILURE() << "no raise";
        } catch (const orrin::exception& e) {
            EXPECT_EQ(e.getCode(), c.code);
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

struct ChildResult {
    int status; // exit status, or -1 when the child did not exit normally
    std::string out;
    std::string err;
};

// Runs body in a child process whose standard output and error are
// captured; a body that returns ends the child with status 0.
ChildResult runInChild(const std::function<void()>& body)
{
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        return ChildResult{-2, "", ""};
    // Flushing before fork keeps pending buffered output from being written twice, once by each
    // process.
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        // The pipe ends carry O_CLOEXEC, but dup2 gives fds 1 and 2 copies without it.
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        body();
        // _exit does not flush stdio, so stdout is flushed here; _exit also keeps the test
        // framework's exit handlers from running in the child.
        fflush(stdout);
        _exit(0);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    ChildResult result{-1, "", ""};
    // Both pipes are drained together, so a child that fills one pipe while the parent waits on
    // the other cannot stall.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        // A failed poll, such as one interrupted by a signal, is simply retried.
        if (poll(fds, 2, -1) < 0)
            continue;
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd < 0 || fds[k].revents == 0)
                continue;
            char buf[4096];
            ssize_t n = read(fds[k].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[k]->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[k].fd);
                fds[k].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    // Waits only after both pipes reached end of file, so the child has closed its ends or exited.
    waitpid(pid, &status, 0);
    // A child killed by a signal leaves status at -1.
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}

// The program's path through parseArgs(argc, argv): on success the
// child prints what was parsed on standard output.
ChildResult parseInChild(std::vector<std::string> words, const char* flags = "u", const char* badPattern = nullptr)
{
    // The lambda captures by reference, which holds because runInChild calls it before
    // parseInChild returns; words is a copy, so &w[0] yields writable char pointers.
    return runInChild([&]() {
        CommandLineArgs args;
        defineProgramOptions(args);
        // Replaces the "u" set by defineProgramOptions with the caller's flags.
        args.setFlags(flags);
        if (badPattern != nullptr)
            args.addOption("--out.file", "r", badPattern);
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(&w[0]);
        argv.push_back(nullptr);
        // On success prints describe() with no newline. The cases show that a failure writes the
        // message and usage to standard error and exits with status 1.
        if (args.parseArgs(static_cast<int>(words.size()), argv.data()))
            printf("%s", describe(args).c_str());
    });
}

TEST(CommandLineArgs, ProgramEntryPrintsOneLineAndUsageOnStandardError)
{
    struct EntryCase {
        std::vector<std::string> argv;
        int status;
        std::string out;
        std::string err;
    };
    const std::string usage = USAGE;
    // The "%s%n" rows check that argument text comes out literally, as a parameter or inside the
    // error message.
    const EntryCase cases[] = {
        {{"vexal"}, 0, " |", ""},
        {{"vexal", "--in.file", "a", "--in.file", "b"}, 0, "--in.file=a --in.file=b |", ""},
        {{"vexal", "--bogus"}, 1, "", "Unknown option: --bogus.\n" + usage},
        {{"vexal", "--in.file=a"}, 1, "", "Unknown option: --in.file=a.\n" + usage},
        {{"vexal", "--out.file", "a", "--out.file", "b"}, 1, "",
         "2 or more options are not allowed for '--out.file'.\n" + usage},
        {{"vexal", "--pcap.stime"}, 1, "", "Missing parameter value for '--pcap.stime'.\n" + usage},
        {{"vexal", "%s%n", "--bogus"}, 0, " | [%s%n] [--bogus]", ""},
        {{"vexal", "--%s%n"}, 1, "", "Unknown option: --%s%n.\n" + usage},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.argv.back());
        ChildResult r = parseInChild(c.argv);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }

    // flag "0" parses argv[0] as well
    ChildResult first = parseInChild({"--help"}, "0u");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, "--help |");

    // a raise inside the parse is a failure too, with its reason
    ChildResult raised = parseInChild({"vexal", "--out.file", "x"}, "u", "[x");
    EXPECT_EQ(raised.status, 1);
    EXPECT_EQ(raised.out, "");
    EXPECT_EQ(raised.err, "Regex pattern is invalid or too complex.\n" + usage);
}

TEST(CommandLineArgs, ProgramEntryWithoutArguments)
{
    const std::string usage = USAGE;
    // argc 0 and -1 with an argv holding only a null, and argc 1 with a null argv, all end with
    // just the usage on standard error and status 1.
    for (int argc : {0, -1, 1}) {
        SCOPED_TRACE(argc);
        ChildResult r = runInChild([argc]() {
            CommandLineArgs args;
            defineProgramOptions(args);
            char* argv[] = {nullptr};
            // argc 1 with a null argv: no vector at all
            if (args.parseArgs(argc, argc == 1 ? nullptr : argv))
                printf("parsed");
        });
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, usage);
    }
    ChildResult help = runInChild([]() {
        CommandLineArgs args;
        defineProgramOptions(args);
        // printUsageAndExit must write only the usage to standard error and exit with status 1, as
        // the checks below require.
        args.printUsageAndExit();
    });
    EXPECT_EQ(help.status, 1);
    EXPECT_EQ(help.out, "");
    EXPECT_EQ(help.err, usage);
}

} // namespace
