#include "orrin_accumulator.h"

namespace orrin {

Accumulator::~Accumulator() = default;

} // namespace orrin
