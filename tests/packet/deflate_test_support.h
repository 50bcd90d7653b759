/*
 * Builds seeded test inputs of several shapes (noise, text, long byte runs, capture-like packet
 * streams), drives the engine and the encoder through the chunked call loops a caller would use,
 * and hands the results to the Python interpreter named by PYTHON for judging. All generators draw
 * from the one xorshift step nextRandom, so a given seed and size always yield the same bytes.
 * Both compress helpers collect every output area into one vector and keep calling finish until it
 * reports done. judgeWithPython writes each case into a ScratchDir, runs one script over a
 * manifest, and parses its tab-separated reply lines back into verdicts keyed by case name.
 */
#ifndef VEXAL_TESTS_PACKET_DEFLATE_TEST_SUPPORT_H
#define VEXAL_TESTS_PACKET_DEFLATE_TEST_SUPPORT_H

// Inputs for the deflate tests and the outside judges of their output:
// python3's zlib module and the gzip command line.

#include "orrin_deflate_encode_engine.h"
#include "orrin_deflate_encoder.h"
#include "outside_tool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace deflate_test {

using ByteVector = std::vector<uint8_t>;

// Xorshift step with shifts 13, 7 and 17: advances the caller's state in place and returns it. A
// zero state stays zero forever, so seeds must be nonzero for the output to vary.
inline uint64_t nextRandom(uint64_t& state)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

inline ByteVector randomBytes(size_t size, uint64_t seed)
{
    ByteVector data(size);
    for (auto& b : data) {
        // Takes bits 24 to 31 of each step, one step per byte, so two calls with the same seed and
        // different sizes share a common prefix.
        b = uint8_t(nextRandom(seed) >> 24);
    }
    return data;
}

// English-like text: words of a small vocabulary in random order, with
// punctuation and line breaks, compressing about as well as prose.
inline ByteVector textBytes(size_t size, uint64_t seed)
{
    static const char* const words[] = {
        "the",     "of",     "and",     "to",      "in",       "packet",  "stream", "window", "a",
        "is",      "that",   "for",     "it",      "as",       "was",     "with",   "be",     "by",
        "on",      "not",    "he",      "this",    "are",      "or",      "his",    "from",   "at",
        "which",   "but",    "have",    "an",      "had",      "they",    "you",    "were",   "their",
        "network", "server", "client",  "address", "protocol", "capture", "frame",  "header", "session",
        "length",  "value",  "between", "through", "compression"};
    ByteVector data;
    // At the loop test data.size() is at most size - 1, and one pass adds up to 13 bytes (the 11
    // letters of "compression", a mark, a separator), so the vector peaks at size + 12, inside
    // this reserve, before resize trims it.
    data.reserve(size + 16);
    size_t column = 0;
    while (data.size() < size) {
        const char* word = words[nextRandom(seed) % (sizeof words / sizeof words[0])];
        for (const char* p = word; *p != 0; p++) {
            data.push_back(uint8_t(*p));
        }
        // column counts each word plus one separator and ignores punctuation; once it passes 70
        // the separator becomes a newline and the count restarts, so lines break shortly after 70
        // characters.
        column += std::string(word).size() + 1;
        // r is uniform over 0 to 15, so a period and a comma each follow roughly one word in
        // sixteen.
        uint64_t r = nextRandom(seed) % 16;
        if (r == 0) {
            data.push_back('.');
        } else if (r == 1) {
            data.push_back(',');
        }
        if (column > 70) {
            data.push_back('\n');
            column = 0;
        } else {
            data.push_back(' ');
        }
    }
    data.resize(size);
    return data;
}

// Long runs of single bytes of varying lengths, some far longer than a match.
inline ByteVector runBytes(size_t size, uint64_t seed)
{
    ByteVector data;
    data.reserve(size);
    while (data.size() < size) {
        // Run lengths are uniform from 1 to 40000, mostly beyond DEFLATE's 258-byte longest match,
        // so the encoder must chain matches; the inner loop stops at size, so no resize is needed.
        size_t run = 1 + nextRandom(seed) % 40000;
        // The value is the step's low eight bits, so neighbouring runs can repeat the same byte
        // and merge into one longer run.
        uint8_t value = uint8_t(nextRandom(seed));
        for (size_t i = 0; i < run && data.size() < size; i++) {
            data.push_back(value);
        }
    }
    return data;
}

