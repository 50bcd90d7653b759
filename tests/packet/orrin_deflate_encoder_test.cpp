/*
 * Tests DeflateEncoder, which frames the engine's output as raw, zlib or gzip and offers buffer
 * and stream forms of update and finish. The tests check header and trailer bytes per level, the
 * checks on arguments, level and state, that init abandons a run, and that short input is held
 * until finish. Through FilterOstream, the capture output chain, a gzip member must appear only at
 * close and not at all without writes. When installed, python's zlib and gzip -t judge every
 * format, level, input kind and area size, and text size is compared with zlib at level 6.
 */
#include "orrin_deflate_encoder.h"

#include "orrin_bytes_ostream.h"
#include "orrin_exception.h"
#include "orrin_filter_ostream.h"
#include "orrin_pointer_istream.h"

#include "deflate_test_support.h"
#include "prerequisite.h"
#include "expect_raise.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

using orrin::DeflateEncoder;
using deflate_test::ByteVector;

using test_support::expectRaise;

// A new encoder is built for each call, so every result is a complete, independent stream. outArea
// limits the output of each update.
ByteVector compress(DeflateEncoder::FORMAT format, int level, const ByteVector& input, uint32_t outArea = 4096)
{
    DeflateEncoder encoder(format, level);
    return deflate_test::encoderCompress(encoder, input, outArea);
}

TEST(DeflateEncoder, ZlibHeaderNamesTheLevelClass)
{
    struct Case {
        int level;
        uint8_t flg;
    };
    // 0x78 means deflate with a 32K window. FLG's top two bits name the level class: 0 for levels
    // 0-1, 1 for 2-5, 2 for 6, and 3 for 7-9. Its low bits make CMF * 256 + FLG divisible by 31:
    // 0x789C is 30876, which is 31 * 996.
    const Case cases[] = {{0, 0x01}, {1, 0x01}, {2, 0x5E}, {5, 0x5E}, {6, 0x9C}, {7, 0xDA}, {9, 0xDA}};
    for (const Case& c : cases) {
        ByteVector out = compress(DeflateEncoder::FORMAT_ZLIB, c.level, {});
        ASSERT_GE(out.size(), 2u);
        EXPECT_EQ(0x78, out[0]) << c.level;
        EXPECT_EQ(c.flg, out[1]) << c.level;
        EXPECT_EQ(0, (out[0] << 8 | out[1]) % 31) << c.level;
    }
}

TEST(DeflateEncoder, EmptyGzipMemberIsHeaderEmptyBlockAndZeroTrailer)
{
    // Reading the time before and after lets the MTIME field be checked without knowing the exact
    // second.
    const uint32_t before = uint32_t(time(nullptr));
    ByteVector out = compress(DeflateEncoder::FORMAT_GZIP, 9, {});
    const uint32_t after = uint32_t(time(nullptr));
    // 20 bytes = a 10-byte header, the 2-byte empty final block, a 4-byte CRC-32 of nothing (0)
    // and a 4-byte length of 0.
    ASSERT_EQ(20u, out.size());
    // These are the magic bytes 1F 8B, method 8 for deflate, and flags 0, meaning no name, comment
    // or extra field follows.
    EXPECT_EQ((ByteVector{0x1F, 0x8B, 0x08, 0x00}), ByteVector(out.begin(), out.begin() + 4));
    // MTIME is stored little-endian.
    uint32_t mtime = out[4] | uint32_t(out[5]) << 8 | uint32_t(out[6]) << 16 | uint32_t(out[7]) << 24;
    EXPECT_GE(mtime, before);
    EXPECT_LE(mtime, after);
    EXPECT_EQ(2, out[8]);  // XFL: smallest
    EXPECT_EQ(3, out[9]);  // OS: Unix
    EXPECT_EQ((ByteVector{0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}), ByteVector(out.begin() + 10, out.end()));

    struct Case {
        int level;
        uint8_t xfl;
    };
    // XFL is 4 at levels 0 and 1, 2 only at level 9, and 0 at the levels between, level 8
    // included.
    for (const Case& c : {Case{0, 4}, Case{1, 4}, Case{2, 0}, Case{6, 0}, Case{8, 0}, Case{9, 2}}) {
        EXPECT_EQ(c.xfl, compress(DeflateEncoder::FORMAT_GZIP, c.level, {})[8]) << c.level;
    }
}

