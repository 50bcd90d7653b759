// The parser against files and encodings that outside tools made: every DER
// file of OpenSSL's key and certificate commands walks and re-encodes to
// the same octets, the certificate's fields read as openssl prints them, and
// the indefinite-length, segmented BER that pyasn1 makes of the same values
// decodes to the same DER.

#include "prerequisite.h"
#include "orrin_asn1_parser.h"
#include "orrin_asn1_util.h"

#include "asn1_reencode.h"
#include "asn1_test_support.h"
#include "outside_tool.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using asn1_test::hexOf;
using asn1_test::toString;

// Reads the whole file as binary; a file that cannot be opened gives an empty string, which the
// callers assert against.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Borrows the string's storage without copying, so the string must outlive the view and any parser
// built over it.
orrin::cbytes view(const std::string& raw)
{
    return orrin::cbytes(reinterpret_cast<const uint8_t*>(raw.data()), static_cast<uint32_t>(raw.size()));
}

// Hex of the raw string in the same format hexOf gives for Bytes, so the two can be compared as
// text.
std::string hexText(const std::string& raw)
{
    return hexOf(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
}


// A fixture that needs the openssl command and a temporary directory; every file it makes lives in
// dir.
class Asn1ParserOracle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without openssl the test is reported as missing a prerequisite instead of being run.
        if (!outside_tool::haveCommand("openssl"))
            MISSING_PREREQUISITE() << "openssl is not installed";
        ASSERT_FALSE(dir.path.empty());
    }

    // Runs an openssl command line in the temporary directory.
    void openssl(const std::string& arguments)
    {
        // The cd into dir makes openssl create its relative output names there; a nonzero exit
        // fails with openssl's error text.
        const auto run = outside_tool::runCommand("cd " + dir.path + " && openssl " + arguments, "");
        ASSERT_EQ(run.status, 0) << arguments << "\n" << run.error;
    }

    // The DER files of OpenSSL's key and certificate commands.
    std::vector<std::string> makeDerFiles()
    {
        // req must run first, because it writes rsa.pem, which the pkcs8 and pkey steps read.
        openssl("req -x509 -newkey rsa:2048 -nodes -keyout rsa.pem -subj '/C=JP/O=Orrin Test/CN=asn1.example'"
                " -days 3650 -outform DER -out cert.der");
        openssl("genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -outform DER -out rsa.der");
        openssl("genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -outform DER -out ec.der");
        openssl("genpkey -algorithm ED25519 -outform DER -out ed.der");
        openssl("pkcs8 -topk8 -in rsa.pem -nocrypt -outform DER -out p8.der");
        openssl("pkcs8 -topk8 -in rsa.pem -v2 aes-256-cbc -passout pass:secret -outform DER -out p8enc.der");
        openssl("pkey -in rsa.pem -pubout -outform DER -out pub.der");
        // Only the DER outputs are returned; rsa.pem is PEM and is left out.
        return {"cert.der", "rsa.der", "ec.der", "ed.der", "p8.der", "p8enc.der", "pub.der"};
    }

    test_support::TempDir dir;
};

TEST_F(Asn1ParserOracle, OpensslDerFilesReencodeByteForByte)
{
    // For each file, both the re-encoded walk and a single readTlv must reproduce it octet for
    // octet, and terminate then checks that nothing follows the top element.
    for (const std::string& name : makeDerFiles()) {
        const std::string der = readFile(dir.file(name.c_str()));
        ASSERT_FALSE(der.empty()) << name;
        EXPECT_EQ(hexOf(asn1_test::reencode(view(der))), hexText(der)) << name;
        orrin::Asn1Parser parser(view(der));
        EXPECT_EQ(hexOf(parser.readTlv()), hexText(der)) << name;
        parser.terminate();
    }
}