// A capture-like stream: pcap record headers with Ethernet, IPv4 and TCP
// headers whose counters advance, carrying HTTP-like text or random bytes.
inline ByteVector captureBytes(size_t size, uint64_t seed)
{
    ByteVector data;
    data.reserve(size + 2048);
    uint32_t seq = 0x1000, ident = 1, seconds = 1700000000, micros = 0;
    static const char request[] = "GET /index.html HTTP/1.1\r\nHost: www.example.test\r\nUser-Agent: vexal\r\n"
                                  "Accept: */*\r\nConnection: keep-alive\r\n\r\n";
    auto put16 = [&data](uint32_t v) {
        data.push_back(uint8_t(v >> 8));
        data.push_back(uint8_t(v));
    };
    auto put32 = [&data](uint32_t v) {
        for (int i = 3; i >= 0; i--) {
            data.push_back(uint8_t(v >> (8 * i)));
        }
    };
    while (data.size() < size) {
        uint32_t kind = uint32_t(nextRandom(seed) % 4);
        // kind 0 carries no payload (a bare 54-byte frame), kind 1 the request without its
        // terminating NUL, kinds 2 and 3 a payload of 0 to 1399 bytes, random for 2 and text for
        // 3.
        uint32_t payload = kind == 0 ? 0 : kind == 1 ? uint32_t(sizeof request - 1)
                                                     : uint32_t(nextRandom(seed) % 1400);
        uint32_t frame = 14 + 20 + 20 + payload;
        // Timestamps advance 1 to 5000 microseconds per record with carry, e.g. micros 999000 +
        // 4000 = 1003000 becomes one more second and micros 3000.
        micros += 1 + uint32_t(nextRandom(seed) % 5000);
        seconds += micros / 1000000;
        micros %= 1000000;
        // pcap record header written big-endian by put32: seconds, microseconds, then captured and
        // original length, both the full frame.
        put32(seconds);
        put32(micros);
        put32(frame);
        put32(frame);
        // The same MAC bytes and EtherType 0x0800 in every record give the compressor exact
        // repeats to find.
        const uint8_t macs[12] = {0x00, 0x1B, 0x21, 0x3A, 0x4C, 0x5D, 0x02, 0x42, 0xAC, 0x11, 0x00, 0x02};
        data.insert(data.end(), macs, macs + 12);
        put16(0x0800);
        // IPv4 header: version 4 with a five-word header, total length covering IP, TCP and
        // payload, an identification that increments per record, TTL 64, protocol 6, and a random
        // 16-bit value in the checksum field.
        data.push_back(0x45);
        data.push_back(0);
        put16(20 + 20 + payload);
        put16(ident++);
        put16(0x4000);
        data.push_back(64);
        data.push_back(6);
        put16(uint32_t(nextRandom(seed)) & 0xFFFF);
        put32(0x0A000001);
        put32(0x0A000002);
        // The client port cycles through 64 values from 49152, using ident after its increment
        // above.
        put16(49152 + ident % 64);
        put16(80);
        put32(seq);
        put32(0x2000 + ident * 3);
        put16(0x5018);
        put16(64240);
        put16(uint32_t(nextRandom(seed)) & 0xFFFF);
        put16(0);
        // Sequence numbers advance by each payload length, so consecutive records' values differ
        // by exactly their payload sizes.
        seq += payload;
        if (kind == 1) {
            data.insert(data.end(), request, request + payload);
        } else if (kind >= 2) {
            // Random payloads take a fresh seed drawn from the stream, text payloads seed + ident,
            // so text bodies vary from record to record.
            ByteVector body = kind == 2 ? randomBytes(payload, nextRandom(seed)) : textBytes(payload, seed + ident);
            data.insert(data.end(), body.begin(), body.end());
        }
    }
    // The last record can overshoot size by at most 16 + 54 + 1399 - 1 = 1468 bytes, within the
    // 2048 reserve; resize then cuts it mid-record.
    data.resize(size);
    return data;
}

