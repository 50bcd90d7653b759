#ifndef VEXAL_TESTS_DNS_PYTHON_ORACLE_H
#define VEXAL_TESTS_DNS_PYTHON_ORACLE_H

#include "outside_tool.h"

#include <string>
#include <vector>

namespace dnstest {

// Runs one script of Debian's python3 with dnspython over input lines handed
// through a temporary file named as its argument, and returns its output
// lines.
class PythonDns {
public:
    static constexpr const char* PYTHON = outside_tool::PYTHON;

    static bool available()
    {
        const std::string command = std::string(PYTHON) + " -c 'import dns.message, dns.rdata' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    // False when the interpreter could not be run or exited non-zero; err
    // then holds what it printed on standard error.
    static bool run(const std::string& script, const std::vector<std::string>& input,
                    std::vector<std::string>& output, std::string& err)
    {
        outside_tool::TempFile scriptFile(script);
        outside_tool::TempFile inputFile(outside_tool::joinLines(input));
        if (scriptFile.path.empty() || inputFile.path.empty())
            return false;
        const outside_tool::Run result = outside_tool::runCommand(
            std::string(PYTHON) + " " + scriptFile.path + " " + inputFile.path, std::string());
        output = outside_tool::splitLines(result.output);
        err = result.error;
        return result.status == 0;
    }
};

} // namespace dnstest

#endif
