// Downloads over libcurl, which stands in for the system's internet library.

#include "image/io/url_download.h"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>

#include "image/core/support/url_scheme.h"
#include "platform/base/number_text.h"
#include "platform/base/rounding.h"
#include "platform/base/text.h"

namespace reelpost::image {
namespace {

constexpr char kAgent[] = "Mozilla/4.*";
/// libcurl's clock and ours may stop a little apart.
constexpr std::chrono::milliseconds kClockSlack{100};

using Clock = std::chrono::steady_clock;

struct SchemeRow {
    TURLScheme scheme;
    UrlTarget::Service service;
    size_t prefix;
    int default_port;
    const char* name;
};

constexpr std::array kSchemes{
    SchemeRow{usHTTP, UrlTarget::kHttp, 7, 80, "http"},
    SchemeRow{usHTTPS, UrlTarget::kHttps, 8, 443, "https"},
    SchemeRow{usFTP, UrlTarget::kFtp, 6, 21, "ftp"},
};

const SchemeRow& RowOf(UrlTarget::Service service) { return kSchemes[service]; }

struct Transfer {
    TStream& stream;
    const TProgressEvent& progress;
    TComponent* sender;
    const std::shared_ptr<std::atomic<bool>>& aborting;
    CURL* curl;
    const DownloadLimits& limits;
    int64_t received = 0;
    const Clock::time_point start = Clock::now();
    /// When the server last sent anything, headers and the replies of an FTP server included.
    Clock::time_point last_heard = start;
    bool stalled = false;
    /// Once a request of the chain of redirects went out secured, none may go out in the clear.
    bool secured = false;
    bool over_limit = false;
    /// What arrived could not be written where it is held.
    bool unwritten = false;
    /// A request of the chain was refused for going out in the clear.
    bool refused = false;
};

bool Stopped(const Transfer& transfer) { return transfer.aborting && *transfer.aborting; }

size_t OnBody(char* data, size_t size, size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const size_t length = size * count;
    if (Stopped(transfer)) return CURL_WRITEFUNC_ERROR;
    transfer.last_heard = Clock::now();
    if (transfer.received + int64_t(length) > transfer.limits.bytes) {
        transfer.over_limit = true;
        return CURL_WRITEFUNC_ERROR;
    }
    // An exception must not go through libcurl.
    try {
        transfer.stream.WriteBuffer(data, length);
    } catch (const std::exception&) {
        transfer.unwritten = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer.received += int64_t(length);
    curl_off_t expected = -1;
    curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    if (expected > 0 && transfer.progress)
        transfer.progress(transfer.sender, Round(double(transfer.received) * 100 / double(expected)));
    return length;
}

size_t OnHeader(char*, size_t size, size_t count, void* context) {
    static_cast<Transfer*>(context)->last_heard = Clock::now();
    return size * count;
}

/// Runs about once a second, also while the transfer waits for its first byte.
int OnTick(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(context);
    // A slow server is not a silent one: only a silence as long as the limit ends the download here.
    transfer.stalled = Clock::now() - transfer.last_heard >= transfer.limits.stall;
    return Stopped(transfer) || transfer.stalled ? 1 : 0;
}

/// Runs before each request of a chain of redirects, once its connection stands.
int OnRequest(void* context, char*, char*, int, int) {
    auto& transfer = *static_cast<Transfer*>(context);
    const char* scheme = nullptr;
    curl_easy_getinfo(transfer.curl, CURLINFO_SCHEME, &scheme);
    const bool secure = scheme && curl_strequal(scheme, "https");
    if (transfer.secured && !secure) {
        transfer.refused = true;
        return CURL_PREREQFUNC_ABORT;
    }
    transfer.secured = transfer.secured || secure;
    return CURL_PREREQFUNC_OK;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

/// Puts the URL together from its parts, so that nothing in one part can change what another says.
std::optional<std::string> Assemble(const UrlTarget& target) {
    UrlHandle url(curl_url(), curl_url_cleanup);
    const std::string path = target.path.substr(0, target.path.find('#'));
    const size_t query = path.find('?');
    const std::string port = std::to_string(target.port);
    bool ok = curl_url_set(url.get(), CURLUPART_SCHEME, RowOf(target.service).name, 0) == CURLUE_OK &&
              curl_url_set(url.get(), CURLUPART_HOST, target.host.c_str(), 0) == CURLUE_OK &&
              curl_url_set(url.get(), CURLUPART_PORT, port.c_str(), 0) == CURLUE_OK &&
              curl_url_set(url.get(), CURLUPART_PATH, std::string(path.substr(0, query)).c_str(), 0) == CURLUE_OK;
    if (ok && query != path.npos)
        ok = curl_url_set(url.get(), CURLUPART_QUERY, std::string(path.substr(query + 1)).c_str(), 0) == CURLUE_OK;
    char* text = nullptr;
    if (!ok || curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return std::nullopt;
    std::string result(text);
    curl_free(text);
    return result;
}

void SetConnection(CURL* curl, const UrlTarget& target, const ProxySettings& proxy, const DownloadLimits& limits) {
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kAgent);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, target.service == UrlTarget::kFtp ? "ftp" : "http,https");
    if (!target.user.empty() || !target.password.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, target.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, target.password.c_str());
    }
    // An empty text turns off the proxies that the environment names.
    curl_easy_setopt(curl, CURLOPT_PROXY, ToUtf8(proxy.address).c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    if (!proxy.address.empty() && (!proxy.user.empty() || !proxy.password.empty())) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, ToUtf8(proxy.user).c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, ToUtf8(proxy.password).c_str());
    }
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // The usual way to trust another set of authorities on this platform.
    if (const char* authorities = std::getenv("SSL_CERT_FILE"); authorities && *authorities)
        curl_easy_setopt(curl, CURLOPT_CAINFO, authorities);
    if (target.service != UrlTarget::kFtp) {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
        // A secure request never goes on in the clear; nor does one that a redirect made secure (see OnRequest).
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR,
                         target.service == UrlTarget::kHttps ? "https" : "http,https");
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    }
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Connecting is part of the whole, and an FTP server's silence between replies is a silence too.
    const long whole = long(std::chrono::milliseconds(limits.time).count());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, whole);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, whole);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(limits.stall.count()));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t{limits.bytes});
}

