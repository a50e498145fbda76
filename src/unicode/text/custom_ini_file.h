#pragma once

#include "unicode/text/date_text.h"
#include "unicode/text/uni_strings.h"

namespace reelpost::unicode {

/// Typed values over the strings of an INI file. A value that is missing or malformed reads as the given default.
class TUniCustomIniFile {
public:
    using Text = std::u16string_view;

    explicit TUniCustomIniFile(Text file_name) : file_name_(file_name) {}
    virtual ~TUniCustomIniFile() = default;

    const std::u16string& FileName() const { return file_name_; }

    virtual std::u16string ReadString(Text section, Text name, Text default_value) const = 0;
    virtual void WriteString(Text section, Text name, Text value) = 0;

    /// Decimal, or hexadecimal after "$" or "0x".
    virtual int32_t ReadInteger(Text section, Text name, int32_t default_value) const;
    virtual void WriteInteger(Text section, Text name, int32_t value);
    /// An integer; any but 0 is true.
    virtual bool ReadBool(Text section, Text name, bool default_value) const;
    virtual void WriteBool(Text section, Text name, bool value);
    virtual double ReadFloat(Text section, Text name, double default_value) const;
    virtual void WriteFloat(Text section, Text name, double value);
    virtual Date ReadDate(Text section, Text name, Date default_value) const;
    virtual void WriteDate(Text section, Text name, Date value);
    virtual TimeOfDay ReadTime(Text section, Text name, TimeOfDay default_value) const;
    virtual void WriteTime(Text section, Text name, TimeOfDay value);
    virtual DateTime ReadDateTime(Text section, Text name, DateTime default_value) const;
    virtual void WriteDateTime(Text section, Text name, DateTime value);

    /// Pairs of hexadecimal digits, written at the stream's position up to the first bad pair. Answers the number of
    /// bytes. Neither this nor `WriteBinaryStream` moves the position of a memory stream.
    virtual int ReadBinaryStream(Text section, Text name, TStream& stream) const;
    /// Stores the rest of the stream.
    virtual void WriteBinaryStream(Text section, Text name, TStream& stream);

    /// Each replaces the content of `list`: with a section's names, with its whole lines, with all section names.
    virtual void ReadSection(Text section, TWideStrings& list) const = 0;
    virtual void ReadSectionValues(Text section, TWideStrings& list) const = 0;
    virtual void ReadSections(TWideStrings& list) const = 0;

    virtual void EraseSection(Text section) = 0;
    virtual void DeleteKey(Text section, Text name) = 0;
    virtual void UpdateFile() = 0;

private:
    std::string ReadNarrow(Text section, Text name) const;
    void WriteNarrow(Text section, Text name, std::string_view value);

    std::u16string file_name_;
};

}  // namespace reelpost::unicode
