#ifndef VEXAL_TESTS_IO_CHAR_TEST_SUPPORT_H
#define VEXAL_TESTS_IO_CHAR_TEST_SUPPORT_H

// Streams and outside judges shared by the character reader, writer and
// wide-string tests: an input stream over a std::string that hands out at
// most a few bytes per read and tells how far it was read, an output
// stream that records every write and can be told to fail, and the iconv
// command and Python's codecs as judges of encoded text.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "orrin_char_reader.h"
#include "outside_tool.h"
#include "orrin_exception.h"
#include "orrin_istream.h"
#include "orrin_ostream.h"

namespace char_test {

class ChunkIstream : public orrin::Istream {
public:
    explicit ChunkIstream(std::string bytes, uint32_t chunk = 0xFFFFFFFF) : data(std::move(bytes)), limit(chunk) {}
    bool isEnd() const override { return position >= data.size(); }
    uint32_t read(uint8_t* out, uint32_t length) override
    {
        size_t n = data.size() - position;
        if (n > length)
            n = length;
        if (n > limit)
            n = limit;
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<uint8_t>(data[position + i]);
        position += n;
        return static_cast<uint32_t>(n);
    }
    using orrin::Istream::read;
    uint32_t skip(uint32_t length) override
    {
        size_t n = data.size() - position;
        if (n > length)
            n = length;
        position += n;
        return static_cast<uint32_t>(n);
    }
    size_t consumed() const { return position; }

private:
    std::string data;
    uint32_t limit;
    size_t position = 0;
};

class RecordingOstream : public orrin::Ostream {
public:
    uint32_t post(const uint8_t* p, uint32_t length) override
    {
        if (failing)
            throw orrin::recoverable_system_exception("test sink refuses", orrin::ErrorCode::WRITE_FAILED);
        writes.push_back(length);
        bytes.append(reinterpret_cast<const char*>(p), length);
        return length;
    }
    void close() override {}
    void flush() override {}

    std::string bytes;
    std::vector<uint32_t> writes;
    bool failing = false;
};

// Every code point the reader hands out until its end.
inline std::vector<uint32_t> drain(orrin::CharReader& reader)
{
    std::vector<uint32_t> out;
    while (!reader.isEnd())
        out.push_back(reader.read(static_cast<uint32_t*>(nullptr)));
    return out;
}

using outside_tool::haveCommand;
using outside_tool::havePython;
using outside_tool::run;
using outside_tool::TempFile;

// iconv from one of its encoding names to another.
inline std::string iconv(const std::string& from, const std::string& to, const std::string& input)
{
    return run("iconv -f " + from + " -t " + to, input);
}

// Python decodes standard input with codec and errors='replace' and writes
// the code points as UTF-32BE.
inline std::string pythonDecode(const std::string& codec, const std::string& input)
{
    return run(std::string(outside_tool::PYTHON) + " -c \"import sys; sys.stdout.buffer.write(sys.stdin.buffer.read().decode('" + codec +
                   "', 'replace').encode('utf-32-be'))\"",
               input);
}

inline std::string utf32be(const std::vector<uint32_t>& codePoints)
{
    std::string s;
    for (uint32_t c : codePoints) {
        s += static_cast<char>(c >> 24);
        s += static_cast<char>(c >> 16);
        s += static_cast<char>(c >> 8);
        s += static_cast<char>(c);
    }
    return s;
}

inline std::vector<uint32_t> fromUtf32be(const std::string& s)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i + 4 <= s.size(); i += 4)
        out.push_back((uint32_t(uint8_t(s[i])) << 24) | (uint32_t(uint8_t(s[i + 1])) << 16) |
                      (uint32_t(uint8_t(s[i + 2])) << 8) | uint8_t(s[i + 3]));
    return out;
}

// Runs of U+FFFD become one: decoders agree on where malformed input is
// and what is kept, not always on how many replacements a run takes.
inline std::vector<uint32_t> collapseReplacements(const std::vector<uint32_t>& in)
{
    std::vector<uint32_t> out;
    for (uint32_t c : in) {
        if (c == 0xFFFD && !out.empty() && out.back() == 0xFFFD)
            continue;
        out.push_back(c);
    }
    return out;
}

// Random Unicode scalar values from every encoded length, with the edges of
// each range and of the surrogate gap favoured. No U+0000, so that text can
// pass through tools as C strings.
inline std::vector<uint32_t> randomText(std::mt19937& rng, size_t length)
{
    static const uint32_t EDGES[] = {0x01,   0x7F,   0x80,    0x7FF,   0x800,    0xD7FF,  0xE000,
                                     0xFEFF, 0xFFFD, 0xFFFF,  0x10000, 0x1F600,  0x10FFFF, 0x0D,
                                     0x0A,   0x22,   0x3042,  0xFFFE,  0x20000,  0xE9};
    std::vector<uint32_t> out;
    for (size_t i = 0; i < length; ++i) {
        uint32_t kind = rng() % 5;
        uint32_t c;
        if (kind == 0)
            c = EDGES[rng() % (sizeof(EDGES) / sizeof(EDGES[0]))];
        else if (kind == 1)
            c = 1 + rng() % 0x7F;
        else if (kind == 2)
            c = 0x80 + rng() % (0x800 - 0x80);
        else if (kind == 3)
            c = 0x800 + rng() % (0x10000 - 0x800);
        else
            c = 0x10000 + rng() % (0x110000 - 0x10000);
        if (c >= 0xD800 && c <= 0xDFFF)
            c -= 0x800;
        out.push_back(c);
    }
    return out;
}

} // namespace char_test

#endif
