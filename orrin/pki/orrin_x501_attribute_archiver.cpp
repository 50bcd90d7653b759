/*
 * Defines the out-of-line default destructor of X501AttributeArchiver.
 */
#include "orrin_x501_attribute_archiver.h"

namespace orrin {

X501AttributeArchiver::~X501AttributeArchiver() = default;

} // namespace orrin