TEST(DeflateEncoder, RawFormatHasNoFraming)
{
    EXPECT_EQ((ByteVector{0x03, 0x00}), compress(DeflateEncoder::FORMAT_RAW, 6, {}));
}

TEST(DeflateEncoder, LevelIsCheckedAsUnsignedBeforeUse)
{
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Invalid compression level: level = 10.", [] { DeflateEncoder(DeflateEncoder::FORMAT_GZIP, 10); });
    // A negative level must not slip through as "no compression".
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Invalid compression level: level = 4294967295.",
                [] { DeflateEncoder(DeflateEncoder::FORMAT_GZIP, -1); });
    // A format value of 3, beyond the three named formats, raises ARGUMENT_REQUIRED.
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [] { DeflateEncoder(DeflateEncoder::FORMAT(3), 6); });
}

TEST(DeflateEncoder, IdleOrFinishedEncoderTakesNothing)
{
    DeflateEncoder encoder(DeflateEncoder::FORMAT_ZLIB, 6);
    uint8_t in[3] = {1, 2, 3};
    uint8_t out[64];
    uint32_t written = 99, consumed = 99;
    // Before init, update takes no input and writes nothing even with room, and it sets both
    // counters from 99 to 0. finish already reports done.
    encoder.update(out, sizeof out, &written, in, sizeof in, &consumed);
    EXPECT_EQ(0u, written);
    EXPECT_EQ(0u, consumed);
    EXPECT_TRUE(encoder.finish(out, sizeof out, &written));
    EXPECT_EQ(0u, written);

    encoder.init();
    // With a zero-length output area, no input is consumed either.
    encoder.update(out, 0, &written, in, sizeof in, &consumed);
    EXPECT_EQ(0u, written);
    EXPECT_EQ(0u, consumed);
    // The header comes first, and that call consumes no input.
    encoder.update(out, sizeof out, &written, in, sizeof in, &consumed);
    // These two bytes are the zlib header.
    EXPECT_EQ(2u, written);
    EXPECT_EQ(0u, consumed);
    encoder.update(out, sizeof out, &written, in, sizeof in, &consumed);
    EXPECT_EQ(3u, consumed);
    // finish is called until it returns true, since one call may emit only part of what remains.
    while (!encoder.finish(out, sizeof out, &written)) {
    }
    // Once finished, update takes nothing again until the next init.
    encoder.update(out, sizeof out, &written, in, sizeof in, &consumed);
    EXPECT_EQ(0u, written);
    EXPECT_EQ(0u, consumed);
    EXPECT_TRUE(encoder.finish(out, sizeof out, &written));
    EXPECT_EQ(0u, written);
}

// The engine does not flush: a short input gives nothing but the header
// until finish, which then produces the whole member.
TEST(DeflateEncoder, ShortInputComesOutOnlyAtFinish)
{
    DeflateEncoder encoder(DeflateEncoder::FORMAT_GZIP, 6);
    encoder.init();
    const ByteVector input = deflate_test::textBytes(100, 2);
    uint8_t out[256];
    size_t produced = 0, pos = 0;
    while (pos < input.size()) {
        uint32_t written = 0, consumed = 0;
        encoder.update(out + produced, uint32_t(sizeof out - produced), &written, input.data() + pos,
                       uint32_t(input.size() - pos), &consumed);
        produced += written;
        pos += consumed;
    }
    // The 10 bytes are the gzip header alone.
    EXPECT_EQ(10u, produced);
    uint32_t written = 0;
    EXPECT_TRUE(encoder.finish(out + produced, uint32_t(sizeof out - produced), &written));
    EXPECT_GT(written, 8u);
    // The incremental total must equal the size of a one-shot compression of the same input.
    EXPECT_EQ(compress(DeflateEncoder::FORMAT_GZIP, 6, input).size(), produced + written);
}

