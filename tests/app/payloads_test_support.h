/*
 * Helpers for payload tests. A stream yields a few bytes per read, and std::string and
 * orrin::String convert both ways. A stream can be drained into a string, and UTF-8 text parsed as
 * JSON. StringParams can be built from literal pairs, and an external program run to collect its
 * standard output. They share no state and can be called in any order.
 */
#ifndef PAYLOADS_TEST_SUPPORT_H
#define PAYLOADS_TEST_SUPPORT_H

#include "orrin_exception.h"
#include "orrin_istream.h"
#include "orrin_json_value.h"
#include "orrin_string.h"
#include "orrin_string_istream.h"
#include "orrin_string_params.h"
#include "orrin_transcode_util.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace payloadstest {

// A source that hands out at most `step` bytes per read, so that references
// land across read boundaries.
class TrickleIstream : public orrin::Istream {
public:
    TrickleIstream(const std::string& text, uint32_t step) : text(text), position(0), step(step) {}
    bool isEnd() const override { return position == text.size(); }
    uint32_t read(uint8_t* data, uint32_t length) override
    {
        // Example: 10 bytes, step 3, position 9 and a request for 100 give the minimum 1, so the
        // last byte comes alone and isEnd then turns true.
        size_t count = std::min<size_t>({length, step, text.size() - position});
        memcpy(data, text.data() + position, count);
        position += count;
        return static_cast<uint32_t>(count);
    }
    using orrin::Istream::read;
    uint32_t skip(uint32_t length) override
    {
        size_t count = std::min<size_t>(length, text.size() - position);
        position += count;
        return static_cast<uint32_t>(count);
    }

private:
    std::string text;
    size_t position;
    uint32_t step;
};

inline orrin::String str(const std::string& text)
{
    return orrin::String(text.data(), static_cast<uint32_t>(text.size()));
}

inline std::string std_string(const orrin::String& text)
{
    return std::string(text.c_str(), text.length());
}

// Reads the stream to its end in reads of at most `chunk` bytes.
inline std::string drain(orrin::Istream& stream, uint32_t chunk)
{
    std::string out;
    std::string buffer(chunk, '\0');
    for (;;) {
        // Stops at the first read that yields 0, so a source that answers 0 before its end gives
        // only what came before.
        uint32_t got = stream.read(reinterpret_cast<uint8_t*>(&buffer[0]), chunk);
        if (got == 0)
            break;
        out.append(buffer.data(), got);
    }
    return out;
}

inline std::string drain(const orrin::IstreamPtr& stream)
{
    return drain(*stream, 4096);
}

inline orrin::JsonValue json(const std::string& text)
{
    orrin::IstreamPtr in = orrin::smart_ptr<orrin::StringIstream>::create(str(text));
    orrin::TranscodeReaderPtr reader = orrin::TranscodeUtil::createReader(in, orrin::CharCoding::CES::UTF_8);
    orrin::JsonValue value;
    value.parse(*reader);
    return value;
}

inline orrin::StringParams params(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    orrin::StringParams made;
    for (const auto& entry : entries)
        made.put(entry.first, entry.second);
    return made;
}

// The standard output of a command run without a shell; false when it
// could not be run or failed.
inline bool runTool(const std::vector<std::string>& argv, std::string* output)
{
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the executed program. The copy dup2 makes on
    // descriptor 1 does not carry the flag, so only standard output stays open there.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        // execv does no PATH search, so argv[0] must be a path to the program; exit status 127
        // marks a program that could not be started.
        execv(args[0], args.data());
        _exit(127);
    }
    // The write end is closed here so the read loop sees end of file once the child exits;
    // interrupted reads and waits are retried.
    close(fds[1]);
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fds[0], buffer, sizeof(buffer))) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0)
            output->append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Output is appended to what the caller passed, and standard error is not captured. A failed
    // fork leaves pid negative and so gives false.
    return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace payloadstest

#endif