// Certificate ::= SEQUENCE { tbsCertificate, signatureAlgorithm, signature }
TEST_F(Asn1ParserOracle, CertificateFieldsReadAsOpensslPrintsThem)
{
    makeDerFiles();
    const std::string der = readFile(dir.file("cert.der"));
    // openssl prints three lines, serial, notBefore and notAfter, in that order, and the test
    // reads them by index.
    const auto serial = outside_tool::runCommand("openssl x509 -inform DER -in " + dir.file("cert.der") +
                                                     " -noout -serial -startdate -enddate -dateopt iso_8601",
                                                 "");
    ASSERT_EQ(serial.status, 0) << serial.error;
    const std::vector<std::string> lines = outside_tool::splitLines(serial.output);
    ASSERT_EQ(lines.size(), 3u);

    orrin::Asn1Parser parser(view(der));
    // Enters Certificate and then tbsCertificate, whose returned level is kept for leave(tbs)
    // later.
    parser.enter(0x20000010);
    const uint32_t tbs = parser.enter(0x20000010);
    // The [0] explicit version holds INTEGER 2, which stands for v3.
    EXPECT_EQ(parser.readExplicitIntegerToUint(0xA0000000, 2), 2u) << "version v3";
    // The serial as unsigned big-endian octets; with the spaces removed, its hex matches openssl's
    // serial= text.
    const orrin::Bytes serialOctets = parser.readInteger(2).toUnsignedBeBytes();
    std::string serialHex = hexOf(serialOctets);
    serialHex.erase(std::remove(serialHex.begin(), serialHex.end(), ' '), serialHex.end());
    EXPECT_EQ("serial=" + serialHex, lines[0]);

    parser.enter(0x20000010);
    // signatureAlgorithm is the OID as dotted text, followed by its NULL parameters.
    EXPECT_EQ(toString(orrin::Bytes(orrin::Asn1Util::buildOidString(parser.readObjectIdentifier(6)))),
              "1.2.840.113549.1.1.11");
    parser.readSpecificTagAndLen(5);
    parser.readNullValue();
    parser.leave();
    // The issuer Name is copied raw so it can be compared with the subject.
    const orrin::Bytes issuer = parser.readTlv();

    // openssl prints "notBefore=2026-12-12 22:15:00Z"; the same instant as
    // GeneralizedTime text is 20261212221500Z.
    parser.enter(0x20000010);
    // Entries 1 and 2 of lines are notBefore and notAfter; tag32 23 selects the UTCTime reader and
    // any other tag the GeneralizedTime one.
    for (size_t line = 1; line <= 2; ++line) {
        const uint32_t tag32 = parser.readTag32AndLen();
        const orrin::Time t = tag32 == 23 ? parser.readUtcTimeValue() : parser.readGeneralizedTimeValue();
        // Removing '-', ' ' and ':' from openssl's ISO text leaves the digits and Z that
        // encodeGeneralizedTime produces.
        std::string printed = lines[line].substr(lines[line].find('=') + 1);
        printed.erase(std::remove_if(printed.begin(), printed.end(), [](char c) { return c == '-' || c == ' ' || c == ':'; }),
                      printed.end());
        EXPECT_EQ(toString(orrin::Bytes(t.encodeGeneralizedTime(0))), printed) << lines[line];
    }
    parser.leave();

    EXPECT_EQ(hexOf(parser.readTlv()), hexOf(issuer)) << "self-signed: the subject is the issuer";
    // This skips subjectPublicKeyInfo, so the next header must be the [3] extensions wrapper.
    parser.readTlv();
    uint32_t tag32 = 0;
    ASSERT_TRUE(parser.peekTagAndLenCalmly(&tag32));
    EXPECT_EQ(tag32, 0xA0000003u) << "extensions";
    parser.readTlv();
    EXPECT_TRUE(parser.eoc());
    // leave(tbs) goes back to the Certificate level, and readTlv then skips signatureAlgorithm.
    parser.leave(tbs);
    parser.readTlv();
    // An RSA-2048 signature is 2048 / 8 = 256 octets, and readBitStringToBytes accepts it only
    // with zero unused bits.
    EXPECT_EQ(parser.readBitStringToBytes(3).length(), 256u) << "an RSA-2048 signature";
    parser.terminate();
}

// pyasn1's BER encoder in indefinite-length mode. Its explicit tags are
// broken in this mode, and so is its segmenting of decoded strings, so the
// key files (universal types only) get indefinite lengths, while values made
// here also get OCTET STRING and BIT STRING segments.
const char* const PYASN1_VARIANTS = R"PY(
import sys
from pyasn1.codec.der import decoder as derdec, encoder as derenc
from pyasn1.codec.ber import encoder as berenc, decoder as berdec
from pyasn1.type import univ, char, useful

def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)

for path in sys.argv[1:]:
    value, rest = derdec.decode(open(path, 'rb').read())
    assert not rest
    ber = berenc.encode(value, defMode=False)
    assert berdec.decode(ber)[0] == value
    write(path + '.ber', ber)

