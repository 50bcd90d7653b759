#ifndef VEXAL_TESTS_IO_JSON_TEST_SUPPORT_H
#define VEXAL_TESTS_IO_JSON_TEST_SUPPORT_H

// An in-memory character reader and a collecting character writer over
// code points, so that the JSON tests see exactly where the reader stopped
// and every character the writer produced.

#include <cstdint>
#include <string>

#include "orrin_char_reader.h"
#include "orrin_char_writer.h"
#include "orrin_exception.h"
#include "orrin_json_value.h"

namespace json_test {

class CodeReader : public orrin::CharReader {
public:
    explicit CodeReader(std::u32string codes) : text(std::move(codes)) {}
    // ASCII or UTF-8 test text, decoded without checks.
    explicit CodeReader(const std::string& utf8) : text(decode(utf8)) {}

    orrin::CharCoding::CCS ccs() const override { return orrin::CharCoding::CCS::UCS4; }
    bool isEnd() override { return position >= text.size(); }
    orrin::xchar_t read(char* ascii) override { return deliver(ascii, true); }
    orrin::xchar_t peek(char* ascii) override { return deliver(ascii, false); }
    uint32_t read(uint32_t* code) override { return deliverCode(code, true); }
    uint32_t peek(uint32_t* code) override { return deliverCode(code, false); }
    orrin::CharCoding::CES ces() const override { return orrin::CharCoding::CES::UTF_32BE; }

    // What the reader has not handed out yet.
    std::u32string rest() const { return text.substr(position); }

    static std::u32string decode(const std::string& utf8)
    {
        std::u32string out;
        for (size_t i = 0; i < utf8.size();) {
            uint8_t b = static_cast<uint8_t>(utf8[i]);
            uint32_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            uint32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
            for (uint32_t k = 1; k < n && i + k < utf8.size(); ++k)
                c = (c << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
            out.push_back(c);
            i += n;
        }
        return out;
    }

private:
    uint32_t deliverCode(uint32_t* code, bool consume)
    {
        uint32_t c = position < text.size() ? text[position] : 0;
        if (consume && position < text.size())
            ++position;
        if (code != nullptr)
            *code = c;
        return c;
    }
    orrin::xchar_t deliver(char* ascii, bool consume)
    {
        uint32_t c = deliverCode(nullptr, consume);
        if (ascii != nullptr)
            *ascii = c < 0x80 ? static_cast<char>(c) : static_cast<char>(0xFF);
        return c;
    }

    std::u32string text;
    size_t position = 0;
};

class CodeWriter : public orrin::CharWriter {
public:
    orrin::CharCoding::CCS ccs() const override { return orrin::CharCoding::CCS::UCS4; }
    void write(orrin::xchar_t code) override { codes.push_back(code); }
    using orrin::CharWriter::write;
    void writeCode(uint32_t codePoint) override { codes.push_back(codePoint); }
    using orrin::CharWriter::writeCode;
    void flush() override {}
    orrin::CharCoding::CES ces() const override { return orrin::CharCoding::CES::UTF_32BE; }
    void reset() override { codes.clear(); }
    void finish() override {}

    std::u32string codes;
};

inline std::string toUtf8(const std::u32string& codes)
{
    std::string out;
    for (uint32_t c : codes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The value of the text; a failure raises as JsonValue::parse does.
inline orrin::JsonValue parse(const std::string& text)
{
    CodeReader reader(text);
    orrin::JsonValue value;
    value.parse(reader);
    return value;
}

// The public write with width 2 and spaces, as UTF-8.
inline std::string write(const orrin::JsonValue& value, int32_t width = 2, int32_t indentChar = ' ')
{
    CodeWriter writer;
    value.write(writer, width, indentChar);
    return toUtf8(writer.codes);
}

// The units of a string value.
inline std::u32string units(const orrin::JsonValue& value)
{
    const orrin::Wstring& w = value.refString().refWstring();
    std::u32string out;
    for (uint32_t i = 0; i < w.length(); ++i)
        out.push_back(static_cast<char32_t>(w.c_wstr()[i]));
    return out;
}

// Runs body and returns the code of the library exception it throws, 0 when
// it throws none; the message goes to *message.
template <class F>
int32_t codeOf(F body, std::string* message = nullptr)
{
    try {
        body();
    } catch (const orrin::exception& e) {
        if (message != nullptr)
            *message = e.what();
        return e.getCode();
    }
    return 0;
}

} // namespace json_test

#endif
