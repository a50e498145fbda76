#include "swf/xml/settings.h"

#include "platform/base/text.h"

namespace reelpost::swf {

std::string TXMLReadWriteSettings::NewDataFileName(DataKind kind) {
    constexpr const char* kWords[] = {"image", "sound", "video", "font", "actions", "notident"};
    return FilePrefix + kWords[static_cast<int>(kind) - 1] + std::to_string(FileCounter++) + FileExtension;
}

std::string TXMLReadWriteSettings::GetDataFolder(DataKind kind) const {
    const Path folders[] = {ImageFolder, SoundFolder, VideoFolder, FontFolder, ActionsFolder, {}};
    const Path origin = XMLFolder.empty() ? XMLFolder : std::filesystem::absolute(XMLFolder);
    return (OneDataFolder ? DataFolder : origin / folders[static_cast<int>(kind) - 1]) / "";
}

std::string TXMLReadWriteSettings::GetRelativeDataFolder(DataKind kind) const {
    const std::string folder = GetDataFolder(kind), origin = XMLFolder / "";
    const bool data_lies_below = !origin.empty() && (DataFolder / "").string().starts_with(origin);
    return data_lies_below && folder.starts_with(origin) ? folder.substr(origin.size()) : folder;
}

Path TXMLReadWriteSettings::GetFullFileName(std::string_view name) const {
    if (name.empty() || name.find(":\\") != std::string_view::npos) return name;
    return XMLFolder / ReplaceAll(name, "\\", "/");
}

}  // namespace reelpost::swf
