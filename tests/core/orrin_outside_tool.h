#ifndef ORRIN_OUTSIDE_TOOL_H
#define ORRIN_OUTSIDE_TOOL_H

// Running outside programs that judge our output (python3's ipaddress, ip).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace orrin_test {

inline bool haveProgram(const char* path)
{
    return access(path, X_OK) == 0;
}

// Writes text to a fresh temporary file and returns its path.
inline std::string writeTempFile(const std::string& text)
{
    char path[] = "/tmp/orrin_test_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return std::string();
    ssize_t written = write(fd, text.data(), text.size());
    close(fd);
    return written == static_cast<ssize_t>(text.size()) ? std::string(path) : std::string();
}

// Runs a shell command and returns its standard output split into lines.
inline std::vector<std::string> runLines(const std::string& command)
{
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return lines;
    std::string current;
    int ch;
    while ((ch = fgetc(pipe)) != EOF) {
        if (ch == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(ch));
        }
    }
    if (!current.empty())
        lines.push_back(current);
    pclose(pipe);
    return lines;
}

// Runs the python script over the input lines (one a line on standard
// input) and returns its output lines.
inline std::vector<std::string> runPython(const std::string& script, const std::vector<std::string>& input)
{
    std::string text;
    for (const std::string& line : input)
        text += line + "\n";
    std::string scriptPath = writeTempFile(script);
    std::string inputPath = writeTempFile(text);
    std::vector<std::string> out = runLines("/usr/bin/python3 " + scriptPath + " < " + inputPath);
    std::remove(scriptPath.c_str());
    std::remove(inputPath.c_str());
    return out;
}

} // namespace orrin_test

#endif
