#ifndef ORRIN_SJIS_TRANSCODE_WRITER_H
#define ORRIN_SJIS_TRANSCODE_WRITER_H

#include "orrin_jpc_pending_bytes.h"
#include "orrin_noncopyable.h"
#include "orrin_transcode_writer.h"

namespace orrin {

// Writes characters as Shift_JIS bytes. write takes a Unicode character (a
// UTF-16 unit) and looks it up; writeCode takes a Shift_JIS code. Nothing
// fails on an unmappable character: it becomes the full-width question mark
// 0x8148, and so does any value above U+FFFF (never the character of its
// low 16 bits). Bytes are collected and written in one stream write when
// 512 wait, on flush and finish, and from the destructor.
class SjisTranscodeWriter : public TranscodeWriter, private noncopyable {
public:
    typedef uint32_t (*Lookup)(uint32_t unit);

    // An empty stream is reported when the buffer is first written out.
    explicit SjisTranscodeWriter(OstreamPtr stream);
    // Flushes; a failure is logged ("Failed to flush buffer."), never raised.
    ~SjisTranscodeWriter() override;

    CharCoding::CCS ccs() const override { return CharCoding::CCS::SHIFT_JIS; }
    // The character's code through the writer's lookup, then writeCode.
    void write(xchar_t unit) override;
    using CharWriter::write;
    // A code up to 0xFF as one byte, else two, high byte first; a value
    // above 0xFFFF, which is no code, as 0x8148.
    void writeCode(uint32_t code) override;
    using CharWriter::writeCode;
    // Stream errors pass through; the bytes stay buffered then.
    void flush() override { pending.flush(); }
    CharCoding::CES ces() const override { return CharCoding::CES::SHIFT_JIS; }
    // Drops the waiting bytes.
    void reset() override { pending.reset(); }
    void finish() override { pending.flush(); }

protected:
    // A variant with the Shift_JIS byte rules and its own lookup.
    SjisTranscodeWriter(OstreamPtr stream, Lookup fromUcs2);

private:
    JpcPendingBytes pending;
    Lookup lookup;
};

} // namespace orrin

#endif
