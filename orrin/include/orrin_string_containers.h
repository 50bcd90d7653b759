#ifndef ORRIN_STRING_CONTAINERS_H
#define ORRIN_STRING_CONTAINERS_H

#include "orrin_list.h"
#include "orrin_string.h"
#include "orrin_vector.h"

namespace orrin {

// Lists and vectors of Strings, as argument lists and split words travel.
using StringL = List<String>;
using StringV = Vector<String>;

} // namespace orrin

#endif
