/*
 * Tests PcapWriter writing into a RecordingOstream, which keeps every posted byte, counts posts,
 * flushes and closes, and can be made to fail. A FakeClock moves the record timestamps forward
 * from the start time given to the writer. readPcap parses the bytes back into records. The tests
 * cover the global header written before the first frame, timestamps with drift, the snap length,
 * writing in large blocks, what release and close do, the limit of 32-bit seconds, and stream
 * failures.
 */
#include "frames_test_support.h"
#include "orrin_pcap_writer.h"
#include "orrin_system.h"
#include "orrin_time.h"

#include <gtest/gtest.h>

#include <cstring>

using orrin::PcapWriter;
using namespace framestest;

namespace {

// Keeps what it is given and counts flushes and closes; can be told to fail.
class RecordingOstream : public orrin::Ostream {
public:
    // Returns the full length, so the writer always sees a complete write. When failWrites is set
    // it raises before storing anything.
    uint32_t post(const uint8_t* data, uint32_t length) override
    {
        if (failWrites)
            ORRIN_RAISE(orrin::ErrorCode::WRITE_FAILED, "Failed to write to the stream.");
        bytes.insert(bytes.end(), data, data + length);
        ++posts;
        return length;
    }
    // Counts the close before the optional raise, so a close that fails is still counted.
    void close() override
    {
        ++closes;
        if (closeLog != nullptr)
            ++*closeLog;
        if (failClose)
            ORRIN_RAISE(orrin::ErrorCode::WRITE_FAILED, "close failed");
    }
    void flush() override { ++flushes; }

    std::vector<uint8_t> bytes;
    int posts = 0;
    int flushes = 0;
    int closes = 0;
    bool failWrites = false;
    bool failClose = false;
    // Counts closes where the test can still see it after the stream is gone.
    int* closeLog = nullptr;
};

class PcapWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        out = orrin::smart_ptr<RecordingOstream>::create();
        clock = orrin::smart_ptr<FakeClock>::create();
    }
    // The clock is set after construction, and record times are measured from startSeconds.
    std::unique_ptr<PcapWriter> make(uint64_t startSeconds)
    {
        std::unique_ptr<PcapWriter> w(new PcapWriter(out, startSeconds));
        w->setClock(clock);
        return w;
    }
    std::vector<PcapRecord> records()
    {
        std::vector<PcapRecord> r;
        // If parsing fails, the test is marked failed but still gets the records read so far.
        EXPECT_TRUE(readPcap(out->bytes, r));
        return r;
    }

    orrin::smart_ptr<RecordingOstream> out;
    orrin::smart_ptr<FakeClock> clock;
    const uint8_t frame[60] = {1, 2, 3};
};

} // namespace

TEST_F(PcapWriterTest, GlobalHeaderIsBigEndianAndOnlyBeforeTheFirstFrame)
{
    auto w = make(1000);
    // A frame of length 0 counts as no frame at all: not even the global header is written.
    w->writeMessage(frame, 0);
    w->flush();
    EXPECT_TRUE(out->bytes.empty()) << "no frame, no header";
    w->writeMessage(frame, sizeof(frame));
    w->flush();
    const uint8_t header[24] = {0xA1, 0xB2, 0xC3, 0xD4, 0, 2, 0, 4, 0, 0, 0, 0,
                                0,    0,    0,    0,    0, 0, 0xFF, 0xFF, 0, 0, 0, 1};
    // 24 bytes of global header, a 16-byte record header and the 60-byte frame.
    ASSERT_EQ(24u + 16 + 60, out->bytes.size());
    EXPECT_EQ(0, std::memcmp(out->bytes.data(), header, 24));
    // The record header holds seconds at 24, micros at 28, the captured length at 32 and the
    // length on the wire at 36.
    EXPECT_EQ(60u, be32(&out->bytes[32])) << "captured length";
    EXPECT_EQ(60u, be32(&out->bytes[36])) << "length on the wire";
    EXPECT_EQ(0, std::memcmp(&out->bytes[40], frame, 60));
}

