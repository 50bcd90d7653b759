// A script's way in: bytes decoded from UTF-8 (the scheme picked by the
// first byte, so every decoder feeds the JSON reader), JSON values read
// one after another, each written out again.

#include "fuzz_input.h"
#include "orrin_exception.h"
#include "orrin_json_value.h"
#include "orrin_string_istream.h"
#include "orrin_transcode_util.h"

namespace {

const orrin::CharCoding::CES SCHEMES[] = {
    orrin::CharCoding::CES::UTF_8,  orrin::CharCoding::CES::UTF_8N,   orrin::CharCoding::CES::UTF_16,
    orrin::CharCoding::CES::UTF_32, orrin::CharCoding::CES::SHIFT_JIS, orrin::CharCoding::CES::US_ASCII,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const orrin::CharCoding::CES scheme = SCHEMES[input.takeByte() % (sizeof SCHEMES / sizeof SCHEMES[0])];
    const std::string text = input.takeRest();
    try {
        orrin::IstreamPtr in =
            orrin::smart_ptr<orrin::StringIstream>::create(orrin::String(text.data(), uint32_t(text.size())));
        orrin::TranscodeReaderPtr reader = orrin::TranscodeUtil::createReader(in, scheme);
        for (int values = 0; values < 64 && !reader->isEnd(); ++values) {
            orrin::JsonValue value;
            if (!value.parseCalmly(*reader))
                break;
            value.toString();
        }
    } catch (const orrin::exception&) {
    }
    return 0;
}
