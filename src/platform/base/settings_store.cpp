#include "platform/base/settings_store.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/atomic_file.h"
#include "platform/base/folders.h"
#include "platform/base/number_text.h"
#include "platform/base/text.h"
#include "platform/base/warning.h"
#include "platform/base/xml_document.h"

namespace reelpost::inline platform {

namespace {

enum class Missing { kGiveUp, kCreate };

constexpr std::string_view kRoot = "settings";

struct Loaded {
    XmlNode root{std::string(kRoot)};
    bool damaged = false;
};

enum class Purpose { kRead, kChange };

/// A file that cannot be read now may be readable later, but one that reads as something else never will be.
/// Changed, a file that is there but cannot be read would lose all it holds, so that throws.
Loaded Load(const Path& file, Purpose purpose) {
    try {
        XmlNode root = LoadXmlFile(file);
        if (root.Name() == kRoot) return {std::move(root)};
        return {.damaged = true};
    } catch (const EXmlError&) {
        return {.damaged = true};
    } catch (const Exception&) {
        std::error_code absent;
        if (purpose == Purpose::kChange && std::filesystem::is_regular_file(file, absent)) throw;
        return {};
    }
}

XmlNode LoadOrEmpty(const Path& file) { return Load(file, Purpose::kRead).root; }

/// Gives the file the name `kept` unless that is taken, as errno then says. Where the file system cannot rename so,
/// a second name and the removal of the first do the same.
bool MoveWithoutReplacing(const Path& file, const Path& kept) {
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL || ::link(file.c_str(), kept.c_str()) != 0) return false;
    ::unlink(file.c_str());
    return true;
}

/// Renames the file to the first free name of "settings.damaged.xml", "settings.damaged-2.xml" and so on, never
/// replacing one. Throws `EFCreateError` when it cannot, so that nothing is written over the damaged file.
void KeepAside(const Path& file) {
    const std::string stem = file.stem().string() + ".damaged", extension = file.extension().string();
    for (int number = 1;; ++number) {
        const Path kept = file.parent_path() / (stem + (number > 1 ? "-" + std::to_string(number) : "") + extension);
        if (MoveWithoutReplacing(file, kept)) {
            return Warn("The settings file \"" + file.string() +
                        "\" was damaged, so every setting starts anew. It was kept as \"" + kept.string() + "\".");
        }
        if (errno != EEXIST) {
            const std::string reason = FileErrorMessage("Cannot keep the damaged settings file", file, errno);
            Warn(reason);
            throw EFCreateError(reason);
        }
    }
}

/// Answers the settings to change; a damaged file goes aside first, so that the write loses none of it.
XmlNode LoadForChange(const Path& file) {
    Loaded loaded = Load(file, Purpose::kChange);
    if (loaded.damaged) KeepAside(file);
    return std::move(loaded.root);
}

void Save(const XmlNode& root, const Path& file) {
    std::error_code reported_by_the_write;
    std::filesystem::create_directories(file.parent_path(), reported_by_the_write);
    SaveXmlFile(root, file);
}

XmlNode* FindEntry(XmlNode& parent, std::string_view kind, std::u16string_view name, Missing missing) {
    for (XmlNode& child : parent.Children()) {
        if (child.Name() == kind && SameText(ToUtf16(child.GetString("name", "")), name)) return &child;
    }
    if (missing == Missing::kGiveUp) return nullptr;
    XmlNode& child = parent.AddChild(kind);
    child.SetString("name", ToUtf8(name));
    return &child;
}

XmlNode* FindKey(XmlNode& root, std::u16string_view key, Missing missing) {
    XmlNode* node = &root;
    for (std::u16string_view name : Split(key, u'\\')) {
        if (node != nullptr && !name.empty()) node = FindEntry(*node, "key", name, missing);
    }
    return node;
}

std::optional<SettingValue> Decode(const XmlNode& entry) {
    try {
        const std::string& type = entry.GetString("type");
        if (type == "string") return ToUtf16(entry.Text());
        if (type == "integer") return StrToInt(entry.Text());
        if (type == "binary") return HexToBytes(entry.Text());
    } catch (const Exception&) {
        // A damaged value counts as absent, so the caller's default applies.
    }
    return std::nullopt;
}

void Encode(const SettingValue& value, XmlNode& entry) {
    if (const auto* text = std::get_if<std::u16string>(&value)) {
        entry.SetString("type", "string");
        entry.SetText(ToUtf8(*text));
    } else if (const auto* number = std::get_if<int32_t>(&value)) {
        entry.SetString("type", "integer");
        entry.SetText(std::to_string(*number));
    } else {
        entry.SetString("type", "binary");
        entry.SetText(BytesToHex(std::get<Bytes>(value)));
    }
}

}  // namespace

SettingsStore::SettingsStore() : file_(ConfigFolder() / "Tessavine" / "settings.xml") {}

bool SettingsStore::KeyExists(std::u16string_view key) const {
    XmlNode root = LoadOrEmpty(file_);
    return FindKey(root, key, Missing::kGiveUp) != nullptr;
}

void SettingsStore::CreateKey(std::u16string_view key) {
    if (KeyExists(key)) return;
    XmlNode root = LoadForChange(file_);
    FindKey(root, key, Missing::kCreate);
    Save(root, file_);
}

std::optional<SettingValue> SettingsStore::Read(std::u16string_view key, std::u16string_view name) const {
    XmlNode root = LoadOrEmpty(file_);
    XmlNode* node = FindKey(root, key, Missing::kGiveUp);
    const XmlNode* entry = node != nullptr ? FindEntry(*node, "value", name, Missing::kGiveUp) : nullptr;
    return entry != nullptr ? Decode(*entry) : std::nullopt;
}

void SettingsStore::Write(std::u16string_view key, std::u16string_view name, const SettingValue& value) {
    XmlNode root = LoadForChange(file_);
    Encode(value, *FindEntry(*FindKey(root, key, Missing::kCreate), "value", name, Missing::kCreate));
    Save(root, file_);
}

}  // namespace reelpost::inline platform