TEST_F(PcapWriterTest, TimestampsStartAtTheStartTimeAndFollowTheClockAndDrift)
{
    auto w = make(1700000000);
    w->addDrift(5000); // before the first record: part of the first clock too
    w->writeMessage(frame, 60);
    clock->advanceMsec(250);
    w->writeMessage(frame, 60);
    // 250 ms on the clock plus 1500 ms of drift is 1750 ms, so the third record is at start + 1
    // second and 750000 micros.
    w->addDrift(1500);
    w->writeMessage(frame, 60);
    w->flush();
    const std::vector<PcapRecord> r = records();
    ASSERT_EQ(3u, r.size());
    EXPECT_EQ(1700000000u, r[0].seconds);
    EXPECT_EQ(0u, r[0].micros);
    EXPECT_EQ(1700000000u, r[1].seconds);
    EXPECT_EQ(250000u, r[1].micros);
    EXPECT_EQ(1700000001u, r[2].seconds);
    EXPECT_EQ(750000u, r[2].micros);
}

TEST_F(PcapWriterTest, StartTimeOfTheEpochIsKeptAndUnsetTakesTheWallClock)
{
    auto epoch = make(0);
    epoch->writeMessage(frame, 60);
    epoch->flush();
    std::vector<PcapRecord> r = records();
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(0u, r[0].seconds) << "the epoch is a start time like any other";
    EXPECT_EQ(0u, r[0].micros);

    out->bytes.clear();
    // Without a start time the writer takes the wall clock's seconds at the first frame, which the
    // before and after readings bound.
    PcapWriter unset(out);
    unset.setClock(clock);
    const int64_t before = orrin::Time::now().getPosixTime();
    unset.writeMessage(frame, 60);
    const int64_t after = orrin::Time::now().getPosixTime();
    unset.flush();
    r = records();
    ASSERT_EQ(1u, r.size());
    EXPECT_GE(static_cast<int64_t>(r[0].seconds), before);
    EXPECT_LE(static_cast<int64_t>(r[0].seconds), after);
    EXPECT_EQ(0u, r[0].micros) << "the sub-second part is dropped";
}

TEST_F(PcapWriterTest, SnapLengthBoundsTheFrame)
{
    auto w = make(1);
    std::vector<uint8_t> big(65536, 0xEE);
    // 65535 bytes is the largest frame accepted.
    w->writeMessage(big.data(), 65535);
    expectRaise(orrin::ErrorCode::TOO_MANY, "Frame message is too large: msglen = 65536, snaplen = 65535",
                [&] { w->writeMessage(big.data(), 65536); });
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr,
                [&] { w->writeMessage(static_cast<const uint8_t*>(nullptr), 1); });
    w->flush();
    const std::vector<PcapRecord> r = records();
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(65535u, r[0].frame.size());
}

TEST_F(PcapWriterTest, RecordsAreHandedOverInLargeBlocks)
{
    auto w = make(1);
    std::vector<uint8_t> full(1514, 0x42);
    // 1000 frames of 16 + 1514 bytes is 1530000 bytes in all.
    const uint32_t count = 1000; // about six buffers' worth
    for (uint32_t i = 0; i < count; ++i)
        w->writeMessage(full.data(), 1514);
    EXPECT_LT(out->posts, 10) << "not one stream write per frame";
    EXPECT_GT(out->posts, 0) << "a full buffer goes out before flush";
    w->flush();
    // One flush of the writer makes exactly one flush of the stream.
    EXPECT_EQ(1, out->flushes);
    EXPECT_EQ(24u + count * (16 + 1514), out->bytes.size());
    EXPECT_EQ(count, records().size());
}

TEST_F(PcapWriterTest, ReleasingTheWriterWritesOutWhatIsBuffered)
{
    {
        auto w = make(1);
        w->writeMessage(frame, 60);
        EXPECT_TRUE(out->bytes.empty());
    }
    EXPECT_EQ(1u, records().size());
    EXPECT_EQ(0, out->closes) << "the test still holds the stream";
}

