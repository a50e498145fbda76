#include "unicode/text/custom_ini_file.h"

#include "platform/base/memory_stream.h"
#include "platform/base/number_text.h"
#include "unicode/text/encodings.h"

namespace reelpost::unicode {

namespace {

bool IsInMemory(const TStream& stream) { return dynamic_cast<const TCustomMemoryStream*>(&stream) != nullptr; }

}  // namespace

int32_t TUniCustomIniFile::ReadInteger(Text section, Text name, int32_t default_value) const {
    return TryStrToInt(ReadNarrow(section, name)).value_or(default_value);
}

void TUniCustomIniFile::WriteInteger(Text section, Text name, int32_t value) {
    WriteNarrow(section, name, std::to_string(value));
}

bool TUniCustomIniFile::ReadBool(Text section, Text name, bool default_value) const {
    return ReadInteger(section, name, default_value) != 0;
}

void TUniCustomIniFile::WriteBool(Text section, Text name, bool value) {
    WriteString(section, name, value ? u"1" : u"0");
}

double TUniCustomIniFile::ReadFloat(Text section, Text name, double default_value) const {
    return TryStrToFloat(ReadNarrow(section, name)).value_or(default_value);
}

void TUniCustomIniFile::WriteFloat(Text section, Text name, double value) {
    WriteNarrow(section, name, FloatToStr(value));
}

Date TUniCustomIniFile::ReadDate(Text section, Text name, Date default_value) const {
    return TryStrToDate(ReadNarrow(section, name)).value_or(default_value);
}

void TUniCustomIniFile::WriteDate(Text section, Text name, Date value) { WriteNarrow(section, name, DateToStr(value)); }

TimeOfDay TUniCustomIniFile::ReadTime(Text section, Text name, TimeOfDay default_value) const {
    return TryStrToTime(ReadNarrow(section, name)).value_or(default_value);
}

void TUniCustomIniFile::WriteTime(Text section, Text name, TimeOfDay value) {
    WriteNarrow(section, name, TimeToStr(value));
}

DateTime TUniCustomIniFile::ReadDateTime(Text section, Text name, DateTime default_value) const {
    return TryStrToDateTime(ReadNarrow(section, name)).value_or(default_value);
}

void TUniCustomIniFile::WriteDateTime(Text section, Text name, DateTime value) {
    WriteNarrow(section, name, DateTimeToStr(value));
}

int TUniCustomIniFile::ReadBinaryStream(Text section, Text name, TStream& stream) const {
    const std::string text = ReadNarrow(section, name);
    const size_t count = std::min(text.find_first_not_of("0123456789ABCDEFabcdef"), text.size()) / 2;
    if (count == 0) return 0;
    const int64_t start = stream.Position();
    stream.WriteBytes(HexToBytes(text.substr(0, 2 * count)));
    if (IsInMemory(stream)) stream.SetPosition(start);
    return static_cast<int>(count);
}

void TUniCustomIniFile::WriteBinaryStream(Text section, Text name, TStream& stream) {
    const int64_t start = stream.Position();
    const Bytes bytes = stream.ReadToEnd();
    if (IsInMemory(stream)) stream.SetPosition(start);
    WriteNarrow(section, name, BytesToHex(bytes));
}

std::string TUniCustomIniFile::ReadNarrow(Text section, Text name) const {
    return WideToAnsi(ReadString(section, name, u""));
}

void TUniCustomIniFile::WriteNarrow(Text section, Text name, std::string_view value) {
    WriteString(section, name, AnsiToWide(value));
}

}  // namespace reelpost::unicode
