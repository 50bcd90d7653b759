/*
 * Drives PipePump over anonymous pipes from PipeHandle::createPipe, whose first end is read and
 * second end written. Each test registers read ends with addInputPipe, tagging one PRIMARY and
 * optionally attaching a copy stream that gets the bytes taken from that pipe, and may set a write
 * end with setOutputPipe for outbound data. The tests check that secondary data is returned and
 * copied, that primary data ends a receive call, that end of all input is reported as true with
 * zero bytes, and which argument combinations transact refuses.
 */
#include "orrin_bytes_ostream.h"
#include "orrin_exception.h"
#include "orrin_pipe_pump.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using orrin::PipeHandle;
using orrin::PipePump;

// Views a string literal as bytes for PipeHandle::write and the outbound arguments.
const uint8_t* U(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

TEST(PipePump, PrimaryDataEndsACallAndSecondaryDataIsMerged)
{
    auto out = PipeHandle::createPipe();
    auto err = PipeHandle::createPipe();
    PipePump pump;
    pump.addInputPipe(out.first, PipePump::PRIMARY, orrin::smart_ptr<orrin::Ostream>());
    auto errCopy = orrin::smart_ptr<orrin::BytesOstream>::create();
    pump.addInputPipe(err.first, 0, errCopy);

    // Only the secondary pipe has data, so transact returns it in buf and also copies it to
    // errCopy; readLen and written start at 99 to prove both are overwritten.
    err.second.write(U("warn;"), 5);
    uint8_t buf[64];
    uint32_t readLen = 99;
    uint32_t written = 99;
    EXPECT_FALSE(pump.transact(buf, sizeof(buf), &readLen, nullptr, 0, &written, 0));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), readLen), "warn;");
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(errCopy->getBytes()->length(), 5u);

    out.second.write(U("main"), 4);
    err.second.write(U("late"), 4);
    // Both pipes now hold data, yet only "main" comes back: primary data ends the call and leaves
    // "late" for later calls.
    EXPECT_FALSE(pump.receiveOnce(buf, sizeof(buf), &readLen));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), readLen), "main");

    out.second.close();
    err.second.close();
    std::string rest;
    bool done = false;
    // After both write ends close, draining "late" and seeing end of input may take several calls;
    // the bound of 10 turns a pump that never reports true into a failure instead of a hang.
    for (int i = 0; i < 10 && !done; ++i) {
        done = pump.receiveOnce(buf, sizeof(buf), &readLen);
        rest.append(reinterpret_cast<char*>(buf), readLen);
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(rest, "late");
    // Once finished, further calls keep returning true with zero bytes.
    EXPECT_TRUE(pump.receiveOnce(buf, sizeof(buf), &readLen));
    EXPECT_EQ(readLen, 0u);
}

TEST(PipePump, WithoutABufferDataReachesOnlyTheCopyStreams)
{
    auto out = PipeHandle::createPipe();
    PipePump pump;
    auto copy = orrin::smart_ptr<orrin::BytesOstream>::create();
    pump.addInputPipe(out.first, PipePump::PRIMARY, copy);
    out.second.write(U("payload"), 7);
    uint32_t readLen = 0;
    // With a null buffer readLen still counts the 7 bytes, which reach only the copy stream.
    EXPECT_FALSE(pump.receiveOnce(nullptr, 4096, &readLen));
    EXPECT_EQ(readLen, 7u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy->getBytes()->data()), 7), "payload");
}

TEST(PipePump, OfferedDataGoesToTheOutputPipe)
{
    auto in = PipeHandle::createPipe();
    auto out = PipeHandle::createPipe();
    PipePump pump;
    pump.addInputPipe(out.first, PipePump::PRIMARY, orrin::smart_ptr<orrin::Ostream>());
    auto sent = orrin::smart_ptr<orrin::BytesOstream>::create();
    pump.setOutputPipe(in.second, sent);
    uint8_t buf[16];
    uint32_t readLen = 0;
    uint32_t written = 0;
    EXPECT_FALSE(pump.transactOnce(buf, sizeof(buf), &readLen, U("to child"), 8, &written));
    EXPECT_EQ(written, 8u);
    EXPECT_EQ(in.first.read(buf, sizeof(buf)), 8u);
    EXPECT_EQ(sent->getBytes()->length(), 8u);

    in.first.close();
    // With the reader closed the write cannot complete, and transactOnce reports 0 bytes written
    // instead of throwing.
    EXPECT_FALSE(pump.transactOnce(buf, sizeof(buf), &readLen, U("gone"), 4, &written));
    EXPECT_EQ(written, 0u);
}

TEST(PipePump, ArgumentChecks)
{
    PipePump pump;
    uint32_t readLen = 0;
    // A null readLen is refused even with flag 0x1, while the last call shows that flag with a
    // valid readLen returns true on a pump with no pipes.
    EXPECT_THROW(pump.transact(nullptr, 0, nullptr, nullptr, 0, nullptr, 0x1), orrin::exception);
    EXPECT_THROW(pump.transact(nullptr, 0, &readLen, nullptr, 0, nullptr, 0), orrin::exception);
    uint32_t written = 0;
    // A nonzero outbound length with null data throws.
    EXPECT_THROW(pump.transact(nullptr, 0, &readLen, nullptr, 5, &written, 0), orrin::exception);
    EXPECT_TRUE(pump.transact(nullptr, 0, &readLen, nullptr, 0, nullptr, 0x1));
}

} // namespace
