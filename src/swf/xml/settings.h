#pragma once

#include "platform/base/file_stream.h"
#include "platform/base/flag_set.h"

namespace reelpost::swf {

enum class DataKind { kImage = 1, kSound, kVideo, kFont, kActions, kOther };

/// Which half of a placement's element is skipped, for a loader that reads it in two passes.
enum class ReadStageFlag { kSkipEventActions, kOnlyEventActions };

/// How a movie goes to and from XML: above all, which data lies in files beside the document.
struct TXMLReadWriteSettings {
    /// External action lists and fonts, and all ActionScript 3 blocks, are written as bytes, not as elements.
    bool ActionsAsByteCode = false;
    FlagSet<ReadStageFlag> ReadStage;
    /// Twips per unit of the document's coordinates.
    int XMLCoordScale = 1;
    /// That of the movie, whose strings are UTF-8 from version 6 on and in the system's code page before.
    uint8_t SWFVersion = 6;

    FlagSet<DataKind> ExternalKinds{DataKind::kImage, DataKind::kSound, DataKind::kVideo};
    uint64_t FileCounter = 0;
    std::string FilePrefix;
    std::string FileExtension = ".dat";

    /// The document's folder, where relative paths start.
    Path XMLFolder;
    /// The document, when it was read from a file: errors in the scripts it holds name it.
    Path XMLFile;
    /// Chooses between `DataFolder` and a folder for each kind.
    bool OneDataFolder = true;
    Path DataFolder;
    Path ImageFolder, SoundFolder, FontFolder, ActionsFolder, VideoFolder;

    /// Such as "sound0.dat"; each call counts on.
    std::string NewDataFileName(DataKind kind);
    /// Both are empty or end with "/". The second is what a "File" attribute starts with.
    std::string GetDataFolder(DataKind kind) const;
    std::string GetRelativeDataFolder(DataKind kind) const;
    /// Where a "File" attribute leads. It may use either separator.
    Path GetFullFileName(std::string_view name) const;
};

}  // namespace reelpost::swf