std::string TypeHint(CURL* curl, const UrlTarget& target) {
    if (target.service == UrlTarget::kFtp) {
        const std::string_view path = target.path;
        const size_t dot = path.rfind('.');
        if (dot == path.npos || path.find('/', dot) != path.npos) return {};
        return std::string(path.substr(dot + 1, 10));
    }
    const char* type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    if (!type) return {};
    const std::string_view text = type;
    const size_t slash = text.find('/');
    return slash == text.npos ? std::string() : std::string(text.substr(slash + 1));
}

/// The address of the last request, without a user and password that a redirect may have given it.
std::string ShownAddress(CURL* curl) {
    const char* address = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &address);
    UrlHandle url(curl_url(), curl_url_cleanup);
    char* text = nullptr;
    if (!address || curl_url_set(url.get(), CURLUPART_URL, address, 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_USER, nullptr, 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PASSWORD, nullptr, 0) != CURLUE_OK ||
        curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK)
        return "?";
    std::string shown(text);
    curl_free(text);
    return shown;
}

std::string MebibytesText(int64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

std::string TimeLimitText(const DownloadLimits& limits) {
    return "The download took longer than its limit of " + std::to_string(limits.time.count()) + " seconds";
}

std::string StallText(const DownloadLimits& limits) {
    return "The server sent nothing for " + std::to_string(limits.stall.count()) + " seconds";
}

/// Why a download that libcurl gave up failed, in the user's terms: of the limits, the one that ended it.
std::string FailureOf(CURLcode result, const Transfer& transfer, const DownloadLimits& limits, const char* details) {
    if (Stopped(transfer)) return "The download was stopped";
    if (transfer.stalled) return StallText(limits);
    if (transfer.unwritten) return "The download could not be stored: the disk may be full";
    if (transfer.over_limit || result == CURLE_FILESIZE_EXCEEDED)
        return "The download is larger than the limit of " + MebibytesText(limits.bytes);
    // The address itself always has a scheme that is taken, so only a redirect leads to another.
    if (transfer.refused || result == CURLE_UNSUPPORTED_PROTOCOL) {
        return "A redirect to \"" + ShownAddress(transfer.curl) + "\" was refused: " +
               (transfer.secured ? "a secure download never goes on in the clear"
                                 : "only http and https addresses are followed");
    }
    long status = 0;
    curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
    switch (result) {
        case CURLE_HTTP_RETURNED_ERROR: return "The server answered with the status " + std::to_string(status);
        case CURLE_OPERATION_TIMEDOUT: {
            const Clock::time_point now = Clock::now();
            if (now - transfer.start >= limits.time - kClockSlack) return TimeLimitText(limits);
            if (now - transfer.last_heard >= limits.stall - kClockSlack) return StallText(limits);
            break;
        }
        case CURLE_PARTIAL_FILE: return "The server sent less than it announced";
        // An FTP server answers alike for a file that is missing, one that it keeps from the user, and a folder.
        case CURLE_REMOTE_FILE_NOT_FOUND: return "The server has no such file, or does not let it be read";
        default: break;
    }
    return std::string("The download failed: ") + (*details ? details : curl_easy_strerror(result));
}

}  // namespace

