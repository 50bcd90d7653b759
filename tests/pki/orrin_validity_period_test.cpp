// Certificate times and the validity period: the UTCTime/GeneralizedTime
// boundary at 2050, times read whole and written back in the form read,
// and the period's own messages.
// Python's cryptography package, which writes the same boundary, judges the
// encoding and reads ours back; certificates that openssl's ca signed for
// dates on either side of both ends of the UTCTime years (which
// cryptography refuses before 1950) read and write back unchanged.

#include "orrin_asn1_parser.h"
#include "orrin_error_codes.h"
#include "orrin_validity_period.h"
#include "orrin_x509_cert.h"
#include "orrin_x509_util.h"

#include "asn1_oracle_files.h"
#include "asn1_test_support.h"
#include "expect_raise.h"
#include "outside_tool.h"
#include "prerequisite.h"
#include "python_oracle.h"
#include "temp_dir.h"
#include "x501_name_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using asn1_test::bytesOf;
using asn1_test::hexOf;
using orrin::Time;
using orrin::ValidityPeriod;
using orrin::X509Util;
using test_support::expectRaise;
using x501_test::text;
using x501_test::tlv;

// Builds a Time from calendar fields. All comparisons below go through getJulianSecond, so both
// sides use the same scale.
Time at(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    Time time;
    time.fromDateTime(year, month, day, hour, minute, second);
    return time;
}

// Seconds since 1970, negative before (Time::getPosixTime refuses those).
int64_t posixSeconds(const Time& time)
{
    return time.getJulianSecond() - Time::POSIX_EPOCH;
}

std::string utc(const std::string& characters)
{
    // Tag 17 hex (23) is UTCTime.
    return tlv("17", text(characters));
}

std::string generalized(const std::string& characters)
{
    // Tag 18 hex (24) is GeneralizedTime.
    return tlv("18", text(characters));
}

Time parsed(const std::string& hex)
{
    const orrin::Bytes der = bytesOf(hex);
    orrin::Asn1Parser parser(der);
    const Time time = X509Util::parseTimeBer(parser);
    // terminate ends the parse over the whole input, so any octets left after the time also fail
    // the helper.
    parser.terminate();
    return time;
}

TEST(X509Util, WritesUtcTimeFrom1950To2049)
{
    const struct {
        Time time;
        std::string der;
    } cases[] = {
        {at(1950, 1, 1, 0, 0, 0), utc("500101000000Z")},
        {at(1949, 12, 31, 23, 59, 59), generalized("19491231235959Z")},
        {at(2049, 12, 31, 23, 59, 59), utc("491231235959Z")},
        {at(2050, 1, 1, 0, 0, 0), generalized("20500101000000Z")},
        {at(2000, 2, 29, 12, 0, 7), utc("000229120007Z")},
        {at(1, 1, 1, 0, 0, 0), generalized("00010101000000Z")},
        {at(9999, 12, 31, 23, 59, 59), generalized("99991231235959Z")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexOf(X509Util::toDer(c.time)), c.der);
        EXPECT_EQ(parsed(c.der).getJulianSecond(), c.time.getJulianSecond()) << c.der;
    }

    // The fraction is dropped in both forms.
    for (int32_t year : {2049, 2050}) {
        Time fractional = at(year, 6, 1, 0, 0, 0);
        // The fraction counts 10^12 units per second, so 500000000000 is half a second. Parsing
        // ".25" below gives 250000000000.
        fractional.setFractionSecond(500000000000);
        EXPECT_EQ(hexOf(X509Util::toDer(fractional)), hexOf(X509Util::toDer(at(year, 6, 1, 0, 0, 0))));
    }

    // Years a GeneralizedTime cannot hold.
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Unsupported year for GeneralizedTime: 10000.",
                [] { X509Util::toDer(at(10000, 1, 1, 0, 0, 0)); });
    // A default Time lies before year 1, so it cannot be written in either form. Only the code is
    // checked, not the message.
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, nullptr, [] { X509Util::toDer(Time()); });
}

TEST(X509Util, ReadsEitherFormInUtc)
{
    const struct {
        std::string der;
        Time time;
        int64_t fraction;
    } cases[] = {
        {utc("491231235959Z"), at(2049, 12, 31, 23, 59, 59), 0},
        {utc("500101000000Z"), at(1950, 1, 1, 0, 0, 0), 0},
        {utc("0001010000Z"), at(2000, 1, 1, 0, 0, 0), 0},
        {utc("000101000000+0130"), at(1999, 12, 31, 22, 30, 0), 0},
        {generalized("20500101000000Z"), at(2050, 1, 1, 0, 0, 0), 0},
        {generalized("20500101000000.25Z"), at(2050, 1, 1, 0, 0, 0), 250000000000},
        {generalized("19491231235959-0100"), at(1950, 1, 1, 0, 59, 59), 0},
    };
    for (const auto& c : cases) {
        const Time time = parsed(c.der);
        EXPECT_EQ(time.getJulianSecond(), c.time.getJulianSecond()) << c.der;
        EXPECT_EQ(time.getFractionSecond(), c.fraction) << c.der;
    }
}

