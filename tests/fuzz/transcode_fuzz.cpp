// Every decoder over arbitrary bytes, one character at a time, and every
// encoder over the code points read, as the scheme named by the first byte.

#include "fuzz_input.h"
#include "orrin_bytes_ostream.h"
#include "orrin_exception.h"
#include "orrin_string_istream.h"
#include "orrin_transcode_util.h"

#include <vector>

namespace {

using CES = orrin::CharCoding::CES;

// The choice byte picks both schemes from this list: with 15 entries, choice 20 decodes as
// SCHEMES[20 % 15 = 5], IMAP_UTF_7, and encodes as SCHEMES[20 / 15 = 1], SHIFT_JIS.
const CES SCHEMES[] = {CES::US_ASCII, CES::SHIFT_JIS, CES::MS932,    CES::ISO_2022_JP, CES::EUC_JP,
                       CES::IMAP_UTF_7, CES::UTF_7N,  CES::UTF_8,    CES::UTF_8N,      CES::UTF_16,
                       CES::UTF_16BE, CES::UTF_16LE,  CES::UTF_32,   CES::UTF_32BE,    CES::UTF_32LE};
constexpr size_t SCHEME_COUNT = sizeof SCHEMES / sizeof SCHEMES[0];

std::vector<uint32_t> decode(CES scheme, const std::string& text)
{
    std::vector<uint32_t> codes;
    // An exception ends decoding but keeps the code points read so far, so the encoder still gets
    // them.
    try {
        orrin::IstreamPtr in =
            orrin::smart_ptr<orrin::StringIstream>::create(orrin::String(text.data(), uint32_t(text.size())));
        orrin::TranscodeReaderPtr reader = orrin::TranscodeUtil::createReader(in, scheme);
        // The cap stops the loop after at most one more code point than the text has bytes, so a
        // reader that returns characters without consuming input cannot loop forever.
        while (!reader->isEnd() && codes.size() <= text.size())
            codes.push_back(reader->read(static_cast<uint32_t*>(nullptr)));
    } catch (const orrin::exception&) {
    }
    return codes;
}

void encode(CES scheme, const std::vector<uint32_t>& codes)
{
    try {
        auto out = orrin::smart_ptr<orrin::BytesOstream>::create();
        orrin::TranscodeWriterPtr writer = orrin::TranscodeUtil::createWriter(out, scheme);
        // The codes are whatever the decoder returned, which the target scheme may be unable to
        // write; a writer's exception ends the run quietly.
        for (uint32_t code : codes)
            writer->writeCode(code);
        writer->finish();
    } catch (const orrin::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const uint8_t choice = input.takeByte();
    const std::string text = input.takeRest();
    const std::vector<uint32_t> codes = decode(SCHEMES[choice % SCHEME_COUNT], text);
    encode(SCHEMES[(choice / SCHEME_COUNT) % SCHEME_COUNT], codes);
    return 0;
}
