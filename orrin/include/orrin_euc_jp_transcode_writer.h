#ifndef ORRIN_EUC_JP_TRANSCODE_WRITER_H
#define ORRIN_EUC_JP_TRANSCODE_WRITER_H

#include "orrin_jpc_pending_bytes.h"
#include "orrin_noncopyable.h"
#include "orrin_transcode_writer.h"

namespace orrin {

// Writes characters as EUC-JP bytes. write takes a Unicode character (a
// UTF-16 unit) and looks it up; writeCode takes an EUC-JP code. Nothing
// fails on an unmappable character: it becomes the full-width question mark
// A1 A9, and so does any value above U+FFFF. Bytes are collected and
// written in one stream write when 512 wait, on flush and finish, and from
// the destructor.
class EucJpTranscodeWriter : public TranscodeWriter, private noncopyable {
public:
    // An empty stream is reported when the buffer is first written out.
    explicit EucJpTranscodeWriter(OstreamPtr stream);
    // Flushes; a failure is logged ("Failed to flush buffer."), never raised.
    ~EucJpTranscodeWriter() override;

    CharCoding::CCS ccs() const override { return CharCoding::CCS::EUC_JP; }
    void write(xchar_t unit) override;
    using CharWriter::write;
    // A code below 0x80 as one byte, else two, high byte first (0x8EA1
    // becomes 8E A1); a value above 0xFFFF, which is no code, as A1 A9.
    void writeCode(uint32_t code) override;
    using CharWriter::writeCode;
    // Stream errors pass through; the bytes stay buffered then.
    void flush() override { pending.flush(); }
    CharCoding::CES ces() const override { return CharCoding::CES::EUC_JP; }
    void reset() override { pending.reset(); }
    void finish() override { pending.flush(); }

private:
    JpcPendingBytes pending;
};

} // namespace orrin

#endif
