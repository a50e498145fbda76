#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/flag_set.h"

namespace reelpost::tree {

class TBaseLazyTree;

/// Numbers from 1 to 16 are predefined; the others are handed out by name and hold within this process.
using TClipboardFormat = uint16_t;
constexpr TClipboardFormat kPlainTextFormat = 1;
constexpr TClipboardFormat kUnicodeTextFormat = 13;

/// The same name, in any case, always gets the same number. A new name gets 0, no format, once all the numbers
/// are taken.
TClipboardFormat RegisterClipboardFormat(std::string_view name);
/// Empty for an unknown number.
std::string ClipboardFormatName(TClipboardFormat format);

TClipboardFormat TreeDataFormat();
/// Says which tree the data comes from. Every data object offers it, so no list holds it.
TClipboardFormat TreeReferenceFormat();
TClipboardFormat HtmlClipboardFormat();
TClipboardFormat RtfNoObjectsClipboardFormat();
TClipboardFormat RtfClipboardFormat();
TClipboardFormat CsvClipboardFormat();

enum TStorageMedium { tmMemory = 0, tmStream = 2 };
using TStorageMedia = FlagSet<TStorageMedium>;
constexpr uint32_t kContentAspect = 1;

/// A format, and the form in which its data is offered or asked for.
struct TFormatEtc {
    TClipboardFormat Format = 0;
    uint32_t Aspect = kContentAspect;
    int32_t Index = -1;
    TStorageMedia Media{tmMemory};

    bool operator==(const TFormatEtc&) const = default;
};
using TFormatEtcArray = std::vector<TFormatEtc>;

/// A class of trees, as the test of whether a tree belongs to it: `IsTreeOf<TLazyStringTree>`.
using TreeClass = bool (*)(const TBaseLazyTree&);
template <typename Tree>
bool IsTreeOf([[maybe_unused]] const TBaseLazyTree& tree) {
    if constexpr (std::is_same_v<Tree, TBaseLazyTree>) {
        return true;
    } else {
        return dynamic_cast<const Tree*>(&tree) != nullptr;
    }
}

/// One tree's choice among the formats of its class: their descriptions, sorted, each once, in any case.
class TClipboardFormats {
public:
    explicit TClipboardFormats(const TBaseLazyTree& owner) : owner_(owner) {}

    /// Answers the description's place, or -1 when the owner's class has no such format.
    int Add(std::string_view description);
    /// The list is sorted, so the place asked for does not count.
    void Insert(int /*index*/, std::string_view description) { Add(description); }
    void Remove(std::string_view description);
    void Clear() { descriptions_.clear(); }

    int IndexOf(std::string_view description) const;
    const std::vector<std::string>& Descriptions() const { return descriptions_; }

private:
    const TBaseLazyTree& owner_;
    std::vector<std::string> descriptions_;
};

struct TClipboardFormatListEntry {
    std::string Description;
    /// Only trees of this class offer the format.
    tree::TreeClass TreeClass = nullptr;
    /// Smaller ones are offered first.
    uint32_t Priority = 0;
    TFormatEtc FormatEtc;
};

/// The formats that classes of trees can render, by priority.
class TClipboardFormatList {
public:
    void Add(TClipboardFormatListEntry entry);
    void Clear() { entries_.clear(); }

    /// What the tree's class offers; with `allowed`, only the formats named there.
    TFormatEtcArray FormatsForClass(const TBaseLazyTree& tree, const TClipboardFormats* allowed = nullptr) const;
    /// Ignores case. Of several, the last; null for none.
    const TClipboardFormatListEntry* FindByDescription(std::string_view description) const;

private:
    std::vector<TClipboardFormatListEntry> entries_;
};

/// The process's list, which belongs to the GUI thread.
TClipboardFormatList& RegisteredClipboardFormats();

/// `form` gives all but the format's number, which is answered. With 0 nothing is registered.
TClipboardFormat RegisterTreeFormatByName(std::string_view description, TreeClass tree_class, uint32_t priority,
                                          TFormatEtc form = {});
/// Adds nothing for a number that has no name.
void RegisterTreeFormatById(TClipboardFormat format, TreeClass tree_class, uint32_t priority);

/// Registers the standard formats, once. Every tree's constructor calls it.
void SetUpSharedTreeResources();

}  // namespace reelpost::tree