TEST_F(PcapWriterTest, CloseWritesOutClosesTheLastReferenceAndRefusesLaterFrames)
{
    auto w = make(1);
    w->writeMessage(frame, 60);
    w->close();
    EXPECT_EQ(1u, records().size());
    EXPECT_EQ(0, out->closes) << "a stream shared with others is only dropped";
    // A second close is allowed and does nothing.
    w->close();
    expectRaise(orrin::ErrorCode::END_OF_STREAM, "Output stream has already been closed.",
                [&] { w->writeMessage(frame, 60); });
    // After close, a length of 0 still returns without raising.
    w->writeMessage(frame, 0); // length 0 is still no frame at all

    // As the stream's last holder, close ends it and reports its failure.
    int closes = 0;
    auto own = orrin::smart_ptr<RecordingOstream>::create();
    own->failClose = true;
    own->closeLog = &closes;
    PcapWriter last(own, 1);
    // From here the writer holds the stream, and its closes are counted through closeLog.
    own.release();
    last.writeMessage(frame, 60);
    // The close of the stream runs and is counted, and its error reaches the caller.
    expectRaise(orrin::ErrorCode::WRITE_FAILED, "close failed", [&] { last.close(); });
    EXPECT_EQ(1, closes);
}

TEST_F(PcapWriterTest, CloseWithoutFramesWritesTheGlobalHeaderAlone)
{
    auto w = make(1);
    w->writeMessage(frame, 0);
    w->close();
    ASSERT_EQ(24u, out->bytes.size()) << "a capture of 0 packets, not an empty file";
    EXPECT_EQ(0xA1B2C3D4u, be32(out->bytes.data()));
    EXPECT_TRUE(records().empty());
    w->close();
    // A second close writes the header no second time.
    EXPECT_EQ(24u, out->bytes.size()) << "the header is written once";
}

// Cut to their low 32 bits, such seconds would pass for a time in 1970.
TEST_F(PcapWriterTest, TimesBeyond2106AreRefusedRatherThanWrapped)
{
    // Up to the last second a record holds, frames are kept; a drift past
    // it is refused and its record is not written.
    auto last = make(PcapWriter::MAX_SECONDS);
    last->writeMessage(frame, 60);
    // 999 ms of drift keeps the record within second 0xFFFFFFFF.
    last->addDrift(999);
    last->writeMessage(frame, 60); // still within the last second
    // One more millisecond makes 1000 ms, which is second 2^32 = 4294967296. That frame is refused
    // and its record is never written.
    last->addDrift(1);
    expectRaise(orrin::ErrorCode::ABOVE_LIMIT, "Frame time is beyond the pcap range (2106-02-07 06:28:15 GMT): 4294967296.",
                [&] { last->writeMessage(frame, 60); });
    last->flush();
    const std::vector<PcapRecord> r = records();
    ASSERT_EQ(2u, r.size());
    EXPECT_EQ(0xFFFFFFFFu, r[0].seconds);
    EXPECT_EQ(0xFFFFFFFFu, r[1].seconds);
    EXPECT_EQ(999000u, r[1].micros);

    // A start time already past the limit, 2^32 + 77, is refused on the first frame.
    auto beyond = make(0x100000000ull + 77);
    expectRaise(orrin::ErrorCode::ABOVE_LIMIT, "Frame time is beyond the pcap range (2106-02-07 06:28:15 GMT): 4294967373.",
                [&] { beyond->writeMessage(frame, 60); });
}

TEST_F(PcapWriterTest, StreamFailuresPassThrough)
{
    auto w = make(1);
    w->writeMessage(frame, 60);
    out->failWrites = true;
    // The stream error reaches the caller of flush unchanged.
    expectRaise(orrin::ErrorCode::WRITE_FAILED, nullptr, [&] { w->flush(); });
    out->failWrites = false;
    // The failed block is not handed over twice.
    w->writeMessage(frame, 60);
    w->flush();
    // Only the second record is there, 16 + 60 bytes with no global header. The header went out
    // with the failed block and is not written again.
    EXPECT_EQ(16u + 60, out->bytes.size());
}

TEST(PcapWriter, EmptyStreamIsRefused)
{
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [] { PcapWriter w((orrin::OstreamPtr()), 0); });
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [] { PcapWriter w((orrin::OstreamPtr())); });
}
