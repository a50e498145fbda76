#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "image/codecs/params/file_type.h"

namespace reelpost::image {

/// A library that has added a file format.
struct TRasterIOPlugin {
    /// From `dlopen`.
    void* Library = nullptr;
    TIOFileType FileType = ioUnknown;
    /// Null when several threads may call the library at once.
    std::unique_ptr<std::mutex> Lock;
};

/// Whatever is still listed when the program ends is unloaded then. Nothing locks the list.
std::vector<TRasterIOPlugin>& Plugins();

/// Removes each one's format from the registry and unloads its library. No load or save may be using them.
void UnloadPlugins();

}  // namespace reelpost::image
