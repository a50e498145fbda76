#include <condition_variable>

#include "fixtures.h"
#include "image/io/url_download.h"
#include "loopback_server.h"
#include "support/command.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

using Service = UrlTarget::Service;

TEST(UrlDownload, SplitsTheUrlAndGivesEachSchemeItsOwnPort) {
    struct Case {
        const char16_t* url;
        bool valid;
        Service service = UrlTarget::kHttp;
        const char* host = "";
        int port = 0;
        const char* user = "";
        const char* password = "";
        const char* path = "";
    };
    const Case cases[] = {
        {u"http://host", false},
        {u"gopher://host/a", false},
        {u"http://user@host/a", false},
        {u"http://host:0/a", false},
        {u"http://:8080/a", false},
        {u"http://host/a/b.png?x=1", true, UrlTarget::kHttp, "host", 80, "", "", "/a/b.png?x=1"},
        {u"HTTPS://host/", true, UrlTarget::kHttps, "host", 443, "", "", "/"},
        {u"https://host:port/x", true, UrlTarget::kHttps, "host", 443, "", "", "/x"},
        {u"ftp://host:x/y", true, UrlTarget::kFtp, "host", 21, "", "", "/y"},
        {u"http://user:secret@host:8080/a", true, UrlTarget::kHttp, "host", 8080, "user", "secret", "/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.url));
        const std::optional<UrlTarget> target = ParseUrl(c.url);
        ASSERT_EQ(target.has_value(), c.valid);
        if (!target) continue;
        EXPECT_EQ(target->service, c.service);
        EXPECT_EQ(target->host, c.host);
        EXPECT_EQ(target->port, c.port);
        EXPECT_EQ(target->user, c.user);
        EXPECT_EQ(target->password, c.password);
        EXPECT_EQ(target->path, c.path);
    }
}

/// Servers on loopback, the files they serve and what they were told.
class Url : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shared_ = new Shared;
        test::OutputOf({kPython, test::SourceFolder() / "tests/image/io/support/loopback_servers.py", "certs",
                        Folder() / "certs"});
        shared_->image = Encoded(ioPNG, clBlue);
        shared_->folder.Write("files/image.png", std::string(shared_->image.begin(), shared_->image.end()));
        shared_->folder.Write("files/page.html", "<html>not an image</html>");
    }
    static void TearDownTestSuite() { delete std::exchange(shared_, nullptr); }

    static Path Folder() { return shared_->folder.Root(); }
    static std::string Certs(const char* name) { return Folder() / "certs" / name; }
    static std::string Files() { return Folder() / "files"; }
    static std::string Log() { return Folder() / "headers.log"; }

    void SetUp() override {
        ::unsetenv("SSL_CERT_FILE");
        std::filesystem::remove(Log());
        io_.OnFinishWork = [this](TComponent*) { ++finishes_; };
    }

    /// Loads, and tells whether the image is that of the file; a failure must leave the old image.
    bool Loads(const std::string& url) {
        finishes_ = 0;
        io_.TargetBitmap()->Assign(Solid(3, 2, clLime));
        io_.LoadFromURL(ToUtf16(url));
        EXPECT_EQ(finishes_, 1);
        if (io_.AbortFlag()) {
            EXPECT_EQ(io_.TargetBitmap()->Size(), (TSize{3, 2}));
            return false;
        }
        TImageIO judge;
        judge.LoadFromBuffer(shared_->image);
        return Same(*io_.TargetBitmap(), *judge.TargetBitmap());
    }

    static bool Same(const TRasterBitmap& a, const TRasterBitmap& b) {
        if (a.Size() != b.Size() || a.PixelFormat() != b.PixelFormat()) return false;
        for (int y = 0; y < a.Height(); ++y)
            if (!std::equal(a.RowPointer(y), a.RowPointer(y) + a.Width() * 3, b.RowPointer(y))) return false;
        return true;
    }

    static std::string Headers() { return shared_->folder.Read("headers.log"); }

    TImageIO io_;
    int finishes_ = 0;

private:
    struct Shared {
        test::TempFolder folder;
        Bytes image;
    };
    static inline Shared* shared_ = nullptr;
};

TEST_F(Url, LoadsOverHttpAndFailsWithoutTouchingTheImage) {
    const LoopbackServer server({"http", Files(), Log()});
    std::vector<int> progress;
    io_.OnProgress = [&](TComponent*, int percent) { progress.push_back(percent); };
    EXPECT_TRUE(Loads(server.At("http", "/image.png")));
    EXPECT_THAT(progress, testing::Contains(100));
    // LoadFromFile takes URLs too, whatever they end in.
    io_.LoadFromFile(ToUtf16(server.At("http", "/image.png?x")));
    EXPECT_FALSE(io_.AbortFlag());
    EXPECT_EQ(io_.FormatParams().FileType, ioPNG);

    for (const char* path : {"/missing.png", "/short/image.png", "/drop", "/page.html"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Loads(server.At("http", path)));
    }
    EXPECT_FALSE(Loads(server.At("http", "/image.png", "127.0.0.1:1")));
}