TEST(X509Util, ATimeIsReadWhole)
{
    // Each entry fails with the same message. Missing or trailing zone characters, bad digits, a
    // wrong tag and a length beyond the data are all treated alike.
    const std::string malformed[] = {
        utc("491231235959Zx"),        // characters after the zone
        utc("491231235959"),          // no zone
        generalized("20500101000000"),
        generalized("20500101000000Z0"),
        utc("491331235959Z"),         // month 13
        utc("4912312359a9Z"),
        utc(""),
        generalized("2050"),
        "02 01 05",                   // an INTEGER
        "30 0F " + utc("491231235959Z").substr(6), // constructed tag
        "17 0D 34 39",                // short data
    };
    for (const std::string& der : malformed) {
        SCOPED_TRACE(der);
        expectRaise(orrin::ErrorCode::MALFORMED_DATA, "Invalid X.509 time.", [&] { parsed(der); });
    }
}

TEST(X509Util, ExplicitTime)
{
    // A1 is an explicit context-tagged wrapper holding exactly one time.
    const orrin::Bytes der = bytesOf(tlv("A1", utc("491231235959Z")));
    orrin::Asn1Parser parser(der);
    EXPECT_EQ(X509Util::parseExplicitTimeBer(0xA0000001, parser).getJulianSecond(),
              at(2049, 12, 31, 23, 59, 59).getJulianSecond());
    parser.terminate();

    const orrin::Bytes extra = bytesOf(tlv("A1", utc("491231235959Z") + " 05 00"));
    orrin::Asn1Parser extraParser(extra);
    // An element after the time inside the wrapper makes the explicit read raise.
    EXPECT_THROW(X509Util::parseExplicitTimeBer(0xA0000001, extraParser), orrin::exception);
}

TEST(ValidityPeriod, EachInstantChoosesItsForm)
{
    ValidityPeriod period;
    period.setNotBefore(at(2049, 12, 31, 23, 59, 59));
    // The two instants straddle 2050, so within one period notBefore is a UTCTime and notAfter a
    // GeneralizedTime.
    period.setNotAfter(at(2050, 1, 1, 0, 0, 0));
    const std::string der = tlv("30", utc("491231235959Z") + " " + generalized("20500101000000Z"));
    EXPECT_EQ(hexOf(period.toDer()), der);

    ValidityPeriod read;
    read.fromBer(bytesOf(der));
    EXPECT_EQ(read.getNotBefore().getJulianSecond(), period.getNotBefore().getJulianSecond());
    EXPECT_EQ(read.getNotAfter().getJulianSecond(), period.getNotAfter().getJulianSecond());

    // notBefore after notAfter is kept as it is.
    ValidityPeriod reversed;
    // No order is enforced on reading: a notBefore after notAfter is read, and written back in the
    // forms it was read.
    reversed.fromBer(bytesOf(tlv("30", generalized("20500101000000Z") + " " + utc("491231235959Z"))));
    EXPECT_GT(reversed.getNotBefore().getJulianSecond(), reversed.getNotAfter().getJulianSecond());
    EXPECT_EQ(hexOf(reversed.toDer()), tlv("30", generalized("20500101000000Z") + " " + utc("491231235959Z")));

    // Assigning a period to itself keeps it.
    ValidityPeriod copy(period);
    const ValidityPeriod& same = copy;
    // Self-assignment through a const reference must leave the period able to write the same DER.
    copy = same;
    EXPECT_EQ(hexOf(copy.toDer()), der);
}

