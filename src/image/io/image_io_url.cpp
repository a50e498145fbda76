// Loading by URL.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "image/core/streams/buffered_read_stream.h"
#include "image/core/support/url_scheme.h"
#include "image/io/detection.h"
#include "image/io/image_io.h"
#include "image/io/url_download.h"
#include "platform/base/file_stream.h"
#include "platform/base/folders.h"
#include "platform/base/scope_exit.h"

namespace reelpost::image {
namespace {

/// Holds a download while it is read, so that a large body takes disk rather than memory. The file has no name, so
/// it goes with the process however that ends.
class TDownloadFile : public TFileStream {
public:
    TDownloadFile() : TFileStream(OpenUnnamed()) {}

private:
    static int OpenUnnamed() {
        const std::string folder = TemporaryFilesFolder();
        int handle = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (handle < 0) {
            // Not every file system has unnamed files.
            std::string name = folder + "/.reelpost-download-XXXXXX";
            handle = ::mkostemp(name.data(), O_CLOEXEC);
            if (handle >= 0) ::unlink(name.c_str());
        }
        if (handle < 0) throw EFCreateError(FileErrorMessage("Cannot create a temporary file in", folder, errno));
        return handle;
    }
};

}  // namespace

void TImageIO::LoadFromURL(const std::u16string& url) {
    if (HandToWorker([=, this] { LoadFromURL(url); })) return;
    url_failure_.clear();
    if (!target_) return Fail();
    ClearAbortFlag();
    std::optional<TDownloadFile> file;
    try {
        file.emplace();
    } catch (const EFCreateError& error) {
        url_failure_ = error.what();
        return Fail();
    }
    std::string type_hint;
    const TProgressEvent progress = [this](TComponent*, int percent) { DoProgress(percent); };
    const ProxySettings proxy{InternetProxy, InternetProxyUser, InternetProxyPassword};
    if (!DownloadUrl(url, *file, proxy, progress, this, aborting_, type_hint, &url_failure_) || AbortFlag())
        return Fail();
    file->SetPosition(0);
    TRasterBufferedReadStream stream(*file, /*relative=*/false);
    // Content that no reader knows would otherwise end without a word, as if it had loaded.
    if (DetectStreamFormat(stream) == ioUnknown) {
        url_failure_ = "What the server sent is not a picture of any known format";
        return Fail();
    }
    synchronous_ = true;
    const ScopeExit restore([&] { synchronous_ = false; });
    LoadFromStream(stream);
}

}  // namespace reelpost::image
