#include "unicode/text/basic_strings.h"

#include <algorithm>

#include "platform/base/text.h"
#include "unicode/text/encodings.h"

namespace reelpost::unicode {

namespace {

template <typename Char>
constexpr Char kCrLf[] = {'\r', '\n', 0};

}  // namespace

template <typename Char>
void BasicStrings<Char>::Put(int index, View text) {
    void* object = GetObject(index);
    Delete(index);
    InsertObject(index, text, object);
}

template <typename Char>
int BasicStrings<Char>::Add(View text) {
    const int index = GetCount();
    Insert(index, text);
    return index;
}

template <typename Char>
int BasicStrings<Char>::AddObject(View text, void* object) {
    const int index = Add(text);
    PutObject(index, object);
    return index;
}

template <typename Char>
void BasicStrings<Char>::AddStrings(const BasicStrings& strings) {
    const auto update = Updating();
    for (int i = 0, count = strings.GetCount(); i < count; ++i) AddObject(strings.Get(i), strings.GetObject(i));
}

template <typename Char>
void BasicStrings<Char>::InsertObject(int index, View text, void* object) {
    Insert(index, text);
    PutObject(index, object);
}

template <typename Char>
void BasicStrings<Char>::Exchange(int a, int b) {
    const auto update = Updating();
    const String text = Get(a);
    void* object = GetObject(a);
    Put(a, Get(b));
    PutObject(a, GetObject(b));
    Put(b, text);
    PutObject(b, object);
}

template <typename Char>
void BasicStrings<Char>::Move(int from, int to) {
    if (from == to) return;
    const auto update = Updating();
    const String text = Get(from);
    void* object = GetObject(from);
    // Found out after the deletion, a bad target would cost the string.
    CheckIndex(to, GetCount());
    Delete(from);
    InsertObject(to, text, object);
}

template <typename Char>
int BasicStrings<Char>::IndexOf(View text) const {
    for (int i = 0, count = GetCount(); i < count; ++i) {
        if (CompareStrings(Get(i), text) == 0) return i;
    }
    return -1;
}

template <typename Char>
int BasicStrings<Char>::IndexOfObject(const void* object) const {
    for (int i = 0, count = GetCount(); i < count; ++i) {
        if (GetObject(i) == object) return i;
    }
    return -1;
}

template <typename Char>
int BasicStrings<Char>::CompareStrings(View a, View b) const {
    if constexpr (std::is_same_v<Char, char>) {
        return Collate(AnsiToWide(a), AnsiToWide(b));
    } else {
        return Collate(a, b);
    }
}

template <typename Char>
bool BasicStrings<Char>::Equals(const BasicStrings& other) const {
    const int count = GetCount();
    if (count != other.GetCount()) return false;
    for (int i = 0; i < count; ++i) {
        if (Get(i) != other.Get(i)) return false;
    }
    return true;
}

template <typename Char>
auto BasicStrings<Char>::GetTextStr() const -> String {
    String text;
    for (int i = 0, count = GetCount(); i < count; ++i) text.append(Get(i)).append(kCrLf<Char>);
    return text;
}

template <typename Char>
void BasicStrings<Char>::SetTextStr(View text) {
    const auto update = Updating();
    Clear();
    const View breaks = LineBreaks();
    text = text.substr(0, text.find(Char{0}));
    while (!text.empty()) {
        const View line = text.substr(0, text.find_first_of(breaks));
        Add(line);
        text.remove_prefix(line.size());
        for (const Char unit : breaks) {
            if (text.starts_with(unit)) text.remove_prefix(1);
        }
    }
}

template <typename Char>
std::unique_ptr<Char[]> BasicStrings<Char>::GetText() const {
    const String text = GetTextStr();
    auto buffer = std::make_unique<Char[]>(text.size() + 1);
    std::ranges::copy(text, buffer.get());
    return buffer;
}

template <typename Char>
void BasicStrings<Char>::BeginUpdate() {
    if (update_count_ == 0) SetUpdateState(true);
    ++update_count_;
}

template <typename Char>
void BasicStrings<Char>::EndUpdate() {
    if (--update_count_ == 0) SetUpdateState(false);
}

template <typename Char>
void BasicStrings<Char>::Error(std::string_view message, int number) {
    throw EStringListError(ReplaceAll(message, "%d", std::to_string(number)));
}

template <typename Char>
void BasicStrings<Char>::Error(const TResStringRec* message, int number) {
    Error(ToUtf8(LoadWideResString(message)), number);
}

template <typename Char>
auto BasicStrings<Char>::LineBreaks() const -> View {
    return kCrLf<Char>;
}

template <typename Char>
void BasicStrings<Char>::CheckIndex(int index, int limit) {
    if (index < 0 || index >= limit) Error(EListError::OutOfBounds(index).what());
}

template <typename Char>
bool BasicStrings<Char>::DiffersFrom(const TPersistent* ancestor) const {
    if (ancestor == nullptr) return GetCount() > 0;
    const auto* strings = dynamic_cast<const BasicStrings*>(ancestor);
    return strings == nullptr || !Equals(*strings);
}

template class BasicStrings<char>;
template class BasicStrings<char16_t>;

}  // namespace reelpost::unicode
