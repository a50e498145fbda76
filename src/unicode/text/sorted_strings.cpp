#include "unicode/text/sorted_strings.h"

#include "platform/base/atomic_file.h"
#include "platform/base/form_stream.h"
#include "platform/base/memory_stream.h"
#include "platform/base/number_text.h"
#include "unicode/text/ansi_strings.h"
#include "unicode/text/encodings.h"
#include "unicode/text/text_file.h"

namespace reelpost::unicode {

namespace sorted_strings {

namespace {

/// A group that is no number becomes U+FFFD.
std::u16string UnitsFromHex(const std::string& digits) {
    std::u16string text;
    for (size_t at = 0; at + 4 <= digits.size(); at += 4) {
        text += static_cast<char16_t>(TryStrToInt("$" + digits.substr(at, 4)).value_or(0xFFFD));
    }
    return text;
}

}  // namespace

void TWideStrings::SetLocaleId(LanguageId locale) {
    collator_ = Collator(LocaleName(locale), LetterCase::kIgnore);
    locale_ = locale;
}

void TWideStrings::Assign(const TPersistent& source) {
    if (&source == this) return;
    if (const auto* wide = dynamic_cast<const TWideStrings*>(&source)) {
        const auto update = Updating();
        Clear();
        AddStrings(*wide);
    } else if (const auto* ansi = dynamic_cast<const TStrings*>(&source)) {
        const auto update = Updating();
        for (int i = 0; i < ansi->GetCount(); ++i) AddObject(AnsiToWide(ansi->Get(i)), ansi->GetObject(i));
    } else {
        TPersistent::Assign(source);
    }
}

void TWideStrings::LoadFromFile(const Path& file_name) {
    TFileStream file(file_name, fmOpenRead);
    LoadFromStream(file);
}

void TWideStrings::SaveToFile(const Path& file_name) const {
    TMemoryStream content;
    SaveToStream(content);
    WriteFileAtomically(file_name, content.Data());
}

void TWideStrings::LoadFromStream(TStream& stream) {
    const int64_t start = stream.Position();
    const TextEncoding marked = DetectTextEncoding(stream);
    if (marked == TextEncoding::kUtf8) stream.SetPosition(start);
    SetTextStr(ReadText(stream, marked == TextEncoding::kUtf16BigEndian ? marked : TextEncoding::kUtf16LittleEndian));
}

void TWideStrings::SaveToStream(TStream& stream) const {
    stream.WriteBytes(EncodeUtf16(kByteOrderMark + GetTextStr()));
}

void TWideStrings::DefineProperties(TFiler& filer) {
    filer.DefineProperty(
        "WideStrings", [this](TReader& reader) { SetTextStr(UnitsFromHex(reader.ReadString())); },
        [this](TWriter& writer) { writer.WriteString(BytesToHex(EncodeUtf16(GetTextStr(), std::endian::big))); },
        DiffersFrom(filer.Ancestor));
}

}  // namespace sorted_strings

template class StoredStrings<sorted_strings::TWideStrings>;

void TWideStringList::SetLocaleId(LanguageId locale) {
    StoredStrings::SetLocaleId(locale);
    ComparisonChanged();
}

void TWideStringList::SetUpdateState(bool updating) {
    if (updating) Changing();
    MuteEvents(updating);
    if (!updating) Changed();
}

}  // namespace reelpost::unicode
