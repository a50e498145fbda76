#include "image/io/scanner_params.h"

#include <dlfcn.h>

#include "image/core/debug_log.h"
#include "platform/base/exception.h"
#include "platform/base/scope_exit.h"

namespace reelpost::image {

void WriteScannerLog(std::string_view message) { AppendToLog(ScannerLogFileName, message); }

void DestroyProxyWindow(ScannerContext& context, bool force) {
    {
        const ScopeExit destroy([&] {
            if (force) context.Shared.ProxyWindow.reset();
        });
        WriteScannerLog("DestroyProxyWindow");
    }
    WriteScannerLog(force ? "  DestroyProxyWindow : destroyed"
                          : "  DestroyProxyWindow : not destroyed, for future uses");
}

bool TwainUnloadSourceManager(ScannerContext& context, bool force) {
    ScannerSharedState& shared = context.Shared;
    const bool unloads = force && shared.Library != nullptr;
    const bool was_loaded = context.State == tsLoaded;
    if (unloads) {
        dlclose(shared.Library);
        shared.Library = shared.EntryPoint = nullptr;
    }
    context.Library = context.EntryPoint = nullptr;
    context.State = tsNotLoaded;

    WriteScannerLog("TwainUnloadSourceManager");
    if (unloads)
        WriteScannerLog("  TwainUnloadSourceManager : Unload OK");
    else if (was_loaded)
        WriteScannerLog("  TwainUnloadSourceManager not Unloaded, for future uses");
    return context.State == tsNotLoaded;
}

void ReleaseScannerSharedState(ScannerSharedState& shared) {
    ScannerContext context{shared};
    const ScopeExit unload([&] {
        if (shared.Library) TwainUnloadSourceManager(context, true);
    });
    if (shared.ProxyWindow) DestroyProxyWindow(context, true);
}

TRasterTWainParams::~TRasterTWainParams() {
    try {
        ReleaseScannerSharedState(SharedState);
    } catch (const EInOutError&) {
        // Only the log failed; the release is complete.
    }
}

void TRasterTWainParams::RestoreDefaults() {
    static_cast<ScannerSettings&>(*this) = {};
    FeederEnabled = AutoFeed = DuplexEnabled = pages_ == kManyPages;
}

}  // namespace reelpost::image
