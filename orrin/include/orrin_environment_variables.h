#ifndef ORRIN_ENVIRONMENT_VARIABLES_H
#define ORRIN_ENVIRONMENT_VARIABLES_H

#include "orrin_string_params.h"

#include <cstdint>

namespace orrin {

// Reads the process environment into a name-value map.
class EnvironmentVariables {
public:
    EnvironmentVariables();
    virtual ~EnvironmentVariables();

    // One entry per entry of the environment, in order: the name is the text
    // before the first '=', the value everything after it (an entry without
    // '=' is all name with an empty value). A later entry of the same name
    // replaces the earlier value.
    StringParams getVariables();

private:
    int32_t reserved;
};

} // namespace orrin

#endif
