#ifndef VEXAL_TESTS_IO_CODEC_TEST_SUPPORT_H
#define VEXAL_TESTS_IO_CODEC_TEST_SUPPORT_H

// Helpers of the filter and codec tests: driving a filter through its buffer
// and stream forms with awkward splits, a trickling input stream, and
// running the outside programs that judge the output.

#include "expect_raise.h"
#include "orrin_exception.h"
#include "orrin_filter.h"
#include "orrin_istream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace codec_test {

inline uint64_t nextRandom(uint64_t& state)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

inline std::string randomBytes(size_t size, uint64_t seed)
{
    std::string data(size, '\0');
    for (char& c : data) {
        c = char(nextRandom(seed) >> 24);
    }
    return data;
}

using test_support::expectRaise;

inline std::string toString(const orrin::Bytes& b)
{
    return std::string(reinterpret_cast<const char*>(b.data()), b.length());
}

// Runs the filter over the buffer forms: the input offered in pieces that
// end at random points, the output taken through an area of `area` bytes
// per call, then finish until it reports the end.
inline std::string runBuffers(orrin::Filter& filter, const std::string& input, uint32_t area, uint64_t seed)
{
    std::string out;
    std::string buffer(area, '\0');
    uint8_t* room = reinterpret_cast<uint8_t*>(&buffer[0]);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(input.data());
    filter.init();
    size_t pos = 0;
    uint32_t idle = 0;
    while (pos < input.size()) {
        size_t piece = 1 + nextRandom(seed) % 23;
        uint32_t offered = uint32_t(piece < input.size() - pos ? piece : input.size() - pos);
        uint32_t produced = 0, consumed = 0;
        filter.update(room, area, &produced, data + pos, offered, &consumed);
        out.append(buffer.data(), produced);
        pos += consumed;
        idle = produced == 0 && consumed == 0 ? idle + 1 : 0;
        if (idle > 4) {
            ADD_FAILURE() << "filter makes no progress at " << pos;
            return out;
        }
    }
    for (int rounds = 0; rounds < 1000000; rounds++) {
        uint32_t produced = 0;
        bool done = filter.finish(room, area, &produced);
        out.append(buffer.data(), produced);
        if (done) {
            return out;
        }
    }
    ADD_FAILURE() << "finish never ends";
    return out;
}

// An input stream over a copy of some bytes that hands out at most `step`
// bytes per read, as a pipe would.
class TrickleIstream : public orrin::Istream {
public:
    TrickleIstream(const std::string& bytes, uint32_t step) : data(bytes), pos(0), step(step) {}
    bool isEnd() const override { return pos == data.size(); }
    uint32_t read(uint8_t* out, uint32_t length) override
    {
        size_t n = length < step ? length : step;
        if (n > data.size() - pos) {
            n = data.size() - pos;
        }
        data.copy(reinterpret_cast<char*>(out), n, pos);
        pos += n;
        return uint32_t(n);
    }
    uint32_t skip(uint32_t length) override
    {
        size_t n = length < data.size() - pos ? length : data.size() - pos;
        pos += n;
        return uint32_t(n);
    }

private:
    std::string data;
    size_t pos;
    uint32_t step;
};

// Runs the filter's update from a stream over a trickling stream with an
// output area of `area` bytes, then finish.
inline std::string runFromStream(orrin::Filter& filter, const std::string& input, uint32_t step, uint32_t area)
{
    TrickleIstream in(input, step);
    std::string out;
    std::string buffer(area, '\0');
    uint8_t* room = reinterpret_cast<uint8_t*>(&buffer[0]);
    filter.init();
    uint32_t idle = 0;
    while (idle < 8) {
        uint32_t produced = 0;
        filter.update(room, area, &produced, in);
        out.append(buffer.data(), produced);
        idle = produced == 0 && in.isEnd() ? idle + 1 : 0;
    }
    for (;;) {
        uint32_t produced = 0;
        bool done = filter.finish(room, area, &produced);
        out.append(buffer.data(), produced);
        if (done) {
            return out;
        }
    }
}

// Runs a shell command with `input` on its standard input; its standard
// output comes back whole, *status gets the exit status.
inline std::string runTool(const std::string& command, const std::string& input, int* status)
{
    char path[] = "/tmp/orrin_codec_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) {
        *status = -1;
        return std::string();
    }
    ssize_t written = write(fd, input.data(), input.size());
    close(fd);
    std::string out;
    *status = -1;
    if (written == ssize_t(input.size())) {
        FILE* pipe = popen((command + " < " + path).c_str(), "r");
        if (pipe != nullptr) {
            char chunk[4096];
            size_t n;
            while ((n = fread(chunk, 1, sizeof chunk, pipe)) != 0) {
                out.append(chunk, n);
            }
            int rc = pclose(pipe);
            *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        }
    }
    unlink(path);
    return out;
}

} // namespace codec_test

#endif
