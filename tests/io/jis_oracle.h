#ifndef VEXAL_TESTS_IO_JIS_ORACLE_H
#define VEXAL_TESTS_IO_JIS_ORACLE_H

// Outside judges of the Japanese mappings: Python's codecs and the iconv
// command. Both are driven the same way: one character per line in, one
// line out per line in, an empty line where the judge has no mapping (iconv
// -c drops what it cannot convert; the Python script does the same).

#include "outside_tool.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace jis_oracle {

constexpr int64_t NONE = -1;

using outside_tool::haveCommand;
using outside_tool::havePython;
using outside_tool::run;

inline void putUtf32(std::string& s, uint32_t unit)
{
    s += static_cast<char>(unit >> 24);
    s += static_cast<char>(unit >> 16);
    s += static_cast<char>(unit >> 8);
    s += static_cast<char>(unit);
}

// Byte form of a code: one byte up to 0xFF, else big-endian bytes; a JIS
// double-byte code is wrapped in the ISO-2022-JP shifts when iso2022 is set.
inline std::string codeBytes(uint32_t code, bool iso2022)
{
    std::string s;
    if (code <= 0xFF) {
        s += static_cast<char>(code);
        return s;
    }
    if (iso2022)
        s += "\x1b$B";
    if (code > 0xFFFF)
        s += static_cast<char>(code >> 16);
    s += static_cast<char>(code >> 8);
    s += static_cast<char>(code);
    if (iso2022)
        s += "\x1b(B";
    return s;
}

const char* const PYTHON_DECODE =
    "/usr/bin/python3 -c \"import sys\n"
    "codec = sys.argv[1]\n"
    "out = []\n"
    "for line in sys.stdin.buffer.read().split(b'\\n')[:-1]:\n"
    "    try:\n"
    "        out.append(line.decode(codec).encode('utf-32-be'))\n"
    "    except UnicodeError:\n"
    "        out.append(b'')\n"
    "sys.stdout.buffer.write('\\n'.encode('utf-32-be').join(out) + '\\n'.encode('utf-32-be'))\n\" ";

const char* const PYTHON_ENCODE =
    "/usr/bin/python3 -c \"import sys\n"
    "codec = sys.argv[1]\n"
    "out = []\n"
    "for line in sys.stdin.buffer.read().decode('utf-32-be', 'surrogatepass').split('\\n')[:-1]:\n"
    "    try:\n"
    "        out.append(line.encode(codec))\n"
    "    except UnicodeError:\n"
    "        out.append(b'')\n"
    "sys.stdout.buffer.write(b'\\n'.join(out) + b'\\n')\n\" ";

// The judge's UTF-16 unit for each code (NONE where it has none, or where it
// gives more than one character). Empty when the judge failed to run.
inline std::vector<int64_t> decode(const std::string& command, const std::vector<uint32_t>& codes, bool iso2022)
{
    std::string input;
    for (uint32_t code : codes)
        input += codeBytes(code, iso2022) + "\n";
    const std::string output = run(command, input);
    std::vector<int64_t> result;
    std::vector<uint32_t> line;
    for (size_t i = 0; i + 4 <= output.size(); i += 4) {
        const uint32_t unit = (static_cast<uint32_t>(static_cast<uint8_t>(output[i])) << 24) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(output[i + 1])) << 16) |
                              (static_cast<uint32_t>(static_cast<uint8_t>(output[i + 2])) << 8) |
                              static_cast<uint8_t>(output[i + 3]);
        if (unit == 0x0A) {
            result.push_back(line.size() == 1 ? line[0] : NONE);
            line.clear();
        } else {
            line.push_back(unit);
        }
    }
    if (result.size() != codes.size())
        result.clear();
    return result;
}

// The judge's code for each unit (NONE where it has none), with the
// ISO-2022-JP shifts removed when iso2022 is set. Empty when the judge
// failed to run.
inline std::vector<int64_t> encode(const std::string& command, const std::vector<uint32_t>& units, bool iso2022)
{
    std::string input;
    for (uint32_t unit : units) {
        putUtf32(input, unit);
        putUtf32(input, 0x0A);
    }
    const std::string output = run(command, input);
    std::vector<int64_t> result;
    int64_t code = NONE;
    for (size_t i = 0; i < output.size(); ++i) {
        const uint8_t byte = static_cast<uint8_t>(output[i]);
        if (iso2022 && byte == 0x1B && i + 2 < output.size()) {
            i += 2;
        } else if (byte == 0x0A) {
            result.push_back(code);
            code = NONE;
        } else {
            code = (code == NONE ? 0 : code << 8) | byte;
        }
    }
    if (result.size() != units.size())
        result.clear();
    return result;
}

} // namespace jis_oracle

#endif
