#ifndef VEXAL_ELEMENT_LINES_H
#define VEXAL_ELEMENT_LINES_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexal {

// Where a value of a script starts and, for an array, where each of its
// elements starts (recursively for elements that are arrays), so that the
// errors of the units a list holds can name their own line. Elements of
// objects are not recorded.
struct ElementLines {
    uint32_t line = 0;
    std::vector<ElementLines> elements;

    // The entry of element `index`, or one at this value's own line when
    // the element was not recorded.
    ElementLines element(size_t index) const
    {
        if (index < elements.size())
            return elements[index];
        ElementLines same;
        same.line = line;
        return same;
    }
};

} // namespace vexal

#endif
