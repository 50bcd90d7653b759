// Base64 text through the streaming decoder, in pieces.

#include "fuzz_filter.h"
#include "orrin_base64_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    orrin::Base64Decoder decoder;
    fuzz::runFilter(decoder, input);
    return 0;
}
