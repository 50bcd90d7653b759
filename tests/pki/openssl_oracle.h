#ifndef VEXAL_TESTS_PKI_OPENSSL_ORACLE_H
#define VEXAL_TESTS_PKI_OPENSSL_ORACLE_H

// A fixture for the tests that ask the openssl command line to judge our
// ASN.1: openssl pipelines run in a temporary directory of the test's own,
// and the numbers openssl prints are compared as trimmed upper-case hex.

#include "orrin_big_int.h"

#include "asn1_oracle_files.h"
#include "outside_tool.h"
#include "prerequisite.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

namespace asn1_test {

// Upper-case hex without leading zeros, the way the values are compared.
inline std::string trimmedHex(std::string hex)
{
    for (char& c : hex)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto first = hex.find_first_not_of('0');
    return first == std::string::npos ? "0" : hex.substr(first);
}

inline std::string hexOfValue(const orrin::BigInt& value)
{
    return trimmedHex(value.getCore().toString(16, true).c_str());
}

class OpensslOracle : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!outside_tool::haveCommand("openssl"))
            MISSING_PREREQUISITE() << "openssl is not installed";
        ASSERT_FALSE(dir.path.empty());
    }

    // Runs an openssl pipeline in the temporary directory; its output. A
    // failing pipeline fails the test.
    std::string openssl(const std::string& commands)
    {
        const auto run = outside_tool::runCommand("cd " + dir.path + " && " + commands, "");
        EXPECT_EQ(run.status, 0) << commands << "\n" << run.error;
        return run.output;
    }

    // The exit status of a pipeline that may fail, with its output in
    // *output when asked for.
    int opensslStatus(const std::string& commands, std::string* output = nullptr)
    {
        const auto run = outside_tool::runCommand("cd " + dir.path + " && " + commands + " 2>&1", "");
        if (output != nullptr)
            *output = run.output;
        return run.status;
    }

    // The INTEGER values that openssl asn1parse prints, in order; -strparse
    // options in `options` select an inner structure.
    std::vector<std::string> integers(const std::string& derFile, const std::string& options = "")
    {
        std::vector<std::string> values;
        const std::string marker = "prim: INTEGER";
        const std::string listing = openssl("openssl asn1parse -inform DER -in " + derFile + " " + options);
        for (const std::string& line : outside_tool::splitLines(listing)) {
            const auto at = line.find(marker);
            if (at == std::string::npos)
                continue;
            values.push_back(trimmedHex(line.substr(line.find(':', at + marker.size()) + 1)));
        }
        return values;
    }

    // A DER file that openssl's ASN.1 generator makes from the configuration.
    std::string fromConfig(const std::string& config)
    {
        std::ofstream(dir.file("gen.cnf")) << config;
        openssl("openssl asn1parse -genconf gen.cnf -out gen.der -noout");
        return readFile(dir.file("gen.der"));
    }

    // Writes octets into a file of the directory for openssl to read.
    void writeFile(const std::string& name, const orrin::Bytes& octets)
    {
        ASSERT_TRUE(dir.write(name, toString(octets)));
    }

    test_support::TempDir dir;
};

} // namespace asn1_test

#endif