made = univ.Sequence()
made[0] = univ.Integer(-12345678901234567890123)
made[1] = univ.OctetString(b'segmented octets ' * 5)
made[2] = univ.BitString(hexValue='abcdef0123456789a')
made[3] = univ.ObjectIdentifier('2.999.1.18446744073709551616')
made[4] = univ.Boolean(True)
made[5] = univ.Null('')
made[6] = univ.SequenceOf(componentType=univ.OctetString())
made[6].append(univ.OctetString(b'x' * 40))
made[6].append(univ.OctetString(b''))
made[7] = univ.BitString(())
write('made.der', derenc.encode(made))
write('made.ber', berenc.encode(made, defMode=False, maxChunkSize=3))

text = univ.Sequence()
text[0] = char.UTF8String('h\u00e9llo w\u00f6rld')
text[1] = char.PrintableString('Printable')
text[2] = char.IA5String('ia5@example')
text[3] = useful.UTCTime('200421123456Z')
text[4] = useful.GeneralizedTime('20200421123456Z')
text[5] = univ.Set()
text[5][0] = univ.Integer(7)
write('text.der', derenc.encode(text))
write('text.ber', berenc.encode(text, defMode=False))
)PY";

TEST_F(Asn1ParserOracle, Pyasn1IndefiniteBerDecodesToTheSameValues)
{
    if (!outside_tool::havePython())
        MISSING_PREREQUISITE() << "python3 is not installed";
    // pyasn1 is checked by importing it, because python3 alone is not enough.
    if (outside_tool::runCommand(std::string(outside_tool::PYTHON) + " -c 'import pyasn1'", "").status != 0)
        MISSING_PREREQUISITE() << "python3-pyasn1 is not installed";
    makeDerFiles();
    // The script is written into dir and run there with the key file names as arguments, so its
    // outputs land next to the DER files.
    std::ofstream(dir.file("variants.py")) << PYASN1_VARIANTS;
    const std::vector<std::string> keys = {"rsa.der", "p8.der", "p8enc.der"};
    std::string arguments;
    for (const std::string& name : keys)
        arguments += " " + name;
    const auto run = outside_tool::runCommand(
        "cd " + dir.path + " && " + outside_tool::PYTHON + " variants.py" + arguments, "");
    ASSERT_EQ(run.status, 0) << run.error;

    // Each pair holds a BER file and the DER it must re-encode to.
    std::vector<std::pair<std::string, std::string>> pairs = {{"made.ber", "made.der"}, {"text.ber", "text.der"}};
    for (const std::string& name : keys)
        pairs.emplace_back(name + ".ber", name);
    for (const auto& pair : pairs) {
        const std::string ber = readFile(dir.file(pair.first.c_str()));
        const std::string der = readFile(dir.file(pair.second.c_str()));
        ASSERT_FALSE(ber.empty()) << pair.first;
        // If a BER file equalled its DER, the comparison would prove nothing about indefinite
        // lengths or segments.
        EXPECT_NE(ber, der) << pair.first << " is plain DER";
        EXPECT_EQ(hexOf(asn1_test::reencode(view(ber))), hexText(der)) << pair.first;
    }

    // Typed reads of the segmented values.
    const std::string ber = readFile(dir.file("made.ber"));
    // made.ber was encoded with maxChunkSize=3, so the OCTET STRING and BIT STRING arrive in
    // segments and are read with the constructed tag32s.
    orrin::Asn1Parser parser(view(ber));
    parser.enter(0x20000010);
    EXPECT_EQ(parser.readInteger(2).toString().c_str(), std::string("-12345678901234567890123"));
    std::string octets;
    for (int i = 0; i < 5; ++i)
        octets += "segmented octets ";
    EXPECT_EQ(toString(parser.readOctetString(0x20000004)), octets);
    const orrin::Bits bits = parser.readBitString(0x20000003);
    // The hex value has 17 digits, and 17 * 4 = 68 bits.
    EXPECT_EQ(bits.getBitLength(), 68u);
    // The last arc is one above the largest 64-bit unsigned value, so it must come through the
    // conversion to text whole.
    EXPECT_EQ(toString(orrin::Bytes(orrin::Asn1Util::buildOidString(parser.readObjectIdentifier(6)))),
              "2.999.1.18446744073709551616");
}

} // namespace
