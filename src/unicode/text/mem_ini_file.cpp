#include "unicode/text/mem_ini_file.h"

#include "platform/base/text.h"
#include "unicode/text/file_search.h"
#include "unicode/text/text_file.h"
#include "unicode/text/uni_file_stream.h"

namespace reelpost::unicode {

namespace {

std::u16string KeyLine(std::u16string_view name, std::u16string_view value) {
    return std::u16string(name).append(u"=").append(value);
}

}  // namespace

TUniMemIniFile::TUniMemIniFile(Text file_name) : TUniCustomIniFile(file_name) {
    if (!WideFileExists(file_name)) return;
    TUniFileStream file(file_name, kOpenRead | kShareDenyWrite);
    std::u16string text = ReadText(file, DetectTextEncoding(file));
    // A string list ends its text at a 0, which in a file would hide every line after it.
    std::erase(text, u'\0');
    TUniStringList lines;
    lines.SetTextStr(text);
    Parse(lines);
}

std::u16string TUniMemIniFile::ReadString(Text section, Text name, Text default_value) const {
    const TUniHashedStringList* lines = FindSection(section);
    const int index = lines != nullptr ? lines->IndexOfName(name) : -1;
    return index >= 0 ? lines->Get(index).substr(name.size() + 1) : std::u16string(default_value);
}

void TUniMemIniFile::WriteString(Text section, Text name, Text value) {
    TUniHashedStringList* found = FindSection(section);
    TUniHashedStringList& lines = found != nullptr ? *found : AddSection(section);
    if (const int index = lines.IndexOfName(name); index >= 0) {
        lines.Put(index, KeyLine(name, value));
    } else {
        lines.Add(KeyLine(name, value));
    }
}

void TUniMemIniFile::ReadSection(Text section, TWideStrings& list) const {
    const auto update = list.Updating();
    list.Clear();
    const TUniHashedStringList* lines = FindSection(section);
    for (int i = 0; lines != nullptr && i < lines->GetCount(); ++i) list.Add(lines->Names(i));
}

void TUniMemIniFile::ReadSectionValues(Text section, TWideStrings& list) const {
    const auto update = list.Updating();
    list.Clear();
    if (const TUniHashedStringList* lines = FindSection(section)) list.Assign(*lines);
}

void TUniMemIniFile::EraseSection(Text section) {
    const int index = sections_.IndexOf(section);
    if (index < 0) return;
    sections_.Delete(index);
    lines_.erase(lines_.begin() + index);
}

void TUniMemIniFile::DeleteKey(Text section, Text name) {
    TUniHashedStringList* lines = FindSection(section);
    const int index = lines != nullptr ? lines->IndexOfName(name) : -1;
    if (index >= 0) lines->Delete(index);
}

void TUniMemIniFile::UpdateFile() {
    TUniStringList file;
    for (int i = 0; i < sections_.GetCount(); ++i) {
        file.Add(u"[" + sections_.Get(i) + u"]");
        file.AddStrings(*lines_[i]);
        file.Add(u"");
    }
    file.SaveToFile(FileName());
}

void TUniMemIniFile::Parse(const TWideStrings& lines) {
    for (int i = 0; i < lines.GetCount(); ++i) {
        const std::u16string whole = lines.Get(i);
        const Text line = Trim(whole);
        if (line.empty() || line.starts_with(u';')) continue;
        if (line.starts_with(u'[') && line.ends_with(u']')) {
            AddSection(Trim(line.substr(1, line.size() - 2)));
        } else if (!lines_.empty()) {
            const size_t at = line.find(u'=');
            lines_.back()->Add(at == line.npos ? line : KeyLine(Trim(line.substr(0, at)), Trim(line.substr(at + 1))));
        }
    }
}

TUniHashedStringList& TUniMemIniFile::AddSection(Text section) {
    TUniHashedStringList& lines = *lines_.emplace_back(std::make_unique<TUniHashedStringList>());
    sections_.AddObject(section, &lines);
    return lines;
}

TUniHashedStringList* TUniMemIniFile::FindSection(Text section) const {
    const int index = sections_.IndexOf(section);
    return index >= 0 ? lines_[index].get() : nullptr;
}

}  // namespace reelpost::unicode
