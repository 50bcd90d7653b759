#ifndef VEXAL_TESTS_SUPPORT_OUTSIDE_TOOL_H
#define VEXAL_TESTS_SUPPORT_OUTSIDE_TOOL_H

// Running an outside program that judges our output (python3, iconv, ...):
// its input and output pass through temporary files, so neither side can
// block the other on a full pipe.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace outside_tool {

// The system interpreter: the first python3 on PATH may lack Debian's modules.
constexpr const char* PYTHON = "/usr/bin/python3";

inline bool haveProgram(const char* path)
{
    return access(path, X_OK) == 0;
}

inline bool havePython()
{
    return haveProgram(PYTHON);
}

// A program found through PATH by the shell.
inline bool haveCommand(const char* name)
{
    const std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

// A fresh temporary file (empty path when none could be made), removed with
// the object.
class TempFile {
public:
    TempFile()
    {
        char name[] = "/tmp/outside_tool_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) {
            close(fd);
            path = name;
        }
    }
    explicit TempFile(const std::string& text) : TempFile() { written = write(text); }
    ~TempFile()
    {
        if (!path.empty())
            unlink(path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // False when the file could not be written whole.
    bool write(const std::string& text) const
    {
        std::ofstream f(path, std::ios::binary);
        f.write(text.data(), static_cast<std::streamsize>(text.size()));
        f.close();
        return !path.empty() && static_cast<bool>(f);
    }
    std::string read() const
    {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

    std::string path;
    // Whether the text given to the constructor was written whole.
    bool written = false;
};

// The result of one run: the exit status (-1 when the shell could not be
// run, its input not written or the program did not exit normally) and
// what it wrote.
struct Run {
    int status = -1;
    std::string output;
    std::string error;
};

// Runs a shell command line (a pipeline too) with input on its standard
// input.
inline Run runCommand(const std::string& command, const std::string& input)
{
    TempFile in(input);
    TempFile out;
    TempFile err;
    Run result;
    if (!in.written || out.path.empty() || err.path.empty()) {
        result.error = "could not write the temporary files of: " + command;
        return result;
    }
    // In a subshell, so that the redirections cover a whole pipeline and the
    // command's own redirections come first.
    const std::string line = "(" + command + ") <" + in.path + " >" + out.path + " 2>" + err.path;
    const int raw = std::system(line.c_str());
    if (raw != -1 && WIFEXITED(raw))
        result.status = WEXITSTATUS(raw);
    result.output = out.read();
    result.error = err.read();
    return result;
}

// The standard output of the command run over input.
inline std::string run(const std::string& command, const std::string& input)
{
    return runCommand(command, input).output;
}

// Text cut at line feeds; a last line without one counts too.
inline std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (std::string::size_type end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// Lines handed to a program: each followed by a line feed.
inline std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace outside_tool

#endif