TEST(DeflateEncoder, MissingArgumentsAreLogicErrors)
{
    DeflateEncoder encoder(DeflateEncoder::FORMAT_RAW, 6);
    encoder.init();
    uint8_t buffer[8] = {};
    uint32_t count = 0;
    // Each of the four pointers of update and both pointers of finish is required; any one of them
    // null raises.
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { encoder.update(buffer, 8, nullptr, buffer, 8, &count); });
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { encoder.update(buffer, 8, &count, buffer, 8, nullptr); });
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { encoder.update(nullptr, 8, &count, buffer, 8, &count); });
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { encoder.update(buffer, 8, &count, nullptr, 8, &count); });
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { encoder.finish(nullptr, 8, &count); });
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { encoder.finish(buffer, 8, nullptr); });
}

TEST(DeflateEncoder, InitStartsAnIndependentStream)
{
    const ByteVector first = deflate_test::textBytes(50000, 21);
    const ByteVector second = deflate_test::captureBytes(80000, 22);
    DeflateEncoder encoder(DeflateEncoder::FORMAT_ZLIB, 6);
    deflate_test::encoderCompress(encoder, first, 4096);
    // Abandon a stream half way, then start over.
    encoder.init();
    uint32_t written = 0, consumed = 0;
    uint8_t out[4096];
    // 3000 bytes of an abandoned stream are fed in after init.
    encoder.update(out, sizeof out, &written, first.data(), 3000, &consumed);
    // The abandoned bytes must leave nothing behind: the next stream must equal a fresh encoder's
    // output exactly.
    EXPECT_EQ(compress(DeflateEncoder::FORMAT_ZLIB, 6, second), deflate_test::encoderCompress(encoder, second, 4096));
}

// Every format at every level on every kind of input, written through
// output areas of 1 byte and larger: python's zlib must decode each to the
// input and gzip -t must accept every gzip member.
TEST(DeflateEncoder, OutsideDecodersAcceptEveryFormatAndLevel)
{
    REQUIRE_PYTHON();
    deflate_test::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::vector<std::pair<std::string, ByteVector>> inputs = {
        {"empty", ByteVector{}},
        {"one", ByteVector{0xC3}},
        {"random", deflate_test::randomBytes(70000, 7)},
        {"runs", deflate_test::runBytes(150000, 8)},
        {"text", deflate_test::textBytes(120000, 9)},
        {"capture", deflate_test::captureBytes(150000, 10)},
    };
    struct Format {
        DeflateEncoder::FORMAT format;
        const char* name;
        int wbits;
    };
    // wbits tells python's zlib the framing: -15 for raw, 15 for a zlib header, 31 (16 + 15) for
    // gzip.
    const Format formats[] = {{DeflateEncoder::FORMAT_RAW, "raw", -15},
                              {DeflateEncoder::FORMAT_ZLIB, "zlib", 15},
                              {DeflateEncoder::FORMAT_GZIP, "gzip", 31}};
    std::vector<deflate_test::OracleCase> cases;
    std::string gzipFiles;
    for (const Format& format : formats) {
        for (int level = 0; level <= 9; level++) {
            for (const auto& input : inputs) {
                for (uint32_t area : {1u, 4096u}) {
                    deflate_test::OracleCase c;
                    c.name = std::string(format.name) + "/" + std::to_string(level) + "/" + input.first + "/" +
                             std::to_string(area);
                    c.wbits = format.wbits;
                    c.input = input.second;
                    c.output = compress(format.format, level, input.second, area);
                    // Only gzip members written through 1-byte areas are also given to gzip -t.
                    // The case index in the file name keeps each path unique.
                    if (format.format == DeflateEncoder::FORMAT_GZIP && area == 1) {
                        std::string path = dir.file("member" + std::to_string(cases.size()) + ".gz");
                        deflate_test::writeFile(path, c.output);
                        gzipFiles += " " + path;
                    }
                    cases.push_back(std::move(c));
                }
            }
        }
    }
    auto verdicts = deflate_test::judgeWithPython(dir, cases);
    for (const auto& c : cases) {
        EXPECT_EQ("OK", verdicts[c.name].status) << c.name;
    }
    // gzip -t runs only when it is found at one of these two paths. A non-zero status fails the
    // test and shows the report.
    if (outside_tool::haveProgram("/usr/bin/gzip") || outside_tool::haveProgram("/bin/gzip")) {
        int status = 0;
        // All member paths go into one command, and 2>&1 puts gzip's complaints into the report.
        std::string report = deflate_test::runCommand("gzip -t" + gzipFiles + " 2>&1", &status);
        EXPECT_EQ(0, status) << report;
    }
}