// A time written in a given form: GeneralizedTime holds for any year, any
// other form follows the 1950 to 2049 rule.
TEST(X509Util, WritesTheFormItWasRead)
{
    const struct {
        Time time;
        uint32_t form;
        std::string der;
    } cases[] = {
        {at(2020, 1, 1, 0, 0, 0), 24, generalized("20200101000000Z")},
        {at(2020, 1, 1, 0, 0, 0), 23, utc("200101000000Z")},
        {at(2020, 1, 1, 0, 0, 0), 0, utc("200101000000Z")},
        {at(2050, 1, 1, 0, 0, 0), 23, generalized("20500101000000Z")},
        {at(1949, 12, 31, 23, 59, 59), 0, generalized("19491231235959Z")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexOf(X509Util::toDer(c.time, c.form)), c.der) << c.form;

    for (const std::string& der : {generalized("20200101000000Z"), utc("200101000000Z")}) {
        const orrin::Bytes octets = bytesOf(der);
        orrin::Asn1Parser parser(octets);
        uint32_t form = 0;
        // This overload also reports the tag it read (23 or 24). Passing that tag back to toDer
        // reproduces the input form.
        const Time time = X509Util::parseTimeBer(parser, form);
        EXPECT_EQ(hexOf(X509Util::toDer(time, form)), der);
    }
}

// Instants that were read are written back in their own form, even a
// GeneralizedTime that the rule would write as UTCTime; an instant that is
// set again follows the rule.
TEST(ValidityPeriod, ReadInstantsKeepTheirForm)
{
    const std::string der = tlv("30", generalized("20200101000000Z") + " " + utc("300101000000Z"));
    ValidityPeriod period;
    period.fromBer(bytesOf(der));
    // The 2020 notBefore stays a GeneralizedTime, though the year rule alone would write it as
    // UTCTime; a copy keeps the form as well.
    EXPECT_EQ(hexOf(period.toDer()), der);
    EXPECT_EQ(hexOf(ValidityPeriod(period).toDer()), der);

    // Setting an instant forgets the form it was read in, even when the value is the same, so the
    // year rule now writes UTCTime.
    period.setNotBefore(period.getNotBefore());
    EXPECT_EQ(hexOf(period.toDer()), tlv("30", utc("200101000000Z") + " " + utc("300101000000Z")));
}

TEST(ValidityPeriod, FailuresNameThePeriod)
{
    const std::string good = utc("491231235959Z");
    // The cases are: a non-time second element, one element, three elements, a second time with no
    // zone, and a SET tag. Each must report the period's message, not the inner time's.
    const std::string malformed[] = {
        tlv("30", good + " 02 01 05"),
        tlv("30", good),
        tlv("30", good + " " + good + " " + good),
        tlv("30", good + " " + utc("491231235959")),
        tlv("31", good + " " + good),
    };
    for (const std::string& der : malformed) {
        SCOPED_TRACE(der);
        ValidityPeriod period;
        expectRaise(orrin::ErrorCode::MALFORMED_DATA, "Invalid validity period.", [&] { period.fromBer(bytesOf(der)); });
    }
    // A new period holds instants before year 1.
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, nullptr, [] { ValidityPeriod().toDer(); });
}

// Prints the hex DER of the Validity of a certificate that cryptography
// builds for the two instants given as POSIX seconds.
const char* const CRYPTOGRAPHY_VALIDITY = R"(
import sys, datetime
from cryptography import x509
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.serialization import Encoding
from pyasn1.codec.der import decoder, encoder
from pyasn1_modules import rfc5280

key = ec.generate_private_key(ec.SECP256R1())
name = x509.Name([x509.NameAttribute(x509.NameOID.COMMON_NAME, 'validity')])
epoch = datetime.datetime(1970, 1, 1)
for line in sys.stdin.read().splitlines():
    before, after = (epoch + datetime.timedelta(seconds=int(s)) for s in line.split())
    cert = (x509.CertificateBuilder().subject_name(name).issuer_name(name).public_key(key.public_key())
            .serial_number(1).not_valid_before(before).not_valid_after(after).sign(key, hashes.SHA256()))
    parsed = decoder.decode(cert.public_bytes(Encoding.DER), asn1Spec=rfc5280.Certificate())[0]
    print(encoder.encode(parsed['tbsCertificate']['validity']).hex().upper())
)";

TEST(ValidityPeriod, MatchesCryptographysCertificates)
{
    if (!python_oracle::has("cryptography, pyasn1_modules"))
        MISSING_PREREQUISITE() << "python3-cryptography or python3-pyasn1-modules is not installed";
    const std::vector<std::pair<Time, Time>> periods = {
        {at(2049, 12, 31, 23, 59, 59), at(2050, 1, 1, 0, 0, 0)},
        {at(1950, 1, 1, 0, 0, 0), at(2099, 7, 8, 9, 10, 11)},
        {at(2026, 12, 13, 1, 2, 3), at(2027, 12, 13, 1, 2, 3)},
    };
    std::vector<std::string> lines;
    for (const auto& period : periods)
        lines.push_back(std::to_string(posixSeconds(period.first)) + " " + std::to_string(posixSeconds(period.second)));
    const auto run = python_oracle::run(CRYPTOGRAPHY_VALIDITY, outside_tool::joinLines(lines));
    // The run must succeed and print exactly one line per period before any line is compared.
    ASSERT_EQ(run.status, 0) << run.error;
    const std::vector<std::string> written = outside_tool::splitLines(run.output);
    ASSERT_EQ(written.size(), periods.size());
    for (size_t i = 0; i < periods.size(); ++i) {
        ValidityPeriod ours;
        ours.setNotBefore(periods[i].first);
        ours.setNotAfter(periods[i].second);
        // compact turns our spaced hex into the form the script prints, so each line of its output
        // can be compared with our encoding.
        EXPECT_EQ(python_oracle::compact(hexOf(ours.toDer())), written[i]);

        ValidityPeriod theirs;
        // The reverse direction: the DER that cryptography wrote must read back to the same
        // instants.
        theirs.fromBer(bytesOf(written[i]));
        EXPECT_EQ(theirs.getNotBefore().getJulianSecond(), periods[i].first.getJulianSecond());
        EXPECT_EQ(theirs.getNotAfter().getJulianSecond(), periods[i].second.getJulianSecond());
    }
}

