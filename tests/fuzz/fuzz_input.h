#ifndef VEXAL_TESTS_FUZZ_FUZZ_INPUT_H
#define VEXAL_TESTS_FUZZ_FUZZ_INPUT_H

// Taking a fuzzer's bytes apart: small choices from the front, the rest as
// the text under test. Never reads past the end.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data(data), size(size) {}

    // The next byte, or 0 once the input is used up.
    uint8_t takeByte()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }

    // Bytes up to the next zero byte (consumed, not returned), or the rest.
    std::string takeField()
    {
        std::string field;
        while (size != 0) {
            const uint8_t byte = takeByte();
            if (byte == 0)
                break;
            field.push_back(char(byte));
        }
        return field;
    }

    std::string takeRest()
    {
        std::string rest(reinterpret_cast<const char*>(data), size);
        data += size;
        size = 0;
        return rest;
    }

private:
    const uint8_t* data;
    size_t size;
};

} // namespace fuzz

#endif