// The compressed size of text at level 6 is within a few percent of zlib's.
TEST(DeflateEncoder, TextCompressesAsWellAsZlib)
{
    REQUIRE_PYTHON();
    deflate_test::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    deflate_test::OracleCase c;
    c.name = "text6";
    c.wbits = 15;
    c.input = deflate_test::textBytes(1000000, 31);
    c.output = compress(DeflateEncoder::FORMAT_ZLIB, 6, c.input);
    // refLevel asks the python judge for a zlib level 6 size, returned as referenceSize.
    c.refLevel = 6;
    auto verdict = deflate_test::judgeWithPython(dir, {c})["text6"];
    ASSERT_EQ("OK", verdict.status);
    ASSERT_GT(verdict.referenceSize, 0);
    // The margin is 3 percent: against a 300000-byte zlib result, up to 308999 bytes pass.
    EXPECT_LT(double(c.output.size()), double(verdict.referenceSize) * 1.03);
    // The compressed text must also be under a third of the input.
    EXPECT_LT(c.output.size(), c.input.size() / 3);
}


ByteVector bytesOf(const orrin::BytesOstream& out)
{
    // getBytes is not const, so constness is cast away to read the collected bytes.
    const orrin::Bytes* b = const_cast<orrin::BytesOstream&>(out).getBytes();
    return ByteVector(b->data(), b->data() + b->length());
}

// The capture output chain: a filter stream over a gzip encoder, created
// with deferred init. 100 bytes give nothing but the header until close,
// which writes the whole member.
TEST(DeflateEncoder, FilterStreamWritesTheMemberAtClose)
{
    orrin::BytesOstream* sink = new orrin::BytesOstream();
    // sink is handed to keep, and the raw pointer is kept so the test can read what the filter has
    // written.
    orrin::OstreamPtr keep(sink);
    orrin::FilterOstream stream(keep, orrin::FilterPtr(new DeflateEncoder(DeflateEncoder::FORMAT_GZIP, 6)),
                                orrin::FilterOstream::DEFERRED_INIT);
    const ByteVector input = deflate_test::textBytes(100, 41);
    stream.write(input.data(), uint32_t(input.size()));
    // Only the header is out: the engine does not flush, so the 100 bytes
    // stay inside until finish.
    EXPECT_EQ(10u, bytesOf(*sink).size());
    stream.close();
    const ByteVector member = bytesOf(*sink);
    EXPECT_GT(member.size(), 18u);
    // A gzip member ends with ISIZE, the input length mod 2^32 stored little-endian. Its low byte
    // here is 100.
    EXPECT_EQ(input.size(), size_t(member[member.size() - 4]));

    REQUIRE_PYTHON();
    deflate_test::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    deflate_test::OracleCase c;
    c.name = "stream";
    c.wbits = 31;
    c.input = input;
    c.output = member;
    EXPECT_EQ("OK", deflate_test::judgeWithPython(dir, {c})["stream"].status);
    if (outside_tool::haveProgram("/usr/bin/gzip") || outside_tool::haveProgram("/bin/gzip")) {
        std::string path = dir.file("stream.gz");
        deflate_test::writeFile(path, member);
        int status = 0;
        std::string report = deflate_test::runCommand("gzip -t " + path + " 2>&1", &status);
        EXPECT_EQ(0, status) << report;
    }
}

