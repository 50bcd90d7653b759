// Keys of every algorithm that openssl generated (RSA, DSA, PKCS#3 and
// X9.42 Diffie-Hellman): the PrivateKeyInfo decodes, its typed pair holds
// the numbers python's cryptography module reads from the same file, and
// the PrivateKeyInfo and SubjectPublicKeyInfo we write (the public value
// computed by us) equal openssl's octet for octet; the key identifier is
// the one openssl writes into a certificate of the key. Attributes we write
// are the DER that pyasn1 makes of the same set.

#include "orrin_dh2_subject_public_key_info.h"
#include "orrin_dsa_subject_public_key_info.h"
#include "orrin_pkcs8_dh2_private_key.h"
#include "orrin_pkcs8_dh_private_key.h"
#include "orrin_pkcs8_dsa_private_key.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_pkcs8_rsa_private_key.h"
#include "orrin_rsa_subject_public_key_info.h"
#include "orrin_spki_util.h"
#include "orrin_x501_attribute.h"

#include "asn1_test_support.h"
#include "openssl_oracle.h"
#include "python_oracle.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

namespace {

using asn1_test::hexOf;
using asn1_test::hexOfValue;
using asn1_test::hexText;
using asn1_test::readFile;
using asn1_test::view;
using orrin::Pkcs8PrivateKey;
using orrin::SubjectPublicKeyInfo;

// Prints "name hex" lines of the numbers cryptography reads from key.der.
const char* const CRYPTOGRAPHY_NUMBERS = R"(
import sys
from cryptography.hazmat.primitives.serialization import load_der_private_key
from cryptography.hazmat.primitives.asymmetric import dh, dsa, rsa
key = load_der_private_key(open(sys.argv[1], 'rb').read(), None)
numbers = key.private_numbers()
if isinstance(key, rsa.RSAPrivateKey):
    values = {'n': numbers.public_numbers.n, 'd': numbers.d, 'p': numbers.p, 'q': numbers.q}
elif isinstance(key, dsa.DSAPrivateKey):
    parameters = numbers.public_numbers.parameter_numbers
    values = {'x': numbers.x, 'y': numbers.public_numbers.y, 'p': parameters.p, 'q': parameters.q, 'g': parameters.g}
else:
    parameters = numbers.public_numbers.parameter_numbers
    values = {'x': numbers.x, 'y': numbers.public_numbers.y, 'p': parameters.p, 'g': parameters.g}
for name, value in values.items():
    print(name, format(value, 'X'))
)";

// One algorithm: how openssl makes a key of it into key.pem.
struct Kind {
    // Selects the branch of the typed-pair test and is also the suffix of each instance's test
    // name.
    const char* name;
    // A shell command, run in the test directory, that leaves the private key in key.pem. The DSA
    // command writes params.pem first.
    const char* generate;
    const char* keyName; // SpkiUtil's name of the algorithm
    bool signs; // whether openssl can sign a certificate with the key itself
};

// Each entry runs every TEST_P of Pkcs8Oracle. The Diffie-Hellman entries take their groups from
// openssl options, so only RSA and DSA generate fresh parameters.
const Kind KINDS[] = {
    {"rsa", "openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out key.pem", "RSA", true},
    {"dsa",
     "openssl genpkey -genparam -algorithm DSA -pkeyopt dsa_paramgen_bits:1024 -out params.pem"
     " && openssl genpkey -paramfile params.pem -out key.pem",
     "DSA", true},
    {"pkcs3", "openssl genpkey -algorithm DH -pkeyopt group:ffdhe2048 -out key.pem", "PKCS DH", false},
    {"x942", "openssl genpkey -algorithm DHX -pkeyopt dh_rfc5114:2 -out key.pem", "X942 DH", false},
};

