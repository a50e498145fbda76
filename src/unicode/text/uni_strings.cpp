#include "unicode/text/uni_strings.h"

#include "platform/base/form_stream.h"
#include "unicode/text/encodings.h"
#include "unicode/text/uni_file_stream.h"

namespace reelpost::unicode {

namespace {

std::vector<std::string> ReadByteStringList(TReader& reader) {
    std::vector<std::string> items;
    reader.ReadListBegin();
    while (!reader.EndOfList()) items.push_back(reader.ReadString());
    reader.ReadListEnd();
    return items;
}

/// The value is a list, or the whole text as one string.
void ReadStrings(TReader& reader, TWideStrings& strings) {
    const TValueType type = reader.NextValue();
    if (type == vaString || type == vaLString || type == vaWString) return strings.SetTextStr(reader.ReadWideString());
    reader.ReadListBegin();
    const auto update = strings.Updating();
    strings.Clear();
    while (!reader.EndOfList()) strings.Add(reader.ReadWideString());
    reader.ReadListEnd();
}

void WriteStrings(TWriter& writer, const TWideStrings& strings) {
    writer.WriteListBegin();
    for (int i = 0; i < strings.GetCount(); ++i) writer.WriteWideString(strings.Get(i));
    writer.WriteListEnd();
}

/// These yield to the strings of any entry before them.
void ReadUtf8Strings(TReader& reader, TWideStrings& strings) {
    const std::vector<std::string> items = ReadByteStringList(reader);
    if (strings.GetCount() > 0) return;
    const auto update = strings.Updating();
    for (const std::string& item : items) strings.Add(DecodeUtf8(item));
}

}  // namespace

TWideStrings::~TWideStrings() { SetStringsAdapter(nullptr); }

void TWideStrings::Assign(const TPersistent& source) {
    if (IsShownBy(source)) return;
    const auto take_over = [this](const auto& strings) {
        using Unit = std::make_unsigned_t<decltype(strings.Delimiter)>;
        Clear();
        Delimiter = static_cast<Unit>(strings.Delimiter);
        QuoteChar = static_cast<Unit>(strings.QuoteChar);
        NameValueSeparator = static_cast<Unit>(strings.NameValueSeparator);
    };
    if (const auto* wide = dynamic_cast<const TWideStrings*>(&source)) {
        const auto update = Updating();
        take_over(*wide);
        AddStrings(*wide);
    } else if (const auto* ansi = dynamic_cast<const TStrings*>(&source)) {
        const auto update = Updating();
        take_over(*ansi);
        AddAnsiStrings(*ansi);
    } else {
        TPersistent::Assign(source);
    }
}

void TWideStrings::AssignTo(TPersistent& target) const {
    if (dynamic_cast<TWideStrings*>(&target) != nullptr) return target.Assign(*this);
    auto* ansi = dynamic_cast<TStrings*>(&target);
    if (ansi == nullptr) return TPersistent::AssignTo(target);
    const auto update = ansi->Updating();
    ansi->Clear();
    ansi->Delimiter = static_cast<char>(Delimiter);
    ansi->QuoteChar = static_cast<char>(QuoteChar);
    ansi->NameValueSeparator = static_cast<char>(NameValueSeparator);
    for (int i = 0; i < GetCount(); ++i) ansi->AddObject(WideToAnsi(Get(i)), GetObject(i));
}

bool TWideStrings::IsShownBy(const TPersistent& object) const {
    const auto* face = dynamic_cast<const TAnsiStringsForWideStringsAdapter*>(&object);
    return &object == this || (face != nullptr && &face->WideStrings() == this);
}

void TWideStrings::AddAnsiStrings(const TStrings& strings) {
    const auto update = Updating();
    for (int i = 0, count = strings.GetCount(); i < count; ++i) {
        AddObject(AnsiToWide(strings.Get(i)), strings.GetObject(i));
    }
}

std::u16string TWideStrings::ExtractName(std::u16string_view text) const {
    const size_t end = text.find(NameValueSeparator);
    return std::u16string(text.substr(0, end == text.npos ? 0 : end));
}

int TWideStrings::IndexOfName(std::u16string_view name) const {
    for (int i = 0, count = GetCount(); i < count; ++i) {
        const std::u16string text = Get(i);
        if (text.find(NameValueSeparator) != text.npos && CompareStrings(ExtractName(text), name) == 0) return i;
    }
    return -1;
}

void TWideStrings::LoadFromFile(std::u16string_view file_name) {
    TUniFileStream file(file_name, kOpenRead | kShareDenyWrite);
    LoadFromStream(file);
}

void TWideStrings::SaveToFile(std::u16string_view file_name) const {
    ReplaceFile(file_name, [this](TStream& stream) { SaveToStream(stream); });
}

void TWideStrings::LoadFromStream(TStream& stream) { SetTextStr(ReadText(stream, TextEncoding::kUtf16LittleEndian)); }

void TWideStrings::SaveToStream(TStream& stream) const { stream.WriteBytes(EncodeUtf16(GetTextStr())); }

void TWideStrings::DefineProperties(TFiler& filer) {
    filer.DefineProperty(
        "Strings", [this](TReader& reader) { ReadStrings(reader, *this); },
        [this](TWriter& writer) { WriteStrings(writer, *this); }, DiffersFrom(filer.Ancestor));
}

void TWideStrings::SetStringsAdapter(std::shared_ptr<IWideStringsAdapter> adapter) {
    if (adapter_) adapter_->ReleaseStrings();
    adapter_ = std::move(adapter);
    if (adapter_) adapter_->ReferenceStrings(*this);
}

void TUniStrings::LoadFromFile(std::u16string_view file_name) {
    TUniFileStream file(file_name, kOpenRead | kShareDenyWrite);
    last_file_encoding_ = DetectTextEncoding(file);
    file.SetPosition(0);
    LoadFromStream(file);
}

void TUniStrings::LoadFromStreamWithBom(TStream& stream, bool detect) {
    SetTextStr(ReadText(stream, detect ? DetectTextEncoding(stream) : TextEncoding::kUtf16LittleEndian));
}

void TUniStrings::SaveToStreamWithBom(TStream& stream, bool write_mark) const {
    if (write_mark) stream.WriteValue<char16_t>(kByteOrderMark);
    TWideStrings::SaveToStream(stream);
}

void TUniStrings::DefineProperties(TFiler& filer) {
    TWideStrings::DefineProperties(filer);
    filer.DefineProperty("WideStrings", [this](TReader& reader) { ReadStrings(reader, *this); });
    filer.DefineProperty("WideStringsW", [this](TReader& reader) { ReadUtf8Strings(reader, *this); });
    filer.DefineProperty("WideStrings_UTF7", ReadByteStringList);
}

}  // namespace reelpost::unicode