// A capture that received no frame stays an empty file when compressed.
TEST(DeflateEncoder, FilterStreamClosedWithoutWritesStaysEmpty)
{
    orrin::BytesOstream* sink = new orrin::BytesOstream();
    orrin::OstreamPtr keep(sink);
    {
        orrin::FilterOstream stream(keep, orrin::FilterPtr(new DeflateEncoder(DeflateEncoder::FORMAT_GZIP, 9)),
                                    orrin::FilterOstream::DEFERRED_INIT);
        stream.close();
    }
    // With deferred init and no write, close must not emit even a header or trailer.
    EXPECT_TRUE(bytesOf(*sink).empty());
}

// Large inputs written in odd pieces through the stream forms, every format,
// with the Istream form compared as well: python's zlib and gzip -t judge.
TEST(DeflateEncoder, StreamFormsAreAcceptedByOutsideDecoders)
{
    REQUIRE_PYTHON();
    deflate_test::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const ByteVector input = deflate_test::captureBytes(200000, 43);
    struct Format {
        DeflateEncoder::FORMAT format;
        int wbits;
    };
    std::vector<deflate_test::OracleCase> cases;
    std::string gzipFiles;
    for (const Format& f : {Format{DeflateEncoder::FORMAT_RAW, -15}, Format{DeflateEncoder::FORMAT_ZLIB, 15},
                            Format{DeflateEncoder::FORMAT_GZIP, 31}}) {
        for (int level : {0, 1, 6, 9}) {
            orrin::BytesOstream* sink = new orrin::BytesOstream();
            orrin::OstreamPtr keep(sink);
            {
                // Flags 0 here, unlike the DEFERRED_INIT streams above.
                orrin::FilterOstream stream(keep, orrin::FilterPtr(new DeflateEncoder(f.format, level)), 0);
                uint64_t seed = 5 + level;
                for (size_t pos = 0; pos < input.size();) {
                    // Pieces run from 1 to 20000 bytes, cut short at the end of the input. The
                    // seed depends on the level, so each level sees different splits.
                    size_t piece = std::min<size_t>(1 + deflate_test::nextRandom(seed) % 20000, input.size() - pos);
                    stream.write(input.data() + pos, uint32_t(piece));
                    pos += piece;
                }
                stream.close();
            }
            deflate_test::OracleCase c;
            c.name = "ostream/" + std::to_string(f.wbits) + "/" + std::to_string(level);
            c.wbits = f.wbits;
            c.input = input;
            c.output = bytesOf(*sink);
            // c is pushed here and then reused for the istream cases below, keeping its input and
            // wbits.
            cases.push_back(c);

            // The Istream form into 1-byte and 4096-byte areas.
            for (uint32_t area : {1u, 4096u}) {
                DeflateEncoder encoder(f.format, level);
                encoder.init();
                orrin::PointerIstream in(orrin::cbytes(input.data(), uint32_t(input.size())));
                ByteVector out;
                ByteVector buffer(area);
                // The engine may take input without giving output, so only
                // the end of the stream ends the loop; finish compresses
                // whatever is still buffered.
                while (!in.isEnd()) {
                    uint32_t produced = 0;
                    // This form reads from in directly and reports only the bytes it produced.
                    encoder.update(buffer.data(), area, &produced, in);
                    out.insert(out.end(), buffer.begin(), buffer.begin() + produced);
                }
                orrin::BytesOstream tail;
                // Finishing into an ostream writes everything that remains in one call.
                encoder.finish(tail);
                ByteVector rest = bytesOf(tail);
                out.insert(out.end(), rest.begin(), rest.end());
                c.name = "istream/" + std::to_string(f.wbits) + "/" + std::to_string(level) + "/" +
                         std::to_string(area);
                c.output = out;
                cases.push_back(c);
                // The istream gzip members of both area sizes all go to gzip -t.
                if (f.format == DeflateEncoder::FORMAT_GZIP) {
                    std::string path = dir.file("member" + std::to_string(cases.size()) + ".gz");
                    deflate_test::writeFile(path, out);
                    gzipFiles += " " + path;
                }
            }
        }
    }
    auto verdicts = deflate_test::judgeWithPython(dir, cases);
    for (const auto& c : cases) {
        EXPECT_EQ("OK", verdicts[c.name].status) << c.name;
    }
    if (outside_tool::haveProgram("/usr/bin/gzip") || outside_tool::haveProgram("/bin/gzip")) {
        int status = 0;
        std::string report = deflate_test::runCommand("gzip -t" + gzipFiles + " 2>&1", &status);
        EXPECT_EQ(0, status) << report;
    }
}

