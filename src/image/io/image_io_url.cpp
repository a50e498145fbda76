// Loading by URL.

#include "image/core/support/url_scheme.h"
#include "image/io/detection.h"
#include "image/io/image_io.h"
#include "image/io/url_download.h"
#include "platform/base/memory_stream.h"
#include "platform/base/scope_exit.h"

namespace reelpost::image {

void TImageIO::LoadFromURL(const std::u16string& url) {
    if (HandToWorker([=, this] { LoadFromURL(url); })) return;
    if (!target_) return Fail();
    ClearAbortFlag();
    TMemoryStream stream;
    std::string type_hint;
    const TProgressEvent progress = [this](TComponent*, int percent) { DoProgress(percent); };
    const ProxySettings proxy{InternetProxy, InternetProxyUser, InternetProxyPassword};
    if (!DownloadUrl(url, stream, proxy, progress, this, aborting_, type_hint) || AbortFlag()) return Fail();
    stream.SetPosition(0);
    // Content that no reader knows would otherwise end without a word, as if it had loaded.
    if (DetectStreamFormat(stream) == ioUnknown) return Fail();
    synchronous_ = true;
    const ScopeExit restore([&] { synchronous_ = false; });
    LoadFromStream(stream);
}

}  // namespace reelpost::image