std::optional<UrlTarget> ParseUrl(std::u16string_view url) {
    const TURLScheme scheme = GetURLScheme(url);
    const auto row = std::ranges::find(kSchemes, scheme, &SchemeRow::scheme);
    if (row == kSchemes.end()) return std::nullopt;
    const std::string rest = ToUtf8(url.substr(row->prefix));
    const size_t slash = rest.find('/');
    if (slash == rest.npos) return std::nullopt;
    UrlTarget target{.service = row->service, .port = row->default_port, .path = rest.substr(slash)};
    std::string host = rest.substr(0, slash);
    if (const size_t at = host.find('@'); at != host.npos) {
        const size_t colon = host.find(':');
        if (colon == host.npos || colon > at) return std::nullopt;
        target.user = host.substr(0, colon);
        target.password = host.substr(colon + 1, at - colon - 1);
        host.erase(0, at + 1);
    }
    if (const size_t colon = host.find(':'); colon != host.npos) {
        if (const std::optional<int> port = TryStrToInt(host.substr(colon + 1))) {
            if (*port < 1 || *port > 65535) return std::nullopt;
            target.port = *port;
        }
        host.erase(colon);
    }
    if (host.empty()) return std::nullopt;
    target.host = std::move(host);
    return target;
}

bool DownloadUrl(std::u16string_view url, TStream& stream, const ProxySettings& proxy, const TProgressEvent& progress,
                 TComponent* sender, const std::shared_ptr<std::atomic<bool>>& aborting, std::string& type_hint,
                 std::string* failure, const DownloadLimits& limits) {
    type_hint.clear();
    const auto fail = [failure](std::string text) {
        if (failure) *failure = std::move(text);
        return false;
    };
    const std::optional<UrlTarget> target = ParseUrl(url);
    const std::optional<std::string> address = target ? Assemble(*target) : std::nullopt;
    if (!address) return fail("The address is not an http, https or ftp URL with a path");
    // Such an address would list the folder.
    if (target->service == UrlTarget::kFtp && target->path.ends_with('/'))
        return fail("The address names a folder on the server, not a file");

    InitCurlOnce();
    CurlHandle curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return fail("The download could not start");
    Transfer transfer{stream, progress, sender, aborting, curl.get(), limits};
    curl_easy_setopt(curl.get(), CURLOPT_URL, address->c_str());
    SetConnection(curl.get(), *target, proxy, limits);
    char details[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, details);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, OnTick);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl.get(), CURLOPT_PREREQFUNCTION, OnRequest);
    curl_easy_setopt(curl.get(), CURLOPT_PREREQDATA, &transfer);

    const CURLcode result = curl_easy_perform(curl.get());
    type_hint = TypeHint(curl.get(), *target);
    if (result != CURLE_OK || Stopped(transfer)) return fail(FailureOf(result, transfer, limits, details));
    if (failure) failure->clear();
    return true;
}

}  // namespace reelpost::image