// The stream forms of an encoder that cannot take input raise rather than
// report no progress to a writer that would loop on it forever.
TEST(DeflateEncoder, StreamFormsRaiseUnlessActive)
{
    DeflateEncoder encoder(DeflateEncoder::FORMAT_GZIP, 6);
    orrin::BytesOstream out;
    const uint8_t in[4] = {1, 2, 3, 4};
    uint32_t count = 0;
    uint8_t buffer[64];
    orrin::PointerIstream source(orrin::cbytes(in, 4));
    // Before init, both stream forms of update raise. finish into an ostream writes nothing.
    expectRaise(orrin::ErrorCode::ILLEGAL_STATE, nullptr, [&] { encoder.update(out, in, 4, &count); });
    expectRaise(orrin::ErrorCode::ILLEGAL_STATE, nullptr, [&] { encoder.update(buffer, sizeof buffer, &count, source); });
    encoder.finish(out);
    EXPECT_EQ(0u, bytesOf(out).size());

    encoder.init();
    // Finishing: the trailer is still queued.
    EXPECT_FALSE(encoder.finish(buffer, 12, &count));
    expectRaise(orrin::ErrorCode::ILLEGAL_STATE, nullptr, [&] { encoder.update(out, in, 4, &count); });
    // Finishing into an ostream writes the rest of the member.
    encoder.finish(out);
    // Finished.
    expectRaise(orrin::ErrorCode::ILLEGAL_STATE, nullptr, [&] { encoder.update(out, in, 4, &count); });
    expectRaise(orrin::ErrorCode::ILLEGAL_STATE, nullptr, [&] { encoder.update(buffer, sizeof buffer, &count, source); });
    const size_t before = bytesOf(out).size();
    // Another finish on a finished encoder adds no bytes.
    encoder.finish(out);
    EXPECT_EQ(before, bytesOf(out).size());
    // A filter stream over it, written after finish() without init(), raises
    // instead of looping.
    orrin::BytesOstream* sink = new orrin::BytesOstream();
    orrin::OstreamPtr keep(sink);
    orrin::FilterOstream stream(keep, orrin::FilterPtr(new DeflateEncoder(DeflateEncoder::FORMAT_RAW, 6)), 0);
    stream.write(in, 4);
    stream.finish();
    expectRaise(orrin::ErrorCode::ILLEGAL_STATE, nullptr, [&] { stream.write(in, 4); });
    // init starts the encoder again, after which writing works.
    stream.init();
    stream.write(in, 4);
    stream.close();
}

} // namespace
