#ifndef ORRIN_OUTSIDE_TOOL_H
#define ORRIN_OUTSIDE_TOOL_H

// Running outside programs that judge our output (python3's ipaddress, ip),
// in the line-oriented form these tests use.

#include "outside_tool.h"

#include <string>
#include <vector>

namespace orrin_test {

using outside_tool::haveProgram;

// Runs a shell command and returns its standard output split into lines.
inline std::vector<std::string> runLines(const std::string& command)
{
    return outside_tool::splitLines(outside_tool::run(command, std::string()));
}

// Runs the python script over the input lines (one a line on standard
// input) and returns its output lines.
inline std::vector<std::string> runPython(const std::string& script, const std::vector<std::string>& input)
{
    outside_tool::TempFile scriptFile(script);
    return outside_tool::splitLines(
        outside_tool::run(std::string(outside_tool::PYTHON) + " " + scriptFile.path, outside_tool::joinLines(input)));
}

} // namespace orrin_test

#endif
