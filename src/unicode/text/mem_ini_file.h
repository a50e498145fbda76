#pragma once

#include "unicode/text/custom_ini_file.h"
#include "unicode/text/hashed_string_list.h"

namespace reelpost::unicode {

/// An INI file that is read once, changed in memory, and written only by `UpdateFile`.
///
/// Names ignore case, and of two equal ones the last counts. Only ";" starts a comment.
class TUniMemIniFile : public TUniCustomIniFile {
public:
    /// A missing file is an empty one; an unreadable file throws `EFOpenError`.
    explicit TUniMemIniFile(Text file_name);

    std::u16string ReadString(Text section, Text name, Text default_value) const override;
    void WriteString(Text section, Text name, Text value) override;
    void ReadSection(Text section, TWideStrings& list) const override;
    void ReadSectionValues(Text section, TWideStrings& list) const override;
    /// Each name comes with the section's own `TUniHashedStringList` as its object.
    void ReadSections(TWideStrings& list) const override { list.Assign(sections_); }
    void EraseSection(Text section) override;
    void DeleteKey(Text section, Text name) override;
    /// Writes UTF-16LE with a mark, whatever was read, and without the comments.
    void UpdateFile() override;

private:
    void Parse(const TWideStrings& lines);
    TUniHashedStringList& AddSection(Text section);
    TUniHashedStringList* FindSection(Text section) const;

    TUniHashedStringList sections_;
    /// The lines of each of `sections_`, by the same index.
    std::vector<std::unique_ptr<TUniHashedStringList>> lines_;
};

}  // namespace reelpost::unicode
