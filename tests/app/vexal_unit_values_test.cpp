/*
 * These tests check how UnitValues turns a JSON value into payload bytes for each payload type.
 * Plain types expand $ references in the decoded bytes; ".raw" types do not, except that text, and
 * exec's command line, are expanded in both forms. Further tests cover the date variable that only
 * payload expansion resolves, decoders checked against Python's, how exec children run and fail,
 * when files are opened, error codes and messages, and number conversion with its range checks.
 * The fixture sets the variables X, HOME and N and a temporary folder. payload() opens a stream
 * and reads it to the end.
 */
#include "payloads_test_support.h"
#include "vexal_unit_values.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

using namespace payloadstest;

namespace {

// A Python check that exits 0 only if its argument parses as an RFC 2822 date with zero UTC offset
// and prints back identically in GMT form.
const char* const DATE_CHECK =
    "import email.utils, sys\n"
    "s = sys.argv[1]\n"
    "d = email.utils.parsedate_to_datetime(s)\n"
    "sys.exit(0 if d.utcoffset().total_seconds() == 0 and email.utils.format_datetime(d, usegmt=True) == s else 1)\n";

// A Python decoder that writes the raw bytes of its argument to standard output. It serves as the
// oracle for the ".raw" decoders.
const char* const DECODE =
    "import base64, binascii, sys, urllib.parse\n"
    "kind, text = sys.argv[1], sys.argv[2]\n"
    "if kind == 'base64': out = base64.b64decode(text)\n"
    "elif kind == 'hex': out = binascii.unhexlify(text)\n"
    "else: out = urllib.parse.unquote_to_bytes(text)\n"
    "sys.stdout.buffer.write(out)\n";

class UnitValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This replaces the unit's variables. ExecEnvironmentIsExactlyTheEvaluationVariables calls
        // it again with a different set.
        values.setVariables(params({{"X", "ex"}, {"HOME", "/root"}, {"N", "42"}}));
        // mkdtemp fills in the X's of the array in place. A failed ASSERT in SetUp ends the test
        // before the body runs.
        char pattern[] = "/tmp/vexal_unit_values_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        directory = pattern;
    }
    void TearDown() override
    {
        // Only files made by writeFile are removed. rmdir then needs the folder to be empty.
        for (const std::string& file : files)
            unlink(file.c_str());
        rmdir(directory.c_str());
    }

    std::string writeFile(const std::string& name, const std::string& content)
    {
        std::string path = directory + "/" + name;
        // Binary mode keeps NUL and other bytes unchanged, as in the "\0\1$" file.
        std::ofstream(path, std::ios::binary) << content;
        files.push_back(path);
        return path;
    }

    std::string payload(const char* type, const std::string& jsonText)
    {
        return drain(values.openPayload(type, json(jsonText)));
    }

    // The message and code of the error that opening and reading raise.
    std::string payloadError(const char* type, const std::string& jsonText, int32_t* code)
    {
        // An error can come when the payload opens or while it is read, so both happen inside the
        // try. code is set only when an error is caught.
        try {
            drain(values.openPayload(type, json(jsonText)));
        } catch (const orrin::exception& e) {
            *code = e.getCode();
            return e.what();
        }
        return "<no error>";
    }

    vexal::UnitValues values;
    std::string directory;
    std::vector<std::string> files;
};