class Pkcs8Oracle : public asn1_test::OpensslOracle, public ::testing::WithParamInterface<Kind> {
protected:
    // For each test this generates one key, converts it to an unencrypted PKCS#8 DER file and a
    // public-key DER file, then has python's cryptography print its numbers. The tests then read
    // keyDer, pubDer and numbers.
    void SetUp() override
    {
        OpensslOracle::SetUp();
        // If the base SetUp skipped or failed fatally, nothing below can run meaningfully, so
        // setup stops here.
        if (IsSkipped() || HasFatalFailure())
            return;
        REQUIRE_PYTHON();
        // Generator chatter goes to /dev/null, and the && chain stops at the first step that
        // fails.
        openssl(std::string(GetParam().generate) + " 2>/dev/null && openssl pkcs8 -topk8 -nocrypt -in key.pem -outform DER -out key.der" +
                " && openssl pkey -in key.pem -pubout -outform DER -out pub.der");
        keyDer = readFile(dir.file("key.der"));
        pubDer = readFile(dir.file("pub.der"));
        // An empty file would make every comparison below meaningless, so the test aborts.
        ASSERT_FALSE(keyDer.empty());
        ASSERT_FALSE(pubDer.empty());
        ASSERT_TRUE(dir.write("numbers.py", CRYPTOGRAPHY_NUMBERS));
        const auto run = outside_tool::runCommand(
            std::string(outside_tool::PYTHON) + " " + dir.file("numbers.py") + " " + dir.file("key.der"), "");
        ASSERT_EQ(run.status, 0) << run.error;
        // Each output line is a name, one space, then uppercase hex. The map is keyed by the name,
        // for example "n" for the RSA modulus.
        for (const std::string& line : outside_tool::splitLines(run.output))
            numbers[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
    }

    // The PrivateKeyInfo and SubjectPublicKeyInfo the pair writes equal
    // openssl's.
    template <class Pair>
    void expectOpensslsOctets(const Pair& pair)
    {
        // hexText puts the file's raw octets into the same text form that hexOf writes, so the two
        // compare as strings.
        EXPECT_EQ(hexOf(pair.toPkcs8().toDer()), hexText(keyDer));
        EXPECT_EQ(hexOf(pair.toSpki().toDer()), hexText(pubDer));
    }

    // These hold the raw octets of openssl's PrivateKeyInfo file and SubjectPublicKeyInfo file.
    std::string keyDer;
    std::string pubDer;
    // The numbers cryptography printed, by name: n, d, p and q for RSA; x, y, p, q and g for DSA;
    // x, y, p and g for Diffie-Hellman.
    std::map<std::string, std::string> numbers;
};

TEST_P(Pkcs8Oracle, PrivateKeyInfoEncodesBackUnchanged)
{
    // For every algorithm, the untyped PrivateKeyInfo must round-trip openssl's octets, with
    // version 0 and no attributes.
    const Pkcs8PrivateKey key(view(keyDer));
    EXPECT_EQ(key.getVersion(), 0u);
    EXPECT_FALSE(key.hasFields(Pkcs8PrivateKey::FLAG_ATTRIBUTES));
    EXPECT_EQ(hexOf(key.toDer()), hexText(keyDer));
    EXPECT_EQ(hexOf(SubjectPublicKeyInfo(view(pubDer)).toDer()), hexText(pubDer));
}

TEST_P(Pkcs8Oracle, TypedPairHoldsTheNumbersAndWritesOpensslsOctets)
{
    const Pkcs8PrivateKey key(view(keyDer));
    const SubjectPublicKeyInfo spki(view(pubDer));
    const std::string kind = GetParam().name;
    if (kind == "rsa") {
        const orrin::Pkcs8RsaPrivateKey pair(key);
        // hexOfValue writes a number in the hex form the script prints, so each value compares
        // directly with its entry in numbers.
        EXPECT_EQ(hexOfValue(pair.getPrivateKey().getModulus()), numbers["n"]);
        EXPECT_EQ(hexOfValue(pair.getPrivateKey().getPrivateExponent()), numbers["d"]);
        EXPECT_EQ(hexOfValue(pair.getPrivateKey().getPrime1()), numbers["p"]);
        EXPECT_EQ(hexOfValue(pair.getPrivateKey().getPrime2()), numbers["q"]);
        // The modulus is also read from openssl's public-key file, so the private and public files
        // must agree on n.
        EXPECT_EQ(hexOfValue(orrin::RsaSubjectPublicKeyInfo(spki).getPublicKey().getModulus()), numbers["n"]);
        expectOpensslsOctets(pair);
    } else if (kind == "dsa") {
        const orrin::Pkcs8DsaPrivateKey pair(key);
        EXPECT_EQ(hexOfValue(pair.getPrivateKey().getX()), numbers["x"]);
        EXPECT_EQ(hexOfValue(pair.getParams().getQ()), numbers["q"]);
        const orrin::DsaSubjectPublicKeyInfo view(spki);
        // This y is read from openssl's file. The pair's own computed y is checked through its
        // SubjectPublicKeyInfo in expectOpensslsOctets.
        EXPECT_EQ(hexOfValue(view.getPublicKey().getY()), numbers["y"]);
        EXPECT_EQ(hexOfValue(view.getParams().getG()), numbers["g"]);
        expectOpensslsOctets(pair);
    } else if (kind == "pkcs3") {
        const orrin::Pkcs8DhPrivateKey pair(key);
        EXPECT_EQ(hexOfValue(pair.getPrivateKey().getX()), numbers["x"]);
        EXPECT_EQ(hexOfValue(pair.getParams().getP()), numbers["p"]);
        EXPECT_EQ(hexOfValue(pair.getParams().getG()), numbers["g"]);
        expectOpensslsOctets(pair);
    } else {
        // The remaining kind is x942.
        const orrin::Pkcs8Dh2PrivateKey pair(key);
        EXPECT_EQ(hexOfValue(pair.getPrivateKey().getX()), numbers["x"]);
        const orrin::Dh2SubjectPublicKeyInfo view(spki);
        EXPECT_EQ(hexOfValue(view.getPublicKey().getY()), numbers["y"]);
        EXPECT_EQ(hexOfValue(view.getParams().getP()), numbers["p"]);
        expectOpensslsOctets(pair);
    }
}

TEST_P(Pkcs8Oracle, DescriptionShowsTheSizeOfThePublicPart)
{
    const SubjectPublicKeyInfo spki(view(pubDer));
    // RSA prints n and the other kinds print y, so the public part is n when present and y
    // otherwise.
    const std::string& publicHex = numbers.count("n") != 0 ? numbers["n"] : numbers["y"];
    // Hex digits are rounded up to whole octets before counting bits. 256 digits give 128 octets,
    // which is 1024 bits. 255 digits, where a leading zero nibble was dropped by the format, give
    // the same.
    const uint32_t bits = static_cast<uint32_t>((publicHex.size() + 1) / 2 * 8);
    EXPECT_EQ(orrin::SpkiUtil::getKeyBits(spki), bits);
    // The description is the SpkiUtil name of the algorithm, a space, the bit count, and " bits".
    EXPECT_EQ(std::string(orrin::SpkiUtil::describeKey(spki).c_str()),
              std::string(GetParam().keyName) + " " + std::to_string(bits) + " bits");
}

// A request configuration whose certificate extension is the key
// identifier openssl computes from the certificate's key.
const char* const KEY_ID_CONFIG = "[req]\n"
                                  "distinguished_name = dn\n"
                                  "x509_extensions = ext\n"
                                  "[dn]\n"
                                  "[ext]\n"
                                  "subjectKeyIdentifier = hash\n";

TEST_P(Pkcs8Oracle, KeyIdentifierEqualsOpensslsSubjectKeyIdentifier)
{
    ASSERT_TRUE(dir.write("cert.cnf", KEY_ID_CONFIG));
    // The RSA and DSA keys sign their own certificate, and the x509_extensions section of the
    // configuration adds the key identifier.
    if (GetParam().signs) {
        openssl("openssl req -x509 -key key.pem -subj /CN=key -days 1 -config cert.cnf -outform DER -out cert.der");
    } else {
        // openssl refuses to sign with a Diffie-Hellman key, so an RSA key
        // issues the certificate that carries it.
        openssl("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out ca.pem 2>/dev/null"
                " && openssl req -x509 -key ca.pem -subj /CN=ca -days 1 -config cert.cnf -out ca.crt"
                " && openssl req -new -key ca.pem -subj /CN=key -config cert.cnf -out key.csr"
                " && openssl x509 -req -in key.csr -CA ca.crt -CAkey ca.pem -force_pubkey pub.der -set_serial 1"
                " -days 1 -extfile cert.cnf -extensions ext -outform DER -out cert.der 2>/dev/null");
    }
    // The output's first line is a heading. The rest carries the identifier as hex with
    // separators, and only its hex digits are kept.
    const std::string printed = openssl("openssl x509 -inform DER -in cert.der -noout -ext subjectKeyIdentifier");
    std::string theirs;
    for (char c : printed.substr(printed.find('\n') + 1))
        if (std::isxdigit(static_cast<unsigned char>(c)))
            theirs += c;
    // 40 hex digits are 20 octets. Any other count means the output was not parsed as expected, so
    // the comparison is not attempted.
    ASSERT_EQ(theirs.size(), 40u) << printed;
    // compact strips the spaces from the hexOf text so it has the same form as openssl's digits.
    EXPECT_EQ(python_oracle::compact(hexOf(SubjectPublicKeyInfo(view(pubDer)).getPublicKeyId())), theirs);
}

// Each instance is named by Kind::name, so a failure shows which algorithm it came from.
INSTANTIATE_TEST_SUITE_P(Algorithms, Pkcs8Oracle, ::testing::ValuesIn(KINDS),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

// Decodes a PrivateKeyInfo with attributes with pyasn1 and prints its DER
// encoding in hex, SET OF in DER order.
const char* const PYASN1_REENCODE = R"(
import sys
from pyasn1.type import namedtype, tag, univ
from pyasn1.codec.der import decoder, encoder

class Values(univ.SetOf):
    componentType = univ.Any()

class Attribute(univ.Sequence):
    componentType = namedtype.NamedTypes(
        namedtype.NamedType('type', univ.ObjectIdentifier()),
        namedtype.NamedType('values', Values()))

class Attributes(univ.SetOf):
    componentType = Attribute()
    tagSet = univ.SetOf.tagSet.tagImplicitly(tag.Tag(tag.tagClassContext, tag.tagFormatConstructed, 0))

class AlgorithmIdentifier(univ.Sequence):
    componentType = namedtype.NamedTypes(
        namedtype.NamedType('algorithm', univ.ObjectIdentifier()),
        namedtype.OptionalNamedType('parameters', univ.Any()))

class PrivateKeyInfo(univ.Sequence):
    componentType = namedtype.NamedTypes(
        namedtype.NamedType('version', univ.Integer()),
        namedtype.NamedType('privateKeyAlgorithm', AlgorithmIdentifier()),
        namedtype.NamedType('privateKey', univ.OctetString()),
        namedtype.OptionalNamedType('attributes', Attributes()))

info, rest = decoder.decode(bytes.fromhex(sys.stdin.read()), asn1Spec=PrivateKeyInfo())
assert not rest
sys.stdout.write(encoder.encode(info).hex().upper())
)";

// Gives these tests openssl and the test directory without Pkcs8Oracle's per-key setup.
class Pkcs8AttributesOracle : public asn1_test::OpensslOracle {
};

TEST_F(Pkcs8AttributesOracle, WrittenInPyasn1sDerOrder)
{
    REQUIRE_PYTHON();
    // Any RSA key will do, since only the attributes added below are under test.
    openssl("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 2>/dev/null | openssl pkcs8 -topk8 -nocrypt -outform DER -out key.der");
    Pkcs8PrivateKey key(view(readFile(dir.file("key.der"))));
    // Three attributes whose encodings sort otherwise than they are added;
    // one holds two values, also out of order.
    const char* encodings[] = {
        "30 0F 06 03 55 04 0A 31 08 0C 02 42 42 0C 02 41 41",
        "30 0A 06 03 55 04 03 31 03 0C 01 43",
        "30 11 06 09 2A 86 48 86 F7 0D 01 09 14 31 04 1E 02 00 44",
    };
    // The attributes are added in the order listed, which is not their DER order.
    orrin::X501Attributes attributes;
    for (const char* encoding : encodings) {
        orrin::X501Attribute attribute;
        attribute.fromBer(asn1_test::bytesOf(encoding));
        attributes.add(attribute);
    }
    // toDer must write the SET OF sorted by encoding, because pyasn1's DER re-encoding sorts it
    // and the test requires identical output.
    key.setAttributes(attributes);
    const orrin::Bytes der = key.toDer();

    std::string compact;
    // The script reads and writes hex without spaces, so our encoding is compacted the same way.
    for (char c : hexOf(der))
        if (c != ' ')
            compact += c;
    ASSERT_TRUE(dir.write("reencode.py", PYASN1_REENCODE));
    const auto judged = outside_tool::runCommand(
        std::string(outside_tool::PYTHON) + " " + dir.file("reencode.py"), compact);
    ASSERT_EQ(judged.status, 0) << judged.error;
    // Equality means pyasn1 found nothing in our DER to reorder or encode differently.
    EXPECT_EQ(judged.output, compact);

    // openssl still reads the key, and our decoding of it keeps the order.
    writeFile("attributes.der", der);
    openssl("openssl pkey -inform DER -in attributes.der -noout");
    // Decoding our DER and encoding it again must keep the same order.
    EXPECT_EQ(hexOf(Pkcs8PrivateKey(view(asn1_test::toString(der))).toDer()), hexOf(der));
}

// Writes the PrivateKeyInfo of argv[1] again as BER with indefinite
// lengths and the key octets in segments of 100 into argv[2].
const char* const PYASN1_BER = R"(
import sys
from pyasn1.codec.der import decoder as derdec
from pyasn1.codec.ber import encoder as berenc
from pyasn1.type import univ
info, rest = derdec.decode(open(sys.argv[1], 'rb').read())
assert not rest
# Built afresh: pyasn1 segments only strings it made itself.
made = univ.Sequence()
made[0] = univ.Integer(int(info[0]))
algorithm = univ.Sequence()
algorithm[0] = univ.ObjectIdentifier(str(info[1][0]))
algorithm[1] = univ.Null('')
made[1] = algorithm
made[2] = univ.OctetString(bytes(info[2]))
open(sys.argv[2], 'wb').write(berenc.encode(made, defMode=False, maxChunkSize=100))
)";

