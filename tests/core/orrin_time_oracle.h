#ifndef ORRIN_TIME_ORACLE_H
#define ORRIN_TIME_ORACLE_H

// Runs an outside program that judges the calendar code: the input lines go
// to its standard input through a temporary file, and its output comes back
// as lines. The tests skip when the program is not installed.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace time_oracle {

class TempFile {
public:
    explicit TempFile(const std::string& content)
    {
        char name[] = "/tmp/orrin_time_oracle_XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0)
            return;
        path = name;
        size_t done = 0;
        while (done < content.size()) {
            ssize_t n = write(fd, content.data() + done, content.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        close(fd);
        ok = done == content.size();
    }
    ~TempFile()
    {
        if (!path.empty())
            unlink(path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    std::string path;
    bool ok = false;
};

// Runs "command < input" and returns its output lines; false when the
// program could not run or failed.
inline bool run(const std::string& command, const std::string& input, std::vector<std::string>& lines)
{
    TempFile in(input);
    if (!in.ok)
        return false;
    std::string full = command + " < " + in.path;
    FILE* pipe = popen(full.c_str(), "re");
    if (pipe == nullptr)
        return false;
    std::string output;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    if (pclose(pipe) != 0)
        return false;
    lines.clear();
    std::istringstream stream(output);
    std::string line;
    while (std::getline(stream, line))
        lines.push_back(line);
    return true;
}

// Runs a python script (Debian's interpreter, which the build machines
// have) over the input lines.
inline bool runPython(const std::string& script, const std::string& input, std::vector<std::string>& lines)
{
    TempFile program(script);
    return program.ok && run("/usr/bin/python3 " + program.path, input, lines);
}

} // namespace time_oracle

#endif
