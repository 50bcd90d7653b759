// libFuzzer target for the BER parse context and the typed parser: any input
// must end in a recoverable format error (class 0x2xxxx) or a clean walk,
// never in a crash, a hang, a logic error or unbounded memory. Whatever
// walks cleanly is re-encoded as DER, and that DER must walk and re-encode
// to itself.

#include "fuzz_round_trip.h"
#include "orrin_asn1_parser.h"
#include "orrin_asn1_util.h"
#include "orrin_exception.h"
#include "orrin_pointer_asn1_parse_context.h"

#include "../pki/asn1_reencode.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Reads the value under the header just peeked with the reader its tag
// asks for.
void readTyped(orrin::Asn1Parser& parser, uint32_t tag32)
{
    switch (tag32) {
    case 1: parser.readBooleanValue(); break;
    case 2: parser.readIntegerValue(); break;
    case 3: parser.readBitStringValue(); break;
    case 4: parser.readOctetStringValue(); break;
    case 5: parser.readNullValue(); break;
    case 6: orrin::Asn1Util::buildOidString(parser.readObjectIdentifierValue()); break;
    case 12: parser.readUtf8StringValue(); break;
    case 19: parser.readPrintableStringValue(); break;
    case 20: parser.readTeletexStringValue(); break;
    case 22: parser.readIa5StringValue(); break;
    case 23: parser.readUtcTimeValue(); break;
    case 24: parser.readGeneralizedTimeValue(); break;
    case 28: parser.readUniversalStringValue(); break;
    case 30: parser.readBmpStringValue(); break;
    default: parser.readValue(); break;
    }
}

void walk(orrin::Asn1Parser& parser)
{
    uint32_t tag32;
    while (parser.peekTagAndLenCalmly(&tag32)) {
        const bool constructed = (tag32 & 0x20000000) != 0;
        const bool universalString = asn1_test::isUniversalString(tag32 & ~0x20000000u) || (tag32 & ~0x20000000u) == 3;
        if (constructed && !universalString) {
            const uint32_t level = parser.enter();
            walk(parser);
            parser.leave(level);
        } else {
            readTyped(parser, tag32 & ~0x20000000u);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFF)
        return 0;
    const orrin::cbytes input(data, static_cast<uint32_t>(size));
    fuzz::calmly([&] {
        orrin::Asn1Parser parser(input);
        walk(parser);
        parser.terminate();
    });
    fuzz::calmly([&] {
        orrin::PointerAsn1ParseContext context(input);
        while (context.peekTagAndLenCalmly())
            context.readTlv();
    });
    fuzz::calmly([&] { orrin::Asn1Util::buildOidStringCalmly(input); });
    orrin::Bytes der;
    if (fuzz::calmly([&] { der = asn1_test::reencode(input); })) {
        // Our own DER must read back and be stable.
        orrin::Bytes again;
        if (!fuzz::calmly([&] { again = asn1_test::reencode(der); }) || again != der)
            std::abort();
    }
    return 0;
}
