#include "unicode/text/ansi_strings.h"

#include "unicode/text/encodings.h"
#include "unicode/text/uni_strings.h"

namespace reelpost::unicode {

void TStrings::Assign(const TPersistent& source) {
    const auto* strings = dynamic_cast<const TStrings*>(&source);
    if (strings == nullptr) return TPersistent::Assign(source);
    if (strings == this) return;
    const auto update = Updating();
    Clear();
    Delimiter = strings->Delimiter;
    QuoteChar = strings->QuoteChar;
    NameValueSeparator = strings->NameValueSeparator;
    AddStrings(*strings);
}

using Adapter = TAnsiStringsForWideStringsAdapter;

int Adapter::AdapterCodePage() const { return code_page_ != 0 ? code_page_ : DefaultAnsiCodePage; }

int Adapter::GetCount() const { return wide_.GetCount(); }
std::string Adapter::Get(int index) const { return WideToAnsi(wide_.Get(index), AdapterCodePage()); }
void Adapter::Put(int index, std::string_view text) { wide_.Put(index, AnsiToWide(text, AdapterCodePage())); }
void* Adapter::GetObject(int index) const { return wide_.GetObject(index); }
void Adapter::PutObject(int index, void* object) { wide_.PutObject(index, object); }
void Adapter::Insert(int index, std::string_view text) { wide_.Insert(index, AnsiToWide(text, AdapterCodePage())); }
void Adapter::Delete(int index) { wide_.Delete(index); }
void Adapter::Clear() { wide_.Clear(); }
void Adapter::SetUpdateState(bool updating) { wide_.SetUpdateState(updating); }

void Adapter::Assign(const TPersistent& source) {
    if (!wide_.IsShownBy(source)) TAnsiStrings::Assign(source);
}

int Adapter::Add(std::string_view text) { return wide_.Add(AnsiToWide(text, AdapterCodePage())); }
void Adapter::Exchange(int a, int b) { wide_.Exchange(a, b); }
void Adapter::Move(int from, int to) { wide_.Move(from, to); }

void Adapter::LoadFromStreamEx(TStream& stream, int code_page) {
    const auto update = Updating();
    const Bytes bytes = stream.ReadToEnd();
    wide_.SetTextStr(code_page == kUtf8CodePage ? DecodeUtf8Leniently(AsText(bytes))
                                                : AnsiToWide(AsText(bytes), code_page));
}

void Adapter::SaveToStreamEx(TStream& stream, int code_page) const {
    stream.WriteText(WideToAnsi(wide_.GetTextStr(), code_page));
}

}  // namespace reelpost::unicode
