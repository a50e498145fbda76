#include "app/project/settings.h"

#include "unicode/text/uni_registry.h"

namespace reelpost::app {

namespace {

template <typename Use>
void WithSettings(Use use) {
    try {
        unicode::TUniRegistry registry;
        if (registry.OpenKey(u"\\Software\\Tessavine\\Reelpost", /*can_create=*/true)) use(registry);
    } catch (const unicode::ERegistryException&) {
        // The program works as well with its defaults.
    }
}

/// A folder that cannot be made shows in the error of the first file written into it.
Path Created(Path folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

}  // namespace

bool ReadRegBool(std::u16string_view name, bool fallback) {
    WithSettings([&](auto& registry) {
        if (registry.ValueExists(name)) fallback = registry.ReadBool(name);
    });
    return fallback;
}

void WriteRegBool(std::u16string_view name, bool value) {
    WithSettings([&](auto& registry) { registry.WriteBool(name, value); });
}

std::u16string ReadRegString(std::u16string_view name, std::u16string_view fallback) {
    std::u16string value(fallback);
    WithSettings([&](auto& registry) {
        if (registry.ValueExists(name)) value = registry.ReadString(name);
    });
    return value;
}

void WriteRegString(std::u16string_view name, std::u16string_view value) {
    WithSettings([&](auto& registry) { registry.WriteString(name, value); });
}

Path GetDocumentsFolder() { return Created(DocumentsFolder()); }

Path GetAppDataFolder() { return Created(GetDocumentsFolder() / "Tessavine" / "Reelpost"); }

void CreateWorkingFolders() {
    for (const char* name : {"output", "preview", "temp"}) Created(GetAppDataFolder() / name);
}

}  // namespace reelpost::app
