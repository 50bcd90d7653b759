/*
 * Copies the process environment into a name-to-value map, splitting each entry at its first '='.
 */
#include "orrin_environment_variables.h"

#include <cstring>
#include <unistd.h>

namespace orrin {

EnvironmentVariables::EnvironmentVariables() : reserved(0) {}

EnvironmentVariables::~EnvironmentVariables() = default;

StringParams EnvironmentVariables::getVariables()
{
    StringParams variables;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const char* text = *entry;
        const char* equals = std::strchr(text, '=');
        // An entry without '=' becomes a name with an empty value.
        if (equals == nullptr) {
            variables.put(String(text), String(""));
            continue;
        }
        // Later '=' characters stay in the value, so A=b=c gives the name A and the value b=c.
        variables.put(String(text, static_cast<uint32_t>(equals - text)), String(equals + 1));
    }
    return variables;
}

} // namespace orrin
