// Splitting command strings into argument vectors: white space separates,
// double quotes group, nothing escapes, and no shell is involved.

#include "orrin_command_line_args.h"
#include "orrin_exception.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using orrin::CommandLineArgs;
using orrin::String;
using orrin::StringV;

// Copies each parsed String by its explicit length rather than by its terminator, so the
// comparison sees exactly the bytes the splitter produced, empty words included.
std::vector<std::string> split(const std::string& line)
{
    std::vector<std::string> words;
    for (const String& w : CommandLineArgs::parseCommandLine(line.c_str()))
        words.emplace_back(w.c_str(), w.length());
    return words;
}

// One row shared by both split tests: the input line and the words expected from it.
struct SplitCase {
    std::string line;
    std::vector<std::string> words;
    // python3's shlex, set to the same rules (no escapes, only '"' quotes,
    // the same white space), gives the same words; false where the rules
    // differ: shlex rejects an unclosed quote, which here runs to the end.
    bool shlexAgrees;
};

// A function-local static, so every call returns the same rows in the same order; the shlex test
// relies on that order to pair each reply line from python3 with its case. In the rows, "ab\"c
// d\"e" gives the single word "abc de" because quoted text joins the text around it. "a \"\" b"
// keeps an empty middle word because a pair of quotes makes a word. Only space, tab, newline,
// carriage return, vertical tab and form feed separate words, so 0xA0 and 0x85 stay inside words.
const std::vector<SplitCase>& splitCases()
{
    static const std::vector<SplitCase> cases = {
        {" a \"b c\" d ", {"a", "b c", "d"}, true},
        {"", {}, true},
        {"   ", {}, true},
        {"x\"", {"x"}, false},
        {"\"abc", {"abc"}, false},
        {"\"", {""}, false},
        {"a \"b  c", {"a", "b  c"}, false},
        {"\"\"", {""}, true},
        {"a \"\" b", {"a", "", "b"}, true},
        {"ab\"c d\"e", {"abc de"}, true},
        {"\"a\"\"b\"", {"ab"}, true},
        {"\"a  b\"c\"  d\"", {"a  bc  d"}, true},
        {"a\t\tb", {"a", "b"}, true},
        {"a   b", {"a", "b"}, true},
        {"\ta\n b\r\v\fc\n", {"a", "b", "c"}, true},
        {"\"tab\there\"", {"tab\there"}, true},
        {"a\\ b", {"a\\", "b"}, true},
        {"a\\\"b c\"", {"a\\b c"}, true},
        {"'a b'", {"'a", "b'"}, true},
        {"\xA0x\xA0 \x85", {"\xA0x\xA0", "\x85"}, true},
        {"echo $HOME;ls|wc `id` *", {"echo", "$HOME;ls|wc", "`id`", "*"}, true},
    };
    return cases;
}

TEST(CommandLineSplit, Table)
{
    for (const SplitCase& c : splitCases()) {
        // Names the failing row in the gtest output, since EXPECT_EQ alone would only show the two
        // word lists.
        SCOPED_TRACE("line '" + c.line + "'");
        EXPECT_EQ(split(c.line), c.words);
    }
}

