#include "image/io/plugins.h"

#include <dlfcn.h>

#include "image/io/file_formats.h"

namespace reelpost::image {
namespace {

struct PluginList {
    // A registry that is built before the list is destroyed after it.
    PluginList() { FileFormatRegistry(); }
    ~PluginList() { Unload(); }

    void Unload() {
        for (const TRasterIOPlugin& plugin : plugins) {
            RemoveFileFormat(plugin.FileType);
            if (plugin.Library) dlclose(plugin.Library);
        }
        plugins.clear();
    }

    std::vector<TRasterIOPlugin> plugins;
};

PluginList& TheList() {
    static PluginList list;
    return list;
}

}  // namespace

std::vector<TRasterIOPlugin>& Plugins() { return TheList().plugins; }

void UnloadPlugins() { TheList().Unload(); }

}  // namespace reelpost::image
