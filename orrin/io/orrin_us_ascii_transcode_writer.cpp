#include "orrin_us_ascii_transcode_writer.h"

#include "orrin_system.h"

namespace orrin {

UsAsciiTranscodeWriter::UsAsciiTranscodeWriter(OstreamPtr out) : stream(std::move(out)), used(0) {}

UsAsciiTranscodeWriter::~UsAsciiTranscodeWriter()
{
    try {
        flush();
    } catch (...) {
        if (System::getEnabledLogger(nullptr, 2, 0x6403) != nullptr)
            System::report(nullptr, 4, ErrorCode::ILLEGAL_STATE, 0x6403, __FILE_NAME__, __LINE__, __PRETTY_FUNCTION__,
                           "Failed to flush buffer.");
    }
}

CharCoding::CCS UsAsciiTranscodeWriter::ccs() const { return CharCoding::CCS::US_ASCII; }

CharCoding::CES UsAsciiTranscodeWriter::ces() const { return CharCoding::CES::US_ASCII; }

void UsAsciiTranscodeWriter::write(xchar_t code) { writeCode(code); }

void UsAsciiTranscodeWriter::writeCode(uint32_t codePoint)
{
    buffer[used++] = static_cast<uint8_t>(codePoint < 0x80 ? codePoint : '?');
    if (used >= FLUSH_LIMIT)
        flush();
}

void UsAsciiTranscodeWriter::flush()
{
    if (used == 0)
        return;
    // Emptied first: after a failed write the stream's state is unknown, and
    // writing the same bytes again could duplicate what did get through; a
    // full buffer left behind would also have no room for the next byte.
    uint32_t waiting = used;
    used = 0;
    if (stream.isNull())
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Null pointer exception.");
    stream->write(buffer, waiting);
}

void UsAsciiTranscodeWriter::reset() { used = 0; }

void UsAsciiTranscodeWriter::finish() { flush(); }

} // namespace orrin