// Runs the whole engine over input, fed in chunks of varying size, with an
// output area of outArea bytes per call.
inline ByteVector engineCompress(orrin::DeflateEncodeEngine& engine, const ByteVector& input, uint32_t outArea,
                                 uint32_t checksumFlags = 0,
                                 orrin::DeflateEncodeEngine::CompStream* finalState = nullptr)
{
    ByteVector out;
    ByteVector area(outArea);
    // The loop below relies on update advancing nextIn as it consumes, since pos is recomputed
    // from it after each chunk.
    auto stream = engine.begin(checksumFlags);
    size_t pos = 0;
    uint64_t chunkSeed = 12345;
    while (pos < input.size()) {
        // Chunk sizes of 1 to 9000 come from a fixed seed, so every run splits the input at the
        // same points; the last chunk is clipped to the bytes left.
        size_t chunk = 1 + nextRandom(chunkSeed) % 9000;
        stream.nextIn = input.data() + pos;
        stream.availIn = uint32_t(chunk < input.size() - pos ? chunk : input.size() - pos);
        // update is called with a fresh output area until the chunk is consumed; outArea -
        // availOut is what it wrote, and a small outArea forces many calls per chunk.
        while (stream.availIn != 0) {
            stream.nextOut = area.data();
            stream.availOut = outArea;
            engine.update(stream);
            out.insert(out.end(), area.begin(), area.begin() + (outArea - stream.availOut));
        }
        pos = size_t(stream.nextIn - input.data());
    }
    // With the input done, finish is called with fresh areas until it returns true, draining
    // everything the engine still holds.
    stream.nextIn = nullptr;
    for (;;) {
        stream.nextOut = area.data();
        stream.availOut = outArea;
        bool done = engine.finish(stream);
        out.insert(out.end(), area.begin(), area.begin() + (outArea - stream.availOut));
        if (done) {
            break;
        }
    }
    // Copies the stream as the last finish left it, for tests that inspect its end state.
    if (finalState != nullptr) {
        *finalState = stream;
    }
    return out;
}

// Runs the encoder's buffer forms over input the way a caller loops: varying
// input chunks, an output area of outArea bytes per call.
inline ByteVector encoderCompress(orrin::DeflateEncoder& encoder, const ByteVector& input, uint32_t outArea)
{
    ByteVector out;
    ByteVector area(outArea);
    encoder.init();
    size_t pos = 0;
    uint64_t chunkSeed = 777;
    while (pos < input.size()) {
        size_t chunk = 1 + nextRandom(chunkSeed) % 9000;
        // Unlike engineCompress, pos advances by consumed, which can be less than inSize; the next
        // call restarts at the first unconsumed byte with a new random chunk size.
        uint32_t inSize = uint32_t(chunk < input.size() - pos ? chunk : input.size() - pos);
        uint32_t written = 0, consumed = 0;
        encoder.update(area.data(), outArea, &written, input.data() + pos, inSize, &consumed);
        out.insert(out.end(), area.begin(), area.begin() + written);
        pos += consumed;
    }
    for (;;) {
        uint32_t written = 0;
        bool done = encoder.finish(area.data(), outArea, &written);
        out.insert(out.end(), area.begin(), area.begin() + written);
        if (done) {
            break;
        }
    }
    return out;
}

using outside_tool::PYTHON;

