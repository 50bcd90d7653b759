#ifndef ORRIN_LINE_COUNT_TRANSCODE_READER_H
#define ORRIN_LINE_COUNT_TRANSCODE_READER_H

#include "orrin_noncopyable.h"
#include "orrin_transcode_reader.h"

namespace orrin {

// Counts lines while reading through another reader: CR, LF and CR LF each
// end one line (a CR directly followed by LF leaves the count to the LF).
// Lines start at 1; reading at the end counts nothing. Everything but the two reads is the inner reader's.
class LineCountTranscodeReader : public TranscodeReader, private noncopyable {
public:
    // An empty inner reader raises ErrorCode::ARGUMENT_REQUIRED "Transcode reader is required.".
    explicit LineCountTranscodeReader(TranscodeReaderPtr inner);

    CharCoding::CCS ccs() const override;
    bool isEnd() override;
    xchar_t read(char* ascii) override;
    xchar_t peek(char* ascii) override;
    uint32_t read(uint32_t* code) override;
    uint32_t peek(uint32_t* code) override;
    CharCoding::CES ces() const override;
    // The inner reader's run, counted.
    uint32_t readRun(uint32_t* codes, uint32_t max, const CharBmp& set, bool member) override;

    // Sets the line of the last and of the next character.
    virtual void setLineNumber(uint32_t line);
    // The line on which the next character stands.
    virtual uint32_t getLineNumber();
    // The line of the last character read.
    virtual uint32_t getLastLineNumber();

private:
    // Counts the character whose code in the reader's set is code (the
    // inner reader stands after it).
    void count(uint32_t code);
    // Counts the characters of a run just read.
    void countRun(const uint32_t* codes, uint32_t n);

    TranscodeReaderPtr inner;
    uint32_t lastLine;
    uint32_t nextLine;
};

} // namespace orrin

#endif
