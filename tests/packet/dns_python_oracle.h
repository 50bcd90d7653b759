#ifndef VEXAL_TESTS_DNS_PYTHON_ORACLE_H
#define VEXAL_TESTS_DNS_PYTHON_ORACLE_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace dnstest {

// Runs one script of Debian's python3 with dnspython (the system
// interpreter: the first python3 on PATH may lack Debian's modules) over
// input lines handed through temporary files, and returns its output lines.
class PythonDns {
public:
    static constexpr const char* PYTHON = "/usr/bin/python3";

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
        char dir[] = "/tmp/dns_oracle_XXXXXX";
        if (mkdtemp(dir) == nullptr)
            return false;
        const std::string base(dir);
        const std::string scriptPath = base + "/oracle.py";
        const std::string inputPath = base + "/input.txt";
        const std::string outputPath = base + "/output.txt";
        const std::string errorPath = base + "/error.txt";
        writeFile(scriptPath, script);
        std::string joined;
        for (const std::string& line : input)
            joined += line + "\n";
        writeFile(inputPath, joined);
        const std::string command = std::string(PYTHON) + " " + scriptPath + " " + inputPath + " >" + outputPath +
                                    " 2>" + errorPath;
        const int rc = std::system(command.c_str());
        output.clear();
        std::ifstream in(outputPath, std::ios::binary);
        for (std::string line; std::getline(in, line);)
            output.push_back(line);
        err = readFile(errorPath);
        for (const std::string& path : {scriptPath, inputPath, outputPath, errorPath})
            unlink(path.c_str());
        rmdir(base.c_str());
        return rc == 0;
    }

private:
    static void writeFile(const std::string& path, const std::string& text)
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    static std::string readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }
};

} // namespace dnstest

#endif