TEST(CommandLineSplit, AgreesWithShlexWhereTheRulesAgree)
{
    // Checks that python3 can import both modules before any file work; otherwise the test is
    // reported through MISSING_PREREQUISITE.
    if (std::system("python3 -c 'import shlex, json' >/dev/null 2>&1") != 0)
        MISSING_PREREQUISITE() << "python3 is not installed";
    // mkstemp replaces the XXXXXX and creates the file; the descriptor is closed at once so the
    // ofstream below can reopen it by name.
    char path[] = "/tmp/orrin_split_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        // one line per case, bytes as lower-case hex so that any byte survives
        std::ofstream out(path);
        // Hex keeps each case on one line of the file even when it holds a newline, tab or byte
        // above 0x7F; for example "a\tb" is written as 610962. Python decodes with latin-1, so
        // each byte maps to one character and back.
        for (const SplitCase& c : splitCases()) {
            for (unsigned char ch : c.line) {
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02x", ch);
                out << hex;
            }
            out << '\n';
        }
    }
    // Words come back hex-encoded and separated by spaces; "-" marks an
    // empty word, "ERROR" a rejected line.
    std::string command = std::string("python3 -c \"import shlex,sys\n"
                                      "for line in open(sys.argv[1]):\n"
                                      "    text = bytes.fromhex(line.strip()).decode('latin-1')\n"
                                      "    lex = shlex.shlex(text, posix=True)\n"
                                      "    lex.whitespace_split = True\n"
                                      "    lex.whitespace = ' \\t\\n\\r\\x0b\\x0c'\n"
                                      "    lex.escape = ''\n"
                                      "    lex.quotes = '\\\"'\n"
                                      "    lex.commenters = ''\n"
                                      "    try:\n"
                                      "        words = list(lex)\n"
                                      "    except ValueError:\n"
                                      "        print('ERROR'); continue\n"
                                      "    print(' '.join(w.encode('latin-1').hex() or '-' for w in words))\" ") +
                          path;
    // The script is one double-quoted shell argument, so \" in the C++ text reaches python as a
    // plain quote. Its whitespace set is the splitter's six separators, and escape and commenters
    // are emptied to match the splitter's rules.
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    size_t index = 0;
    char buf[4096];
    // Stops at the end of the output or once every case has been paired; missing lines are caught
    // by the count check at the end.
    while (fgets(buf, sizeof buf, pipe) != nullptr && index < splitCases().size()) {
        const SplitCase& c = splitCases()[index++];
        SCOPED_TRACE("line '" + c.line + "'");
        std::string reply(buf);
        if (!reply.empty() && reply.back() == '\n')
            reply.pop_back();
        // For rows marked false, shlex must reject the line, an unclosed quote, rather than return
        // words.
        if (!c.shlexAgrees) {
            EXPECT_EQ(reply, "ERROR");
            continue;
        }
        std::vector<std::string> theirs;
        size_t pos = 0;
        // Splits the reply on single spaces; an empty reply, as for the lines "" and "   ", leaves
        // theirs empty, matching the expected empty word list.
        while (pos < reply.size()) {
            size_t space = reply.find(' ', pos);
            std::string hex = reply.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
            std::string word;
            // "-" stands for an empty word, so "a \"\" b" comes back as "61 - 62" and decodes to
            // a, "", b; other tokens are read two hex digits per byte, "09" giving a tab.
            if (hex != "-")
                for (size_t k = 0; k + 1 < hex.size(); k += 2)
                    word += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
            theirs.push_back(word);
            if (space == std::string::npos)
                break;
            pos = space + 1;
        }
        EXPECT_EQ(theirs, c.words);
    }
    // pclose waits for python3 to finish before the temporary file is removed.
    pclose(pipe);
    unlink(path);
    // Fewer replies than cases, for example when python3 stopped early, show up only here, because
    // the loop checks just the lines that arrived.
    EXPECT_EQ(index, splitCases().size());
}

TEST(CommandLineSplit, NullLineIsRejected)
{
    // Runs the null check against both entry points; each must raise ARGUMENT_REQUIRED instead of
    // returning.
    for (int which = 0; which < 2; ++which) {
        try {
            if (which == 0)
                CommandLineArgs::parseCommandLine(nullptr);
            else
                CommandLineArgs::createArgv(nullptr);
            ADD_FAILURE() << "no raise";
        } catch (const orrin::exception& e) {
            EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
        }
    }
}

TEST(CommandLineSplit, ArgvIsOneBlock)
{
    // Three words and a null terminator take four pointer slots, so the first word is expected
    // right after argv + 4; the whole vector is one allocation released with a single free.
    char** argv = CommandLineArgs::createArgv("  prog \"two words\" \"\"  ");
    ASSERT_NE(argv, nullptr);
    const char* blockStart = reinterpret_cast<const char*>(argv);
    const char* wordsStart = reinterpret_cast<const char*>(argv + 4);
    // the words follow the pointers in order, each with its NUL
    EXPECT_EQ(argv[0], wordsStart);
    EXPECT_STREQ(argv[0], "prog");
    // "prog" is four bytes plus its NUL, so the next word starts five bytes later; "two words" is
    // nine plus NUL, hence ten.
    EXPECT_EQ(argv[1], argv[0] + 5);
    EXPECT_STREQ(argv[1], "two words");
    EXPECT_EQ(argv[2], argv[1] + 10);
    EXPECT_STREQ(argv[2], "");
    EXPECT_EQ(argv[3], nullptr);
    EXPECT_GT(argv[0], blockStart);
    free(argv);

    // A line of only white space still yields a block, holding just the null terminator.
    char** none = CommandLineArgs::createArgv(" \t ");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none[0], nullptr);
    free(none);
}

// The vector goes to exec as it is: shell syntax in the command string
// reaches the program as plain words.
TEST(CommandLineSplit, ArgvRunsWithoutAShell)
{
    if (access("/bin/echo", X_OK) != 0)
        MISSING_PREREQUISITE() << "/bin/echo is missing";
    // Quotes keep "$HOME * ;" as one word; the single quote in "q'z" is an ordinary character.
    char** argv = CommandLineArgs::createArgv("/bin/echo \"$HOME * ;\" `id` a|b >x \"q'z\"");
    int out[2];
    // O_CLOEXEC keeps both pipe ends out of echo after exec; dup2 gives fd 1 a copy without that
    // flag, so echo still writes into the pipe.
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        execv(argv[0], argv);
        // Reached only if execv fails; _exit avoids running the test process's exit handlers in
        // the child.
        _exit(127);
    }
    // The child has its own copy of the vector after fork, so the parent can free its copy.
    free(argv);
    // Closing the parent's write end lets read return 0 once echo exits.
    close(out[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // echo joins its arguments with single spaces, so this exact text shows no expansion, globbing
    // or redirection took place.
    EXPECT_EQ(text, "$HOME * ; `id` a|b >x q'z\n");
}

} // namespace
