// Percent-encoded text in each decoding mode.

#include "fuzz_input.h"
#include "orrin_exception.h"
#include "orrin_url_encoding_engine.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    orrin::UrlEncodingEngine engine;
    // The first byte modulo 3 selects the decoding mode.
    engine.setMode(orrin::UrlEncodingEngine::MODE(input.takeByte() % 3));
    const std::string text = input.takeRest();
    try {
        const orrin::Bytes plain =
            engine.decode(orrin::cbytes(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size())));
        // Percent-decoding only shrinks text, as "%41" turns three bytes into one, so a longer
        // result aborts the run.
        if (plain.length() > text.size())
            std::abort();
    } catch (const orrin::exception&) {
    }
    return 0;
}
