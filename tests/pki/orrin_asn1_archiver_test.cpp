/*
 * Tests the Asn1Archiver base through Sample, a SEQUENCE of an INTEGER and an optional BOOLEAN.
 * Sample's fromBer(parser) does its reads inside decodeGuarded, which turns format errors raised
 * there into MALFORMED_DATA with the given message. The inherited fromBer taking octets also
 * refuses octets left after the structure, but does so outside that guard with ASN1_MALFORMED.
 * Broken shows that an error not about the input passes through unchanged.
 */
#include "orrin_asn1_archiver.h"
#include "orrin_der_encoder.h"
#include "orrin_error_codes.h"

#include "asn1_test_support.h"

#include <gtest/gtest.h>

namespace {

using asn1_test::bytesOf;
using asn1_test::failureOf;
using asn1_test::hexOf;

// SEQUENCE { INTEGER, flag BOOLEAN OPTIONAL }, decoded the way every
// structure decodes itself.
class Sample : public orrin::Asn1Archiver {
public:
    using orrin::Asn1Archiver::fromBer;

    // Every read runs inside decodeGuarded. The case 30 04 02 01 05 00, where content remains
    // after the INTEGER, fails inside that guard and so gets Sample's message.
    void fromBer(orrin::Asn1Parser& parser) override
    {
        decodeGuarded("Invalid Sample", [&] {
            const uint32_t level = parser.enter(0x20000010);
            number = parser.readIntegerToUint(2);
            uint32_t tag32;
            // readBoolean runs only when the next tag is 1, so an absent or different element
            // leaves flag false without consuming anything.
            flag = parser.peekTagAndLenCalmly(&tag32) && tag32 == 1 && parser.readBoolean(1);
            parser.leave(level);
        });
    }

    orrin::Bytes toDer() const override
    {
        orrin::DerEncoder encoder;
        encoder.addInteger(number, 2);
        if (flag)
            encoder.addBoolean(true, 1);
        // Elements are added first and wrapped into the SEQUENCE afterwards, so the optional
        // BOOLEAN is simply left out when flag is false.
        return encoder.wrapSequence().getBytes();
    }

    uint32_t number = 0;
    bool flag = false;
};

TEST(Asn1Archiver, DecodesOneWholeStructure)
{
    // The last case uses the indefinite length 80 closed by 00 00. After decoding, every case must
    // give the same octets from toBer and toDer.
    const struct {
        const char* ber;
        uint32_t number;
        bool flag;
    } cases[] = {
        {"30 03 02 01 05", 5, false},
        {"30 06 02 01 05 01 01 FF", 5, true},
        {"30 80 02 01 07 00 00", 7, false},
    };
    for (const auto& c : cases) {
        Sample s;
        s.fromBer(bytesOf(c.ber));
        EXPECT_EQ(s.number, c.number) << c.ber;
        EXPECT_EQ(s.flag, c.flag) << c.ber;
        EXPECT_EQ(hexOf(s.toBer()), hexOf(s.toDer()));
    }
    Sample s;
    s.number = 300;
    s.flag = true;
    // 300 = 0x012C needs two INTEGER octets, and the BOOLEAN adds three, so the length is 4 + 3 =
    // 7.
    EXPECT_EQ(hexOf(s.toDer()), "30 07 02 02 01 2C 01 01 FF");
}

TEST(Asn1Archiver, FormatErrorsInsideBecomeTheStructuresOwnMessage)
{
    // In order, the cases are a wrong first element, a stray octet, a SET, a BOOLEAN with no
    // value, and an INTEGER above 32 bits.
    const struct {
        const char* ber;
        uint32_t code;
        const char* message;
    } cases[] = {
        // Errors inside the structure are replaced...
        {"30 03 04 01 05", orrin::ErrorCode::MALFORMED_DATA, "Invalid Sample"},
        {"30 04 02 01 05 00", orrin::ErrorCode::MALFORMED_DATA, "Invalid Sample"},
        {"31 03 02 01 05", orrin::ErrorCode::MALFORMED_DATA, "Invalid Sample"},
        {"30 06 02 01 05 01 01", orrin::ErrorCode::MALFORMED_DATA, "Invalid Sample"},
        {"30 07 02 05 01 00 00 00 00", orrin::ErrorCode::MALFORMED_DATA, "Invalid Sample"},
        // ...but octets after it are found by terminate, outside the guard.
        {"30 03 02 01 05 00", orrin::ErrorCode::ASN1_MALFORMED, "Incomplete ASN.1"},
    };
    for (const auto& c : cases) {
        Sample s;
        const auto failure = failureOf([&] { s.fromBer(bytesOf(c.ber)); });
        EXPECT_EQ(failure.code, c.code) << c.ber;
        EXPECT_EQ(failure.message, c.message) << c.ber;
    }
}

TEST(Asn1Archiver, LogicErrorsPassTheGuardUnchanged)
{
    class Broken : public orrin::Asn1Archiver {
    public:
        using orrin::Asn1Archiver::fromBer;
        void fromBer(orrin::Asn1Parser& parser) override
        {
            // A null output pointer raises ARGUMENT_REQUIRED, which decodeGuarded must pass on
            // rather than turn into Broken's message.
            decodeGuarded("Invalid Broken", [&] { parser.readTagAndLenCalmly(nullptr); });
        }
        orrin::Bytes toDer() const override { return orrin::Bytes(); }
    } broken;
    const auto failure = failureOf([&] { broken.fromBer(bytesOf("05 00")); });
    EXPECT_EQ(failure.code, orrin::ErrorCode::ARGUMENT_REQUIRED);
}

} // namespace