TEST_F(UnitValuesTest, EveryPayloadTypeAndItsRawForm)
{
    std::string file = writeFile("a.txt", "file $X\n");
    std::string second = writeFile("b.bin", std::string("\0\1$", 3));
    struct Case {
        const char* type;
        std::string value;
        std::string expected;
    };
    // Text arrays: each string element is followed by CRLF, so ["HELO a", "QUIT", ""] gives three
    // CRLFs. A nested array is joined with no separator. urlenc and base64 decode first and then
    // expand "%24X" or "JFgh" into "ex"; the ".raw" forms keep "$X". Array parts are joined before
    // decoding, so "%4" + "1+" gives "A+", and line breaks in base64 are skipped. For exec, "$ X"
    // in the command becomes the output "$X", which only the plain form expands.
    const Case cases[] = {
        {"text", R"("a$X ${HOME}")", "aex /root"},
        {"text.raw", R"("a$X ${HOME}")", "aex /root"},
        {"text", R"(["HELO a", "QUIT", ""])", "HELO a\r\nQUIT\r\n\r\n"},
        {"text", R"(["x", ["a", "$X", "b"]])", "x\r\naexb"},
        {"text", R"([])", ""},
        {"urlenc", R"("a%20b%24X%2f")", "a bex/"},
        {"urlenc.raw", R"("a%20b%24X%2f")", "a b$X/"},
        {"urlenc.raw", R"(["%4", "1+"])", "A+"},
        {"base64", R"("JFgh")", "ex!"},
        {"base64.raw", R"("JFgh")", "$X!"},
        {"base64.raw", R"(["QU\r\nJ", "D"])", "ABC"},
        {"hex", R"("2458")", "ex"},
        {"hex.raw", R"("2458")", "$X"},
        {"hex.raw", R"(["41", "4a6b"])", "AJk"},
        {"file", "\"" + file + "\"", "file ex\n"},
        {"file.raw", "\"" + file + "\"", "file $X\n"},
        {"file.raw", "[\"" + file + "\", \"" + second + "\"]", std::string("file $X\n\0\1$", 11)},
        {"exec", R"("/bin/sh -c \"printf '%s%s ' $ X; echo $X\"")", "ex ex\n"},
        {"exec.raw", R"("/bin/sh -c \"printf '%s%s ' $ X; echo $X\"")", "$X ex\n"},
        {"exec.raw", R"(["/bin/echo a", "/bin/echo b"])", "a\nb\n"},
        {"multi", R"([["text.raw", "$NOPE"], {"p.type": "hex", "p.value": "4142"}])", "$NOPEAB"},
        {"multi", R"([["multi", [["hex.raw", "2458"]]], ["text", "!"]])", "$X!"},
        {"multi", R"([])", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, payload(c.type, c.value)) << c.type << " " << c.value;
}

// A reference only the evaluation variables hold survives the first pass
// and is resolved in the second; ".raw" keeps it.
TEST_F(UnitValuesTest, DateVariableReachesExpandedPayloadsOnly)
{
    // The plain text payload resolves the date. text.raw and toStringFromJval leave the reference
    // as written.
    std::string text = payload("text", R"("${VEXAL_DATE_RFC1123}")");
    EXPECT_EQ("${VEXAL_DATE_RFC1123}", payload("text.raw", R"("${VEXAL_DATE_RFC1123}")"));
    EXPECT_EQ("${VEXAL_DATE_RFC1123}", std_string(values.toStringFromJval(json(R"("${VEXAL_DATE_RFC1123}")"))));
    // The date replaces a unit variable of the same name.
    values.refVariables().put("VEXAL_DATE_RFC1123", "stale");
    // In the evaluation variables, the date takes the place of the unit's "stale" value.
    EXPECT_NE("stale", std_string(*values.getRvalsParams().get("VEXAL_DATE_RFC1123")));
    EXPECT_EQ(29u, text.size()) << text;
    // The checks above run even without Python; only the parse check below is skipped.
    REQUIRE_PYTHON();
    std::string ignored;
    EXPECT_TRUE(runTool({"/usr/bin/python3", "-c", DATE_CHECK, text}, &ignored)) << text;
}

// The decoders agree with python's on the ".raw" forms.
TEST_F(UnitValuesTest, DecodersAgreeWithPython)
{
    REQUIRE_PYTHON();
    struct Case {
        const char* kind;
        const char* text;
    };
    const Case cases[] = {
        {"base64", "SGVsbG8sIHdvcmxkIQ=="},
        {"base64", "AAEC/w=="},
        {"base64", "+/+/AP8A"},
        {"base64", "QUJD\r\nREVG\nR0g="},
        {"base64", ""},
        {"hex", "00ff10AbCdEf7f80"},
        {"hex", ""},
        {"urlenc", "a%2Fb+c%00%ff%41z"},
        {"urlenc", "%e3%81%82 plain ~!*()"},
        {"urlenc", "100%25"},
    };
    for (const Case& c : cases) {
        std::string oracle;
        ASSERT_TRUE(runTool({"/usr/bin/python3", "-c", DECODE, c.kind, c.text}, &oracle)) << c.text;
        std::string type = std::string(c.kind) + ".raw";
        std::string quoted;
        // Only \r and \n in the cases need escaping to sit inside a JSON string.
        for (const char* p = c.text; *p != '\0'; ++p) {
            if (*p == '\r')
                quoted += "\\r";
            else if (*p == '\n')
                quoted += "\\n";
            else
                quoted += *p;
        }
        EXPECT_EQ(oracle, payload(type.c_str(), "\"" + quoted + "\"")) << c.kind << " " << c.text;
    }
}

// Bytes decoded from base64 or hex are scanned like text in the plain type.
TEST_F(UnitValuesTest, DecodedBytesAreScannedForReferences)
{
    // "$HOME/$X" in base64 and hexadecimal.
    EXPECT_EQ("/root/ex", payload("base64", R"("JEhPTUUvJFg=")"));
    EXPECT_EQ("$HOME/$X", payload("base64.raw", R"("JEhPTUUvJFg=")"));
    EXPECT_EQ("/root/ex", payload("hex", R"("24484f4d452f2458")"));
    EXPECT_EQ("$HOME/$X", payload("hex.raw", R"("24484f4d452f2458")"));
}

// The child's environment is the unit's variables and the date, nothing of
// this process's own.
TEST_F(UnitValuesTest, ExecEnvironmentIsExactlyTheEvaluationVariables)
{
    // The probe is set in this process. It must not appear in the child's environment, and it is
    // removed right after the run.
    setenv("VEXAL_TEST_PROBE", "leaked", 1);
    values.setVariables(params({{"A", "1"}, {"HOME", "/override"}, {"SPACE", "a b"}}));
    std::string out = payload("exec.raw", R"("/usr/bin/env")");
    unsetenv("VEXAL_TEST_PROBE");
    std::istringstream lines(out);
    std::set<std::string> names;
    std::string date;
    // Each line of env is name=value. A line without '=' fails the test.
    for (std::string line; std::getline(lines, line);) {
        size_t equals = line.find('=');
        ASSERT_NE(std::string::npos, equals) << line;
        names.insert(line.substr(0, equals));
        if (line.compare(0, equals, "VEXAL_DATE_RFC1123") == 0)
            date = line.substr(equals + 1);
    }
    // Exactly four names: the three unit variables and the date.
    EXPECT_EQ((std::set<std::string>{"A", "HOME", "SPACE", "VEXAL_DATE_RFC1123"}), names) << out;
    EXPECT_NE(std::string::npos, out.find("HOME=/override\n"));
    EXPECT_NE(std::string::npos, out.find("SPACE=a b\n"));
    EXPECT_EQ(29u, date.size()) << date;
}

TEST_F(UnitValuesTest, ExecRunsWithoutShellAndWithEmptyInput)
{
    // No shell: the text reaches the program as words.
    EXPECT_EQ("$(id) ; x > /dev/null\n", payload("exec.raw", R"("/bin/echo $(id) ; x > /dev/null")"));
    // Double quotes group words without a shell, and '|' is an ordinary character.
    EXPECT_EQ("a b|c\n", payload("exec.raw", R"("/bin/echo \"a b\"|c")"));
    // Standard input is /dev/null, so cat ends at once.
    EXPECT_EQ("", payload("exec.raw", R"("/bin/cat")"));
    // Standard error flows into the payload too.
    std::string both = payload("exec.raw", R"("/bin/sh -c \"echo out; echo err 1>&2\"")");
    // Both streams land in the payload, but their order is not fixed, so each is only searched
    // for.
    EXPECT_NE(std::string::npos, both.find("out\n")) << both;
    EXPECT_NE(std::string::npos, both.find("err\n")) << both;
    // None of this process's descriptors reach the child: ls sees its three
    // standard streams and the directory it opened itself.
    int extra = open("/dev/null", O_RDONLY);
    // The extra descriptor would show as 4 if it were inherited. 3 is the directory ls opens
    // itself.
    ASSERT_LE(0, extra);
    std::string fds = payload("exec.raw", R"("/bin/ls /proc/self/fd")");
    close(extra);
    EXPECT_EQ("0\n1\n2\n3\n", fds);
    // The child runs in this process's current directory.
    char cwd[4096];
    // The buffer must hold the whole path, or getcwd fails and the test stops.
    ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
    EXPECT_EQ(std::string(cwd) + "\n", payload("exec.raw", R"("/bin/pwd")"));
}

// A failing command is an error of the operation, after the output it made.
TEST_F(UnitValuesTest, FailingExecIsAnErrorNotEmptyData)
{
    // A program that exits non-zero, a program that cannot be run, and a failure in the middle of
    // an array all raise CHILD_FAILED in both forms.
    const char* failing[] = {R"("/bin/false")", R"("/nonexistent/program")", R"("/bin/sh -c \"exit 3\"")",
                             R"(["/bin/echo a", "/bin/false", "/bin/echo b"])"};
    for (const char* command : failing) {
        for (const char* type : {"exec", "exec.raw"}) {
            int32_t code = 0;
            std::string message = payloadError(type, command, &code);
            EXPECT_EQ(orrin::ErrorCode::CHILD_FAILED, code) << type << " " << command;
            EXPECT_EQ(0u, message.find("Child process exited with non-zero code: return = ")) << message;
        }
    }
    // The exit status is checked only once the output has been read, so "partial" arrives before
    // the error.
    orrin::IstreamPtr stream = values.openPayload("exec.raw", json(R"("/bin/sh -c \"echo partial; exit 3\"")"));
    std::string delivered;
    uint8_t buffer[64];
    try {
        // read returns 0 at the end of the stream. Here it throws instead, because the child
        // failed.
        for (uint32_t got; (got = stream->read(buffer, sizeof(buffer))) != 0;)
            delivered.append(reinterpret_cast<char*>(buffer), got);
        ADD_FAILURE() << "exit code 3 went unnoticed";
    } catch (const orrin::exception& e) {
        EXPECT_NE(nullptr, strstr(e.what(), "return = 3")) << e.what();
    }
    EXPECT_EQ("partial\n", delivered);
}

// A missing file raises when the payload opens, even when it is the second file of an array.
TEST_F(UnitValuesTest, FilesOpenWhenThePayloadOpens)
{
    std::string file = writeFile("c.txt", "x");
    std::string missing = directory + "/missing";
    EXPECT_THROW(values.openPayload("file", json("\"" + missing + "\"")), orrin::exception);
    EXPECT_THROW(values.openPayload("file.raw", json("[\"" + file + "\", \"" + missing + "\"]")), orrin::exception);
}

TEST_F(UnitValuesTest, ErrorsOfValues)
{
    struct Case {
        const char* type;
        const char* value;
        const char* message;
    };
    // Every case raises MALFORMED_DATA. "4g" has a digit that is not hexadecimal and "414" has an
    // odd length. Each multi item needs exactly a type and a value.
    const Case cases[] = {
        {"TEXT", R"("x")", "Invalid payload type: TEXT."},
        {"text", "1", "Invalid text payload value."},
        {"text.raw", "{}", "Invalid text payload value."},
        {"text", R"(["a", 1])", "String is required for string value."},
        {"text", R"([["a", ["b"]]])", "String is required for string value."},
        {"urlenc", "1", "Invalid url encoding payload value."},
        {"base64.raw", "true", "Invalid base64 payload value."},
        {"hex", "{}", "Invalid hex payload value."},
        {"hex", R"("4g")", "Invalid HEX string."},
        {"hex", R"("414")", "Invalid HEX string."},
        {"file", "1", "Invalid file payload value."},
        {"exec", "null", "Invalid child process payload value."},
        {"exec.raw", R"(["/bin/true", 2])", "String is required for string value."},
        {"multi", R"([["text"]])", "2 elements are required for a payload array."},
        {"multi", R"([["text", "a", "b"]])", "2 elements are required for a payload array."},
        {"multi", R"([1])", "Invalid multi-type payload value."},
        {"multi", R"([["nope", "a"]])", "Invalid payload type: nope."},
    };
    for (const Case& c : cases) {
        int32_t code = 0;
        EXPECT_EQ(c.message, payloadError(c.type, c.value, &code)) << c.type << " " << c.value;
        EXPECT_EQ(orrin::ErrorCode::MALFORMED_DATA, code) << c.type << " " << c.value;
    }
    // These three must raise, but their code and message are not fixed.
    int32_t code = 0;
    EXPECT_NE("<no error>", payloadError("multi", R"("text")", &code));
    EXPECT_NE("<no error>", payloadError("multi", R"([{"p.type": "text"}])", &code));
    EXPECT_NE("<no error>", payloadError("multi", R"([[1, "a"]])", &code));
}

TEST_F(UnitValuesTest, NumbersFromJsonValues)
{
    struct Case {
        const char* value;
        uint32_t asUint;
        int64_t asInt64;
    };
    // "0x" means hexadecimal and a leading 0 means octal, so "010" is 8. Spaces and newlines
    // around the number are trimmed. "$N" expands to 42. The JSON number 2.9 is cut down to 2.
    const Case cases[] = {
        {R"("0x10")", 16, 16}, {"4294967295", 4294967295u, 4294967295}, {R"("010")", 8, 8}, {R"("0")", 0, 0},
        {R"("$N")", 42, 42},   {R"(" 7")", 7, 7},           {R"("7 \n")", 7, 7},   {"2.9", 2, 2},
        {R"("00")", 0, 0},     {"0", 0, 0},                 {R"("0x1F")", 31, 31}, {R"("\t-0 ")", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.asUint, values.toUintFromJval(json(c.value))) << c.value;
        EXPECT_EQ(c.asInt64, values.toInt64FromJval(json(c.value))) << c.value;
    }
    EXPECT_EQ(-5, values.toInt64FromJval(json("-5")));
    EXPECT_EQ(-5, values.toInt64FromJval(json(R"("-5")")));
    // The error of a conversion: its code and message, or code 0.
    const auto failure = [&](const char* value, bool asUint) {
        try {
            if (asUint)
                values.toUintFromJval(json(value));
            else
                values.toInt64FromJval(json(value));
        } catch (const orrin::exception& e) {
            return std::make_pair(static_cast<uint32_t>(e.getCode()), std::string(e.what()));
        }
        return std::make_pair(0u, std::string("<no error>"));
    };
    // Text that is no whole number never stands for 0 or for the digits it
    // starts with.
    for (const char* text : {R"("abc")", R"("12abc")", R"("5000x")", R"("")", R"("  ")", R"("+5")", R"("- 5")",
                             R"("08")", R"("0x")", R"("1.5")", R"("1e3")", R"("5 5")", R"("$UNDEFINED_ROUNDS")"}) {
        // The expected message quotes the string without its JSON quotes. An undefined
        // "$UNDEFINED_ROUNDS" stays as written, and "08" fails because 8 is not an octal digit.
        const std::string expanded = std::string(text + 1, std::strlen(text) - 2);
        for (bool asUint : {true, false}) {
            EXPECT_EQ(std::make_pair(uint32_t(orrin::ErrorCode::MALFORMED_DATA), "Invalid number: " + expanded + "."),
                      failure(text, asUint));
        }
    }
    // The lowest int64 value is accepted as written.
    EXPECT_EQ(INT64_MIN, values.toInt64FromJval(json("-9223372036854775808")));
    // Values beyond their type are refused, never wrapped round.
    struct Refused {
        const char* value;
        bool asUint;
        uint32_t code;
        const char* message;
    };
    // Strings refused for size report their own text, and the JSON number 1.5e+10 appears as the
    // number text shown. Values below the range give BELOW_LIMIT and values above it ABOVE_LIMIT.
    const Refused refused[] = {
        {"4294967296", true, orrin::ErrorCode::ABOVE_LIMIT, "Number out of range (0 to 4294967295): 4294967296."},
        {"-5", true, orrin::ErrorCode::BELOW_LIMIT, "Number out of range (0 to 4294967295): -5."},
        {R"("-5")", true, orrin::ErrorCode::BELOW_LIMIT, "Number out of range (0 to 4294967295): -5."},
        {R"("0x100000000")", true, orrin::ErrorCode::ABOVE_LIMIT,
         "Number out of range (0 to 4294967295): 0x100000000."},
        {"1.5e+10", true, orrin::ErrorCode::ABOVE_LIMIT, "Number out of range (0 to 4294967295): 1.5e+10."},
        {"18446744073709551615", false, orrin::ErrorCode::ABOVE_LIMIT,
         "Number out of range (64 bits): 18446744073709551615."},
        {"-9223372036854775809", false, orrin::ErrorCode::BELOW_LIMIT,
         "Number out of range (64 bits): -9223372036854775809."},
        {R"("99999999999999999999")", false, orrin::ErrorCode::ABOVE_LIMIT,
         "Number out of range (64 bits): 99999999999999999999."},
        {R"("-99999999999999999999")", false, orrin::ErrorCode::BELOW_LIMIT,
         "Number out of range (64 bits): -99999999999999999999."},
    };
    for (const Refused& r : refused)
        EXPECT_EQ(std::make_pair(r.code, std::string(r.message)), failure(r.value, r.asUint)) << r.value;
    // Values that are neither a number nor a string share one message for both conversions.
    for (const char* other : {"true", "null", "[]", "{}"}) {
        for (bool asUint : {true, false}) {
            EXPECT_EQ(std::make_pair(uint32_t(orrin::ErrorCode::MALFORMED_DATA),
                                     std::string("Number or String is required for number value.")),
                      failure(other, asUint))
                << other;
        }
    }
    try {
        // toStringFromJval accepts only JSON strings; a number is refused, not converted.
        values.toStringFromJval(json("1"));
        ADD_FAILURE() << "a number became a string";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(orrin::ErrorCode::MALFORMED_DATA, e.getCode());
        EXPECT_STREQ("String is required for string value.", e.what());
    }
    // '-' belongs to a plain name, so "$X-" names "X-".
    EXPECT_EQ("ex-/root $X-", std_string(values.toStringFromJval(json(R"("${X}-$HOME $X-")"))));
    // The static expandVariables works on the parameters it is given, not on the fixture's
    // variables.
    EXPECT_EQ("1 ex", std_string(vexal::UnitValues::expandVariables(params({{"X", "ex"}}), "1 $X")));
}

} // namespace
