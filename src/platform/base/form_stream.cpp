#include "platform/base/form_stream.h"

#include <utility>

#include "platform/base/byte_reader.h"
#include "platform/base/text.h"

namespace reelpost::inline platform {

void TReader::ReadProperties(TPersistent& instance) {
    while (!EndOfList()) {
        const std::string name = ReadName();
        unread_entry_ = name;
        instance.DefineProperties(*this);
        if (unread_entry_) throw EReadError("Property " + name + " does not exist");
    }
    ReadListEnd();
}

void TReader::DefineProperty(std::string_view name, const ReadProc& read, const WriteProc&, bool) {
    if (!read || !unread_entry_ || !SameText(name, *unread_entry_)) return;
    unread_entry_.reset();
    read(*this);
}

TValueType TReader::NextValue() {
    PositionRestorer restorer(stream_);
    return ReadType();
}

bool TReader::ReadBoolean() {
    const TValueType type = ReadType();
    if (type != vaTrue && type != vaFalse) PropertyValueError();
    return type == vaTrue;
}

int32_t TReader::ReadInteger() {
    switch (ReadType()) {
        case vaInt8: return stream_.ReadValue<int8_t>();
        case vaInt16: return stream_.ReadValue<int16_t>();
        case vaInt32: return stream_.ReadValue<int32_t>();
        default: PropertyValueError();
    }
}

std::string TReader::ReadString() {
    if (NextValue() == vaWString) return ToUtf8(ReadWideString());
    switch (ReadType()) {
        case vaString: return ReadName();
        case vaLString:
        case vaUTF8String: return ReadText(stream_.ReadValue<uint32_t>());
        default: PropertyValueError();
    }
}

std::u16string TReader::ReadWideString() {
    if (NextValue() != vaWString) return ToUtf16(ReadString());
    Expect(vaWString);
    const Bytes bytes = stream_.ReadBytes(int64_t{2} * stream_.ReadValue<uint32_t>());
    std::u16string text;
    for (ByteReader units(bytes); !units.AtEnd();) text += units.Read<char16_t>();
    return text;
}

std::vector<std::string> TReader::ReadSet() {
    Expect(vaSet);
    std::vector<std::string> names;
    while (!EndOfList()) names.push_back(ReadName());
    ReadListEnd();
    return names;
}

void TReader::PropertyValueError() { throw EReadError("Invalid property value"); }

TValueType TReader::ReadType() { return static_cast<TValueType>(stream_.ReadValue<uint8_t>()); }

void TReader::Expect(TValueType type) {
    if (ReadType() != type) PropertyValueError();
}

std::string TReader::ReadText(int64_t length) { return std::string(AsText(stream_.ReadBytes(length))); }

std::string TReader::ReadName() { return ReadText(stream_.ReadValue<uint8_t>()); }

void TWriter::WriteProperties(TPersistent& instance) {
    instance.DefineProperties(*this);
    WriteListEnd();
}

void TWriter::DefineProperty(std::string_view name, const ReadProc&, const WriteProc& write, bool has_data) {
    if (!write || !has_data) return;
    WriteName(name);
    write(*this);
}

void TWriter::WriteInteger(int32_t value) {
    if (std::in_range<int8_t>(value)) {
        WriteType(vaInt8);
        stream_.WriteValue<int8_t>(value);
    } else if (std::in_range<int16_t>(value)) {
        WriteType(vaInt16);
        stream_.WriteValue<int16_t>(value);
    } else {
        WriteType(vaInt32);
        stream_.WriteValue<int32_t>(value);
    }
}

void TWriter::WriteString(std::string_view text) {
    if (!std::in_range<uint8_t>(text.size())) return WriteLongText(vaLString, text);
    WriteType(vaString);
    WriteName(text);
}

void TWriter::WriteWideString(std::u16string_view text) {
    const std::string utf8 = ToUtf8(text);
    if (utf8.size() == text.size()) return WriteString(utf8);
    if (utf8.size() < 2 * text.size() && ToUtf16(utf8) == text) return WriteLongText(vaUTF8String, utf8);
    WriteUtf16String(text);
}

void TWriter::WriteUtf16String(std::u16string_view text) {
    WriteType(vaWString);
    stream_.WriteValue<uint32_t>(text.size());
    for (char16_t unit : text) stream_.WriteValue<char16_t>(unit);
}

void TWriter::WriteSet(const std::vector<std::string>& names) {
    WriteType(vaSet);
    for (const std::string& name : names) WriteName(name);
    WriteListEnd();
}

void TWriter::WriteName(std::string_view name) {
    if (!std::in_range<uint8_t>(name.size())) throw EWriteError("Name too long");
    stream_.WriteValue<uint8_t>(name.size());
    stream_.WriteText(name);
}

void TWriter::WriteLongText(TValueType type, std::string_view text) {
    WriteType(type);
    stream_.WriteValue<uint32_t>(text.size());
    stream_.WriteText(text);
}

}  // namespace reelpost::inline platform