// A scratch directory removed with its files at the end of the scope.
class ScratchDir {
public:
    ScratchDir()
    {
        char pattern[] = "/tmp/orrin-deflate-XXXXXX";
        const char* made = mkdtemp(pattern);
        // An empty path marks failure; ok() reports it and the destructor then removes nothing.
        path = made != nullptr ? made : "";
    }
    ~ScratchDir()
    {
        if (!path.empty()) {
            // Removes the directory with every file the cases wrote into it; a failure is only
            // reported on stderr, as a destructor cannot fail the test.
            std::string command = "rm -rf '" + path + "'";
            if (std::system(command.c_str()) != 0) {
                std::fprintf(stderr, "could not remove %s\n", path.c_str());
            }
        }
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    bool ok() const { return !path.empty(); }

private:
    std::string path;
};

inline void writeFile(const std::string& path, const ByteVector& data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    // Closing before checking makes the stream state cover the final flush; a failed write marks
    // the current test failed but lets it go on.
    out.close();
    if (!out)
        ADD_FAILURE() << "could not write " << path;
}

// Returns all the command wrote to standard output; status receives pclose's wait status, or -1
// when popen fails.
inline std::string runCommand(const std::string& command, int* status)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        *status = -1;
        return output;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, n);
    }
    *status = pclose(pipe);
    return output;
}

// One compressed output for python's zlib to judge: decompressed with the
// given window bits it must equal the input. refLevel >= 0 asks python for
// the size zlib.compress gives at that level.
struct OracleCase {
    std::string name;
    // Passed unchanged to zlib.decompressobj, so it selects the framing as zlib defines it, e.g.
    // -15 for raw DEFLATE, 15 for a zlib wrapper, 31 for gzip.
    int wbits;
    ByteVector input;
    ByteVector output;
    int refLevel = -1;
};

struct OracleVerdict {
    // One of "OK", "truncated", "trailing bytes", "mismatch", or "error: " followed by Python's
    // message.
    std::string status;
    // Stays -1 when the case set no refLevel.
    long referenceSize = -1;
};

// Asks python3 about every case in one run; the map holds "OK" or the
// failure for each case name.
inline std::map<std::string, OracleVerdict> judgeWithPython(const ScratchDir& dir, const std::vector<OracleCase>& cases)
{
    // Case i goes to files in<i> and out<i>; its manifest line is name, wbits, refLevel, input
    // path and output path joined by tabs, so names must hold no tab or newline.
    std::ostringstream manifest;
    for (size_t i = 0; i < cases.size(); i++) {
        std::string in = dir.file("in" + std::to_string(i));
        std::string out = dir.file("out" + std::to_string(i));
        writeFile(in, cases[i].input);
        writeFile(out, cases[i].output);
        manifest << cases[i].name << '\t' << cases[i].wbits << '\t' << cases[i].refLevel << '\t' << in << '\t' << out
                 << '\n';
    }
    std::ofstream(dir.file("manifest")) << manifest.str();
    // The script checks, in order, that decompression reached end of stream, left no bytes after
    // it, and reproduced the input; any exception becomes the status, with tabs replaced so the
    // reply keeps three fields.
    std::ofstream(dir.file("judge.py")) << R"PY(
import sys, zlib
for line in open(sys.argv[1]):
    name, wbits, ref, inp, outp = line.rstrip('\n').split('\t')
    data = open(inp, 'rb').read()
    comp = open(outp, 'rb').read()
    refsize = len(zlib.compress(data, int(ref))) if int(ref) >= 0 else -1
    try:
        d = zlib.decompressobj(int(wbits))
        plain = d.decompress(comp) + d.flush()
        if not d.eof:
            status = 'truncated'
        elif d.unused_data:
            status = 'trailing bytes'
        elif plain != data:
            status = 'mismatch'
        else:
            status = 'OK'
    except Exception as e:
        status = 'error: ' + str(e).replace('\t', ' ')
    print(name + '\t' + status + '\t' + str(refsize))
)PY";
    int status = 0;
    std::string output =
        runCommand(std::string(PYTHON) + " " + dir.file("judge.py") + " " + dir.file("manifest"), &status);
    // Each reply line is split at its first and last tab into name, status and reference size;
    // lines with fewer than two tabs are skipped, so a case Python never answered is absent from
    // the map.
    std::map<std::string, OracleVerdict> verdicts;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        size_t a = line.find('\t');
        size_t b = line.rfind('\t');
        if (a == std::string::npos || b == a) {
            continue;
        }
        verdicts[line.substr(0, a)] = OracleVerdict{line.substr(a + 1, b - a - 1), std::stol(line.substr(b + 1))};
    }
    return verdicts;
}

} // namespace deflate_test

#endif
