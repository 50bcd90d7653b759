// Hexadecimal text through the streaming decoder, in pieces.

#include "fuzz_filter.h"
#include "orrin_hex_to_bin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    orrin::HexToBin decoder;
    fuzz::runFilter(decoder, input);
    return 0;
}