TEST_F(Url, TrustsOnlyCertificatesThatNameTheirHost) {
    ::setenv("SSL_CERT_FILE", Certs("ca.pem").c_str(), 1);
    const LoopbackServer plain({"http", Files(), Log()});
    const LoopbackServer secure({"http", Files(), Log(), Certs("server.pem"), Certs("server.key")});
    EXPECT_TRUE(Loads(secure.At("https", "/image.png", "localhost")));
    // The certificate names "localhost", not the address.
    EXPECT_FALSE(Loads(secure.At("https", "/image.png")));
    // On to another secure address, but never down to a plain one.
    EXPECT_TRUE(Loads(secure.At("https", "/redirect/" + secure.At("https", "/image.png", "localhost"), "localhost")));
    EXPECT_FALSE(Loads(secure.At("https", "/redirect/" + plain.At("http", "/image.png"), "localhost")));
    EXPECT_TRUE(Loads(plain.At("http", "/redirect/" + secure.At("https", "/image.png", "localhost"))));
    // Nor down again, once a redirect went secure.
    const std::string down_again = secure.At("https", "/redirect/" + plain.At("http", "/image.png"), "localhost");
    EXPECT_FALSE(Loads(plain.At("http", "/redirect/" + down_again)));

    const LoopbackServer self_signed({"tls", Files(), Certs("self.pem"), Certs("self.key")});
    EXPECT_FALSE(Loads(self_signed.At("https", "/image.png", "localhost")));
    const LoopbackServer signed_by_ca({"tls", Files(), Certs("server.pem"), Certs("server.key")});
    EXPECT_TRUE(Loads(signed_by_ca.At("https", "/image.png", "localhost")));
    for (const char* refused : {"expired.pem", "client.pem"}) {
        SCOPED_TRACE(refused);
        const LoopbackServer server({"tls", Files(), Certs(refused), Certs("server.key")});
        EXPECT_FALSE(Loads(server.At("https", "/image.png", "localhost")));
    }
    ::unsetenv("SSL_CERT_FILE");
    EXPECT_FALSE(Loads(signed_by_ca.At("https", "/image.png", "localhost")));
}

TEST_F(Url, LoadsOverFtpWithAndWithoutAUser) {
    const LoopbackServer server({"ftp", Files()});
    EXPECT_TRUE(Loads(server.At("ftp", "/image.png")));
    EXPECT_TRUE(Loads(server.At("ftp", "/image.png", "user:secret@127.0.0.1")));
    EXPECT_FALSE(Loads(server.At("ftp", "/image.png", "user:wrong@127.0.0.1")));
    EXPECT_FALSE(Loads(server.At("ftp", "/missing.png")));
}

TEST_F(Url, GivesEachSetOfCredentialsOnlyToItsOwnServer) {
    const LoopbackServer origin({"http", Files(), Log()});
    const LoopbackServer proxy({"proxy", Log()});
    io_.InternetProxy = ToUtf16("127.0.0.1:" + std::to_string(proxy.Port()));
    io_.InternetProxyUser = u"puser";
    io_.InternetProxyPassword = u"ppass";
    EXPECT_TRUE(Loads(origin.At("http", "/image.png", "user:secret@127.0.0.1")));
    const std::string headers = Headers();
    // Base64 of "puser:ppass" and of "user:secret".
    EXPECT_THAT(headers, testing::HasSubstr("proxy Proxy-Authorization: Basic cHVzZXI6cHBhc3M="));
    EXPECT_THAT(headers, testing::HasSubstr("origin Authorization: Basic dXNlcjpzZWNyZXQ="));
    EXPECT_THAT(headers, testing::Not(testing::HasSubstr("origin Proxy-Authorization")));
    EXPECT_THAT(headers, testing::Not(testing::HasSubstr("cHVzZXI6cHBhc3M= ")));

    // A redirect to another server takes the URL's credentials no further.
    io_.InternetProxy.clear();
    const test::TempFolder other_log;
    const LoopbackServer other({"http", Files(), other_log / "headers.log"});
    EXPECT_TRUE(
        Loads(origin.At("http", "/redirect/" + other.At("http", "/image.png", "localhost"), "user:secret@127.0.0.1")));
    EXPECT_THAT(other_log.Read("headers.log"), testing::Not(testing::HasSubstr("Authorization")));

    // Without a proxy of its own the component goes direct, whatever the environment names.
    io_.InternetProxy.clear();
    ::setenv("http_proxy", "http://127.0.0.1:1", 1);
    EXPECT_TRUE(Loads(origin.At("http", "/image.png")));
    ::unsetenv("http_proxy");
}

TEST_F(Url, AnAbortStopsADownloadThatWouldNeverEnd) {
    const LoopbackServer server({"http", Files(), Log()});
    TRasterBitmap target = Solid(3, 2, clLime);
    io_.SetAttachedRasterBitmap(&target);
    io_.RunAsync = true;
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    io_.OnProgress = [&](TComponent*, int) {
        const std::lock_guard lock(mutex);
        started = true;
        changed.notify_all();
    };
    io_.LoadFromURL(ToUtf16(server.At("http", "/slow/image.png")));
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started; });
    }
    io_.SetAbortFlag(true);
    io_.WaitWorkers();
    EXPECT_TRUE(io_.AbortFlag());
    EXPECT_EQ(finishes_, 1);
    EXPECT_EQ(target.Size(), (TSize{3, 2}));
}

TEST_F(Url, ImageConvertTakesUrls) {
    const LoopbackServer server({"http", Files(), Log()});
    const test::TempFolder out;
    const auto convert = [&](const std::string& url) {
        return test::RunCommand({test::BuildFolder() / "tools/image-convert", url, out / "out.bmp"});
    };
    EXPECT_EQ(convert(server.At("http", "/image.png")).status, 0);
    TImageIO judge;
    judge.LoadFromFile(Wide(out / "out.bmp"));
    EXPECT_EQ(judge.TargetBitmap()->Size(), (TSize{40, 30}));
    const test::CommandResult failed = convert(server.At("http", "/missing.png"));
    EXPECT_EQ(failed.status, 1);
    EXPECT_THAT(failed.errors, testing::HasSubstr("Cannot load"));
}

}  // namespace
}  // namespace reelpost::image
