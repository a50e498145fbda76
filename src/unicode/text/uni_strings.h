#pragma once

#include "unicode/text/ansi_strings.h"
#include "unicode/text/text_file.h"

namespace reelpost::unicode {

inline namespace uni_strings {

class TWideStrings;

/// Something that mirrors a list, and must know when it may refer to it.
class IWideStringsAdapter {
public:
    virtual ~IWideStringsAdapter() = default;
    virtual void ReferenceStrings(TWideStrings& strings) = 0;
    virtual void ReleaseStrings() = 0;
};

/// The abstract wide list behind memo lines, combo-box items and INI sections. U+2028 ends a line, too.
class TWideStrings : public BasicStrings<char16_t> {
public:
    ~TWideStrings() override;

    /// Replaces the strings, objects and the three characters with those of a list of this family or an 8-bit one.
    void Assign(const TPersistent& source) override;
    virtual void AddAnsiStrings(const TStrings& strings);

    /// What precedes the first separator. Empty when there is none.
    std::u16string ExtractName(std::u16string_view text) const;
    std::u16string Names(int index) const { return ExtractName(Get(index)); }
    virtual int IndexOfName(std::u16string_view name) const;

    virtual void LoadFromFile(std::u16string_view file_name);
    /// An existing file is replaced only once the new one is complete.
    virtual void SaveToFile(std::u16string_view file_name) const;
    /// UTF-16LE without a mark.
    virtual void LoadFromStream(TStream& stream);
    virtual void SaveToStream(TStream& stream) const;

    /// The form entry "Strings".
    void DefineProperties(TFiler& filer) override;

    const std::shared_ptr<IWideStringsAdapter>& StringsAdapter() const { return adapter_; }
    void SetStringsAdapter(std::shared_ptr<IWideStringsAdapter> adapter);

    char16_t Delimiter = u',';
    char16_t QuoteChar = u'"';
    char16_t NameValueSeparator = u'=';

protected:
    void AssignTo(TPersistent& target) const override;
    std::u16string_view LineBreaks() const override { return u"\r\n\u2028"; }
    /// Whether `object` is this list or an 8-bit face of it, so that assigning one to the other must not clear it.
    bool IsShownBy(const TPersistent& object) const;

private:
    std::shared_ptr<IWideStringsAdapter> adapter_;
};

}  // namespace uni_strings

/// A wide list that finds out how a file is encoded, and always saves UTF-16LE with a mark.
class TUniStrings : public TWideStrings {
public:
    /// The same list, seen as 8-bit strings.
    TAnsiStrings& AnsiStrings() { return ansi_face_; }
    const TAnsiStrings& AnsiStrings() const { return ansi_face_; }
    void SetAnsiStrings(const TStrings& strings) { ansi_face_.Assign(strings); }

    void LoadFromFile(std::u16string_view file_name) override;
    void LoadFromStream(TStream& stream) override { LoadFromStreamWithBom(stream, true); }
    void SaveToStream(TStream& stream) const override { SaveToStreamWithBom(stream, true); }
    /// Without `detect`, the stream holds UTF-16LE.
    virtual void LoadFromStreamWithBom(TStream& stream, bool detect);
    virtual void SaveToStreamWithBom(TStream& stream, bool write_mark) const;
    /// What the last `LoadFromFile` found.
    TextEncoding LastFileEncoding() const { return last_file_encoding_; }

    /// Also reads the entries of older forms: "WideStrings", "WideStringsW" and "WideStrings_UTF7".
    void DefineProperties(TFiler& filer) override;

private:
    friend class TAnsiStringsForWideStringsAdapter;

    TAnsiStringsForWideStringsAdapter ansi_face_{*this};
    TextEncoding last_file_encoding_ = TextEncoding::kUtf16LittleEndian;
};

}  // namespace reelpost::unicode
