#include "tree/clipboard_formats.h"

#include "platform/base/text.h"
#include "tree/lazy_string_tree.h"

namespace reelpost::tree {

namespace {

/// For the predefined formats, from number 1.
constexpr std::string_view kStandardDescriptions[] = {"Plain text",
                                                      "Windows bitmap",
                                                      "Windows metafile",
                                                      "Symbolic link",
                                                      "Data interchange format",
                                                      "Tiff image",
                                                      "OEM text",
                                                      "DIB image",
                                                      "Palette data",
                                                      "Pen data",
                                                      "Riff audio data",
                                                      "Wav audio data",
                                                      "Unicode text",
                                                      "Enhanced metafile image",
                                                      "File name(s)",
                                                      "Locale descriptor"};

constexpr TClipboardFormat kFirstNamedFormat = 0xC000;
/// Numbers beyond the last would wrap round onto the predefined ones.
constexpr size_t kMostNamedFormats = 0x10000 - kFirstNamedFormat;

std::vector<std::string>& FormatNames() {
    static std::vector<std::string> names;
    return names;
}

int IndexOfText(const std::vector<std::string>& texts, std::string_view text) {
    const auto found = std::ranges::find_if(texts, [&](const std::string& other) { return SameText(other, text); });
    return found == texts.end() ? -1 : found - texts.begin();
}

}  // namespace

TClipboardFormat RegisterClipboardFormat(std::string_view name) {
    int index = IndexOfText(FormatNames(), name);
    if (index < 0) {
        if (FormatNames().size() == kMostNamedFormats) return 0;
        index = std::ssize(FormatNames());
        FormatNames().emplace_back(name);
    }
    return kFirstNamedFormat + index;
}

std::string ClipboardFormatName(TClipboardFormat format) {
    if (format >= 1 && format <= std::size(kStandardDescriptions))
        return std::string(kStandardDescriptions[format - 1]);
    const size_t index = format - kFirstNamedFormat;
    return index < FormatNames().size() ? FormatNames()[index] : std::string();
}

TClipboardFormat TreeDataFormat() { return RegisterClipboardFormat("Lazy Tree Data"); }
TClipboardFormat TreeReferenceFormat() { return RegisterClipboardFormat("Lazy Tree Reference"); }
TClipboardFormat HtmlClipboardFormat() { return RegisterClipboardFormat("HTML Format"); }
TClipboardFormat RtfNoObjectsClipboardFormat() { return RegisterClipboardFormat("Rich Text Format Without Objects"); }
TClipboardFormat RtfClipboardFormat() { return RegisterClipboardFormat("Rich Text Format"); }
TClipboardFormat CsvClipboardFormat() { return RegisterClipboardFormat("CSV"); }

int TClipboardFormats::Add(std::string_view description) {
    const TClipboardFormatListEntry* entry = RegisteredClipboardFormats().FindByDescription(description);
    if (entry == nullptr || !entry->TreeClass(owner_)) return -1;
    if (IndexOf(description) < 0) {
        descriptions_.emplace_back(description);
        std::ranges::sort(descriptions_, {}, [](const std::string& text) { return UpperCase(text); });
    }
    return IndexOf(description);
}

void TClipboardFormats::Remove(std::string_view description) {
    if (const int index = IndexOf(description); index >= 0) descriptions_.erase(descriptions_.begin() + index);
}

int TClipboardFormats::IndexOf(std::string_view description) const { return IndexOfText(descriptions_, description); }

void TClipboardFormatList::Add(TClipboardFormatListEntry entry) {
    const auto place = std::ranges::upper_bound(entries_, entry.Priority, {}, &TClipboardFormatListEntry::Priority);
    entries_.insert(place, std::move(entry));
}

TFormatEtcArray TClipboardFormatList::FormatsForClass(const TBaseLazyTree& tree,
                                                      const TClipboardFormats* allowed) const {
    TFormatEtcArray formats;
    for (const TClipboardFormatListEntry& entry : entries_) {
        if (!entry.TreeClass(tree)) continue;
        if (allowed == nullptr || allowed->IndexOf(entry.Description) >= 0) formats.push_back(entry.FormatEtc);
    }
    return formats;
}

const TClipboardFormatListEntry* TClipboardFormatList::FindByDescription(std::string_view description) const {
    const auto found = std::find_if(entries_.rbegin(), entries_.rend(),
                                    [&](const auto& entry) { return SameText(entry.Description, description); });
    return found == entries_.rend() ? nullptr : &*found;
}

TClipboardFormatList& RegisteredClipboardFormats() {
    static TClipboardFormatList list;
    return list;
}

TClipboardFormat RegisterTreeFormatByName(std::string_view description, TreeClass tree_class, uint32_t priority,
                                          TFormatEtc form) {
    form.Format = RegisterClipboardFormat(description);
    if (form.Format != 0) RegisteredClipboardFormats().Add({std::string(description), tree_class, priority, form});
    return form.Format;
}

void RegisterTreeFormatById(TClipboardFormat format, TreeClass tree_class, uint32_t priority) {
    const std::string description = ClipboardFormatName(format);
    if (!description.empty()) RegisteredClipboardFormats().Add({description, tree_class, priority, {.Format = format}});
}

void SetUpSharedTreeResources() {
    static bool ready = false;
    if (std::exchange(ready, true)) return;
    RegisterTreeFormatById(TreeDataFormat(), IsTreeOf<TBaseLazyTree>, 50);
    const std::pair<TClipboardFormat, uint32_t> text_formats[] = {
        {HtmlClipboardFormat(), 80}, {RtfNoObjectsClipboardFormat(), 84},
        {RtfClipboardFormat(), 85},  {CsvClipboardFormat(), 90},
        {kUnicodeTextFormat, 95},    {kPlainTextFormat, 100}};
    for (const auto& [format, priority] : text_formats) {
        RegisterTreeFormatById(format, IsTreeOf<TCustomLazyStringTree>, priority);
    }
}

}  // namespace reelpost::tree
