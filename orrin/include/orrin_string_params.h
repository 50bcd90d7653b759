#ifndef ORRIN_STRING_PARAMS_H
#define ORRIN_STRING_PARAMS_H

#include "orrin_map.h"
#include "orrin_string.h"

namespace orrin {

// Names to values, ordered by name: environments of processes and the
// variables a text refers to. Copies share one map until one is changed.
using StringParams = Map<String, String>;

} // namespace orrin

#endif
