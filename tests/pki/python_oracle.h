#ifndef VEXAL_TESTS_PKI_PYTHON_ORACLE_H
#define VEXAL_TESTS_PKI_PYTHON_ORACLE_H

// Scripts for the system python3 that judge our DER: a check that the
// modules a script imports are there, and a run of a script over lines of
// input.

#include "outside_tool.h"

#include <string>

namespace python_oracle {

// The system python3 imports every module of the comma-separated list.
inline bool has(const std::string& modules)
{
    return outside_tool::havePython() &&
           outside_tool::runCommand(std::string(outside_tool::PYTHON) + " -c 'import " + modules + "'", "").status == 0;
}

inline outside_tool::Run run(const char* script, const std::string& input)
{
    const outside_tool::TempFile file(script);
    return outside_tool::runCommand(std::string(outside_tool::PYTHON) + " " + file.path, input);
}

// Upper-case hex without spaces, as the scripts print it.
inline std::string compact(const std::string& spaced)
{
    std::string out;
    for (char c : spaced)
        if (c != ' ')
            out += c;
    return out;
}

} // namespace python_oracle

#endif