TEST_F(Pkcs8AttributesOracle, IndefiniteSegmentedBerReadsAsTheSameKey)
{
    REQUIRE_PYTHON();
    // The script rewrites key.der as key.ber.
    openssl("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 2>/dev/null"
            " | openssl pkcs8 -topk8 -nocrypt -outform DER -out key.der");
    ASSERT_TRUE(dir.write("ber.py", PYASN1_BER));
    const auto run = outside_tool::runCommand(std::string(outside_tool::PYTHON) + " " + dir.file("ber.py") + " " +
                                                  dir.file("key.der") + " " + dir.file("key.ber"),
                                              "");
    ASSERT_EQ(run.status, 0) << run.error;
    const std::string ber = readFile(dir.file("key.ber"));
    // Octet 1 is the outer SEQUENCE's length octet, where 0x80 marks indefinite length. This
    // assertion ensures the test really reads BER and not DER.
    ASSERT_EQ(static_cast<unsigned char>(ber.at(1)), 0x80u) << "not indefinite";

    const Pkcs8PrivateKey key(view(ber));
    // Key octets reassembled from segments still carry the secure mark.
    EXPECT_TRUE(key.getPrivateKey().isSecure());
    const orrin::Pkcs8RsaPrivateKey pair(key);
    // The typed pair writes DER with definite lengths and one OCTET STRING. This equals openssl's
    // file because the script kept the version, the algorithm and the key octets, and NULL
    // parameters are what the pair writes for RSA.
    EXPECT_EQ(hexOf(pair.toPkcs8().toDer()), hexText(readFile(dir.file("key.der"))));
}

} // namespace