// openssl's ca with a database of its own in the test's directory: req
// has no date options, ca takes -startdate and -enddate.
const char* const CA_CONFIG = "[ca]\n"
                              "default_ca = own\n"
                              "[own]\n"
                              "database = index.txt\n"
                              "new_certs_dir = .\n"
                              "serial = serial\n"
                              "default_md = sha256\n"
                              "policy = any\n"
                              "unique_subject = no\n"
                              "[any]\n"
                              "commonName = supplied\n";

TEST(ValidityPeriod, OpensslCaCertificatesAroundTheUtcTimeYears)
{
    if (!outside_tool::haveCommand("openssl"))
        MISSING_PREREQUISITE() << "openssl is not installed";
    const test_support::TempDir dir;
    ASSERT_TRUE(dir.write("ca.cnf", CA_CONFIG));
    ASSERT_TRUE(dir.write("index.txt", ""));
    ASSERT_TRUE(dir.write("serial", "01\n"));
    // Each command runs from inside the temporary directory, so the relative paths in CA_CONFIG
    // (index.txt, serial, new_certs_dir) resolve there.
    const auto inDir = [&](const std::string& commands) {
        return outside_tool::runCommand("cd " + dir.path + " && " + commands, "");
    };
    // One key and request serve every case; the dates are given only to openssl ca below.
    const auto request = inDir("openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout key.pem "
                               "-subj /CN=dates -out request.csr");
    ASSERT_EQ(request.status, 0) << request.error;

    const struct {
        const char* start; // as handed to openssl ca
        const char* end;
        Time notBefore;
        Time notAfter;
        std::string der; // the Validity openssl writes
    } cases[] = {
        {"19491231235959Z", "19500101000000Z", at(1949, 12, 31, 23, 59, 59), at(1950, 1, 1, 0, 0, 0),
         tlv("30", generalized("19491231235959Z") + " " + utc("500101000000Z"))},
        {"20491231235959Z", "20500101000000Z", at(2049, 12, 31, 23, 59, 59), at(2050, 1, 1, 0, 0, 0),
         tlv("30", utc("491231235959Z") + " " + generalized("20500101000000Z"))},
        // Two-digit years, read as UTCTime reads them.
        {"500101000000Z", "491231235959Z", at(1950, 1, 1, 0, 0, 0), at(2049, 12, 31, 23, 59, 59),
         tlv("30", utc("500101000000Z") + " " + utc("491231235959Z"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.end);
        // ca records each issued certificate in index.txt; unique_subject = no in CA_CONFIG lets
        // the same subject be signed again for each case.
        const auto issued = inDir(std::string("openssl ca -batch -config ca.cnf -selfsign -keyfile key.pem "
                                              "-in request.csr -notext -startdate ") +
                                  c.start + " -enddate " + c.end +
                                  " -out cert.pem && openssl x509 -in cert.pem -outform DER -out cert.der");
        ASSERT_EQ(issued.status, 0) << issued.error;
        const std::string der = asn1_test::readFile(dir.file("cert.der"));
        // The expected Validity is searched for inside the whole certificate, because its offset
        // depends on the rest of the certificate.
        EXPECT_NE(asn1_test::hexText(der).find(c.der), std::string::npos) << asn1_test::hexText(der);

        const orrin::X509Cert cert(asn1_test::fromString(der));
        // The whole signed certificate must write back octet for octet, including the forms
        // openssl chose for its dates.
        EXPECT_EQ(hexOf(cert.getSignedCertFields().toDer()), asn1_test::hexText(der));
        const ValidityPeriod& read = cert.getCertFields().getValidity();
        EXPECT_EQ(read.getNotBefore().getJulianSecond(), c.notBefore.getJulianSecond());
        EXPECT_EQ(read.getNotAfter().getJulianSecond(), c.notAfter.getJulianSecond());

        ValidityPeriod written;
        written.setNotBefore(c.notBefore);
        written.setNotAfter(c.notAfter);
        // A period built from the same instants by the setters must give the same DER that openssl
        // wrote, by the 1950 to 2049 rule.
        EXPECT_EQ(hexOf(written.toDer()), c.der);
    }
}

} // namespace
