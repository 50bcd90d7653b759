/*
 * Builds a corpus of JSON documents, four fixed ones and 400 from a seeded Generator. Each is read
 * through the UTF-8 transcoding reader into a JsonValue and written back. A Python script then
 * loads each input and its output and reports the indices where they differ. Generator covers
 * white space between tokens, repeated keys, integers past 64 bits, reals at the edges of the
 * double range, every escape, lone surrogates and raw control characters. judge writes the pairs
 * NUL-separated to a temporary file, runs the script and parses its list of indices.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "orrin_json_reader.h"
#include "orrin_json_value.h"
#include "orrin_string_istream.h"
#include "orrin_string_ostream.h"
#include "orrin_transcode_util.h"
#include "prerequisite.h"

// Python's json module judges the reader and writer: for every document of
// a generated corpus, what we write must load in Python to what Python
// loads from the document itself.

using orrin::JsonValue;

namespace {

class Generator {
public:
    // The seed fixes the whole corpus, so a failing document comes back on every run.
    explicit Generator(uint32_t seed) : rng(seed) {}

    std::string document()
    {
        std::string out;
        value(out, 0);
        return out;
    }

    // Containers inside containers, alternately arrays and objects.
    static std::string deep(uint32_t depth)
    {
        std::string open;
        std::string close;
        for (uint32_t i = 0; i < depth; ++i) {
            if (i % 2 == 0) {
                open += "[0, ";
                close = "]" + close;
            } else {
                open += "{\"k\\u00e9\": ";
                close = "}" + close;
            }
        }
        return open + "\"\\ud83d\\ude00\"" + close;
    }

private:
    // A value in [0, n); n must be nonzero.
    uint32_t pick(uint32_t n) { return rng() % n; }

    void space(std::string& out)
    {
        static const char SPACE[] = {' ', '\t', '\n', '\r'};
        // Each further white-space character follows with a chance of 1 in 4, so most gaps are
        // empty.
        while (pick(4) == 0)
            out += SPACE[pick(4)];
    }

    void value(std::string& out, uint32_t depth)
    {
        // Beyond depth 6 only kinds 0 to 4 are drawn, all scalars, which keeps containers at most
        // seven levels deep; strings take two of the kinds, so they come up most often.
        uint32_t kind = depth > 6 ? pick(5) : pick(7);
        switch (kind) {
        case 0:
            // null one time in three, otherwise true or false evenly.
            out += pick(3) == 0 ? "null" : pick(2) == 0 ? "true" : "false";
            break;
        case 1:
            integer(out);
            break;
        case 2:
            real(out);
            break;
        case 3:
        case 4:
            string(out);
            break;
        case 5: {
            out += '[';
            space(out);
            // Zero to four elements, so empty containers occur.
            uint32_t n = pick(5);
            for (uint32_t i = 0; i < n; ++i) {
                if (i > 0) {
                    out += ',';
                    space(out);
                }
                value(out, depth + 1);
                space(out);
            }
            out += ']';
            break;
        }
        default: {
            out += '{';
            space(out);
            uint32_t n = pick(5);
            for (uint32_t i = 0; i < n; ++i) {
                if (i > 0) {
                    out += ',';
                    space(out);
                }
                // Few distinct keys, so that some repeat.
                if (pick(3) == 0)
                    out += "\"k" + std::to_string(pick(3)) + "\"";
                else
                    string(out);
                space(out);
                out += ':';
                space(out);
                value(out, depth + 1);
                space(out);
            }
            out += '}';
            break;
        }
        }
    }

    // With leadingNonZero the first digit is 1 to 9, so no leading zero makes the number invalid.
    void digits(std::string& out, uint32_t n, bool leadingNonZero)
    {
        for (uint32_t i = 0; i < n; ++i)
            out += static_cast<char>('0' + (i == 0 && leadingNonZero ? 1 + pick(9) : pick(10)));
    }

    void integer(std::string& out)
    {
        // Edges around the 64-bit limits: 9223372036854775807 is INT64_MAX and
        // 18446744073709551615 is UINT64_MAX, each followed by its successor.
        static const char* EDGES[] = {"0", "-0", "9223372036854775807", "9223372036854775808",
                                      "18446744073709551615", "18446744073709551616", "-18446744073709551616"};
        if (pick(4) == 0) {
            out += EDGES[pick(7)];
            return;
        }
        if (pick(2) == 0)
            out += '-';
        // Usually 1 to 19 digits; one time in four 20 to 319 digits, reaching past the 64-bit
        // range.
        uint32_t n = pick(4) == 0 ? 20 + pick(300) : 1 + pick(19);
        digits(out, n, true);
    }

    void real(std::string& out)
    {
        // Includes values that underflow to zero, the smallest subnormal, values at the subnormal
        // boundary, the largest finite double, and 9007199254740993, which lies halfway between
        // two doubles.
        static const char* EDGES[] = {"1.0e-400", "-1.0e-400", "4.9e-324", "2.2250738585072011e-308",
                                      "1.7976931348623157e+308", "0.1", "-0.0", "1.5E+2", "1.0e-3",
                                      "0.30000000000000004", "9007199254740993.0", "1.00000000000000011102230246251565"};
        if (pick(4) == 0) {
            out += EDGES[pick(12)];
            return;
        }
        if (pick(2) == 0)
            out += '-';
        // One time in three the integer part is a lone 0, since JSON forbids leading zeros
        // elsewhere.
        if (pick(3) == 0)
            out += '0';
        else
            digits(out, 1 + pick(20), true);
        out += '.';
        digits(out, 1 + pick(25), false);
        if (pick(2) == 0) {
            out += pick(2) == 0 ? 'e' : 'E';
            out += pick(2) == 0 ? '+' : '-';
            // Exponents may carry leading zeros, e.g. e+007 from "00" followed by 7, which JSON
            // allows.
            if (pick(4) == 0)
                out += "00";
            out += std::to_string(pick(280));
        }
    }

    void hexUnit(std::string& out, uint32_t unit)
    {
        char buffer[8];
        std::snprintf(buffer, sizeof(buffer), pick(2) == 0 ? "\\u%04x" : "\\u%04X", unit);
        out += buffer;
    }

    void raw(std::string& out, uint32_t c)
    {
        // Encodes a code point as UTF-8; e.g. U+00E9 takes the two-byte branch, 0xC0|0x03 = 0xC3
        // and 0x80|0x29 = 0xA9. The callers here pass only 0x01-0xD7FF and 0x10000-0x10FFFF, never
        // surrogates.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    void string(std::string& out)
    {
        static const char* ESCAPES[] = {"\\\"", "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t"};
        out += '"';
        // Zero to eleven pieces, so empty strings appear.
        uint32_t n = pick(12);
        for (uint32_t i = 0; i < n; ++i) {
            switch (pick(9)) {
            case 0:
                out += ESCAPES[pick(8)];
                break;
            case 1:
                hexUnit(out, pick(0x10000)); // lone surrogates included
                break;
            case 2: {
                uint32_t c = 0x10000 + pick(0x100000);
                // The surrogate pair for c; e.g. c = 0x1F600 gives 0xD800 + 0x3D = 0xD83D and
                // 0xDC00 + 0x200 = 0xDE00.
                hexUnit(out, 0xD800 + ((c - 0x10000) >> 10));
                hexUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
                break;
            }
            case 3:
                hexUnit(out, pick(0x20));
                break;
            case 4:
                // Raw controls are invalid in strict JSON, and the script loads inputs with
                // strict=False so that Python takes them, while our output is loaded strictly and
                // must escape them. Starting at 1 keeps NUL out of the inputs, whose file uses NUL
                // as the separator.
                raw(out, 1 + pick(0x1F)); // raw control characters
                break;
            case 5:
                raw(out, 0x10000 + pick(0x100000));
                break;
            case 6: {
                uint32_t c = 0x80 + pick(0xD800 - 0x80);
                raw(out, c);
                break;
            }
            default: {
                uint32_t c = 0x20 + pick(0x5F);
                // A quote or backslash would end or escape the string, so either becomes 'x'.
                if (c == '"' || c == '\\')
                    c = 'x';
                raw(out, c);
                break;
            }
            }
        }
        out += '"';
    }

    std::mt19937 rng;
};

// Reads one value from UTF-8 bytes and writes it back as UTF-8, both
// through the transcoding reader and writer the application uses.
std::string roundTrip(const std::string& input)
{
    // The input bytes are read as UTF-8 characters by the transcoding reader; parse raises on
    // invalid text, which the test turns into a failure.
    orrin::IstreamPtr in = orrin::smart_ptr<orrin::StringIstream>::create(orrin::String(input.data(),
                                                                                          static_cast<uint32_t>(input.size())));
    orrin::TranscodeReaderPtr reader = orrin::TranscodeUtil::createReader(in, orrin::CharCoding::CES::UTF_8);
    JsonValue value;
    value.parse(*reader);
    orrin::smart_ptr<orrin::StringOstream> sink = orrin::smart_ptr<orrin::StringOstream>::create();
    {
        orrin::TranscodeWriterPtr writer = orrin::TranscodeUtil::createWriter(sink, orrin::CharCoding::CES::UTF_8N);
        value.write(*writer, 2, ' ');
        writer->flush();
    }
    const orrin::String* text = sink->getString();
    return std::string(text->c_str(), text->length());
}

// Python loads each input and our output of it; prints the indices where
// the two differ (compared as canonical dumps, so that 1 and 1.0 differ and
// key order does not matter), then "done".
const char* const JUDGE =
    "import sys, json\n"
    "sys.setrecursionlimit(100000)\n"
    "parts = open(sys.argv[1], 'rb').read().split(b'\\0')\n"
    "canon = lambda v: json.dumps(v, sort_keys=True)\n"
    "for i in range(0, len(parts) - 1, 2):\n"
    "    ours = json.loads(parts[i + 1].decode('utf-8'))\n"
    "    theirs = json.loads(parts[i].decode('utf-8'), strict=False)\n"
    "    if canon(ours) != canon(theirs):\n"
    "        print(i // 2)\n"
    "print('done')\n";

// Returns the indices Python reports, or {-1} when a temporary file cannot be made or the script
// output does not end with "done" (the latter also adds a failure); the caller ignores negative
// indices.
std::vector<int> judge(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs)
{
    char data[] = "/tmp/json_oracle_XXXXXX";
    int fd = mkstemp(data);
    if (fd < 0)
        return {-1};
    // Only the file name is needed here; the file is reopened with ofstream below.
    close(fd);
    char script[] = "/tmp/json_judge_XXXXXX";
    fd = mkstemp(script);
    if (fd < 0) {
        unlink(data);
        return {-1};
    }
    close(fd);
    {
        std::ofstream f(data, std::ios::binary);
        for (size_t i = 0; i < inputs.size(); ++i) {
            f << inputs[i] << '\0' << outputs[i] << '\0';
        }
        std::ofstream s(script, std::ios::binary);
        s << JUDGE;
    }
    // stderr is merged, so a Python traceback reaches the failure message.
    std::string command = std::string("/usr/bin/python3 ") + script + " " + data + " 2>&1";
    std::vector<int> bad;
    FILE* pipe = popen(command.c_str(), "r");
    std::string all;
    if (pipe != nullptr) {
        char line[4096];
        while (std::fgets(line, sizeof(line), pipe) != nullptr)
            all += line;
        pclose(pipe);
    }
    unlink(data);
    unlink(script);
    // Output not ending in "done\n" means the script stopped early, for example when our output
    // does not load.
    if (all.size() < 5 || all.compare(all.size() - 5, 5, "done\n") != 0) {
        ADD_FAILURE() << "python judge failed:\n" << all;
        return {-1};
    }
    size_t at = 0;
    // Every line before the final "done" is one index.
    while (at < all.size() - 5) {
        size_t end = all.find('\n', at);
        bad.push_back(std::atoi(all.substr(at, end - at).c_str()));
        at = end + 1;
    }
    return bad;
}

} // namespace

TEST(JsonOracleTest, PythonReadsOurOutputAsItReadsTheInput)
{
    REQUIRE_PYTHON();
    // With a fixed seed the 400 documents are the same on every run.
    Generator generator(20261212);
    // The deep document sits exactly at JsonReader::MAX_DEPTH. The others hold repeated keys, NUL
    // and lone surrogates as escapes, integers beyond 64 bits, an underflowing real, and a string
    // with every escape and raw control bytes.
    std::vector<std::string> inputs = {
        Generator::deep(orrin::JsonReader::MAX_DEPTH),
        "{\"b\":1,\"a\":[true,null],\"a\":{\"x\":\"\\u0000\\ud800\\udc00\\udfff\\ud800\"}}",
        "[-0, -0.0, 1.5E+2, 18446744073709551616, -123456789012345678901234567890, 1.0e-400]",
        "\"/\\/\\\"\\\\\\b\\f\\n\\r\\t\x01\x1f\x7f\xc2\x80\xef\xbf\xbf\xf4\x8f\xbf\xbf\"",
    };
    for (int i = 0; i < 400; ++i)
        inputs.push_back(generator.document());

    std::vector<std::string> outputs;
    for (const std::string& input : inputs) {
        try {
            outputs.push_back(roundTrip(input));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << " reading: " << input;
            // "null" keeps outputs aligned with inputs by index; the failure has already been
            // recorded.
            outputs.push_back("null");
        }
    }
    std::vector<int> bad = judge(inputs, outputs);
    for (int index : bad) {
        // Skips the -1 that judge returns when it could not run.
        if (index >= 0)
            ADD_FAILURE() << "python disagrees\ninput:  " << inputs[index] << "\noutput: " << outputs[index];
    }
}
