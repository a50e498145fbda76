#pragma once

#include <filesystem>
#include <memory>

#include "image/core/support/raster_list.h"
#include "platform/base/component.h"

namespace reelpost::image {

/// An existing file for `WriteScannerLog` to append to; empty for no log.
inline std::filesystem::path ScannerLogFileName;
/// Throws `EInOutError` when the log cannot be written.
void WriteScannerLog(std::string_view message);

/// What stays open between two acquisitions.
struct ScannerSharedState {
    /// The TWAIN source manager, from `dlopen`.
    void* Library = nullptr;
    void* EntryPoint = nullptr;
    /// The window that receives the source manager's messages.
    std::unique_ptr<TComponent> ProxyWindow;
};

/// How the program introduces itself to the source manager.
struct TwainIdentity {
    uint32_t Id = 0;
    uint16_t MajorVersion = 1, MinorVersion = 0;
    uint16_t Language = 13;  ///< US English.
    uint16_t Country = 1;
    std::array<char, 34> VersionInfo{' '};
    uint16_t ProtocolMajor = 1, ProtocolMinor = 9;
    uint32_t SupportedGroups = 3;  ///< Control and image.
    std::array<char, 34> Manufacturer{' '}, ProductFamily{' '}, ProductName{' '};
};

enum TwainState { tsNotLoaded = 1, tsLoaded = 2 };

/// One dealing with the source manager.
struct ScannerContext {
    ScannerSharedState& Shared;
    TwainState State = tsNotLoaded;
    TwainIdentity Identity;
    void* Library = nullptr;
    void* EntryPoint = nullptr;
};

// Without `force`, these keep the shared state for later use. With it they release, also when the log then throws.

void DestroyProxyWindow(ScannerContext& context, bool force);
/// Answers whether the context is without a source manager afterwards.
bool TwainUnloadSourceManager(ScannerContext& context, bool force);
void ReleaseScannerSharedState(ScannerSharedState& shared);

struct ScannerSettings {
    std::vector<TwainIdentity> Sources;
    int SelectedSource = 0;
    /// Whether the sources, and the settings, were read from the source manager.
    bool SourceListValid = false;
    bool SettingsValid = false;

    TRasterDoubleList XResolution, YResolution, XScaling, YScaling, Contrast, Brightness, Threshold, Rotation;
    TRasterIntegerList PixelType, BitDepth, Orientation, PaperSize;

    // On by default where the owner can hold several pages.
    bool FeederEnabled = false;
    bool AutoFeed = false;
    bool DuplexEnabled = false;

    std::string AppVersionInfo, AppManufacturer, AppProductFamily, AppProductName;
    int LastError = 0;
    std::string LastErrorText;
};

/// The scanner settings of an I/O component.
class TRasterTWainParams : public ScannerSettings {
public:
    enum Pages { kSinglePage, kManyPages };

    explicit TRasterTWainParams(Pages pages) : pages_(pages) { RestoreDefaults(); }
    ~TRasterTWainParams();

    void RestoreDefaults();

    ScannerSharedState SharedState;

private:
    Pages pages_;
};

}  // namespace reelpost::image
