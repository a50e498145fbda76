#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "image/core/progress.h"
#include "platform/base/stream.h"

namespace reelpost::image {

/// Where a URL leads: the parts that `DownloadUrl` connects with.
struct UrlTarget {
    enum Service { kHttp, kHttps, kFtp };
    Service service = kHttp;
    std::string host;
    int port = 80;
    /// From the "/" after the host on.
    std::string path;
    std::string user, password;
};

/// Splits an http, https or ftp URL; nothing for any other, for one without a path, and for credentials without
/// their ":". A port that is not a number gives the scheme's own.
std::optional<UrlTarget> ParseUrl(std::u16string_view url);

struct ProxySettings {
    /// Empty for a direct connection, whatever the environment says.
    std::u16string address, user, password;
};

/// What a download may take before it is given up.
struct DownloadLimits {
    /// From the start of the first request to the last byte, redirects included.
    std::chrono::seconds time{300};
    /// A server that sends nothing for this long is given up.
    std::chrono::seconds stall{60};
    /// More than any image needs; a server that sends without end is cut off here.
    int64_t bytes = int64_t{1} << 30;
};

/// Appends the body at `url` to `stream`. True only when all of it arrived: a failed connection, a refused
/// certificate, an error status, a refused redirect, a body shorter than announced or beyond `limits`, and a stop
/// through `aborting` are all false, and `failure` then says which it was. Credentials of the URL go only to its
/// server, those of the proxy only to the proxy. `type_hint` gets what the server says the content is.
bool DownloadUrl(std::u16string_view url, TStream& stream, const ProxySettings& proxy, const TProgressEvent& progress,
                 TComponent* sender, const std::shared_ptr<std::atomic<bool>>& aborting, std::string& type_hint,
                 std::string* failure = nullptr, const DownloadLimits& limits = {});

}  // namespace reelpost::image
