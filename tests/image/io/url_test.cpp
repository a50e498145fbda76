#include <zlib.h>

#include <chrono>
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

/// A PNG file whose header declares `width` x `height` pixels, with one short block of pixels.
std::string PngDeclaring(uint32_t width, uint32_t height) {
    std::string file = "\x89PNG\r\n\x1a\n";
    const auto chunk = [&](const char* type, std::string data) {
        const auto put32 = [&](uint32_t value) {
            for (int shift = 24; shift >= 0; shift -= 8) file += char(value >> shift);
        };
        put32(uint32_t(data.size()));
        data.insert(0, type);
        file += data;
        put32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()))));
    };
    std::string header;
    for (const uint32_t side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) header += char(side >> shift);
    header += std::string("\x08\x02\0\0\0", 5);
    chunk("IHDR", header);
    chunk("IDAT", std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9));
    chunk("IEND", "");
    return file;
}

/// A plain grey JPEG 2000 code stream of `side` pixels squared, with a comment of `room` bytes in its tile-part, as
/// OpenJPEG would make it.
std::string CodeStreamDeclaring(uint32_t side, uint16_t room) {
    const auto hex = [](uint64_t value, int digits) {
        std::string text(digits, '0');
        for (int i = digits - 1; i >= 0; --i, value >>= 4) text[i] = "0123456789ABCDEF"[value & 15];
        return text;
    };
    const std::string sides = hex(side, 8) + hex(side, 8), comment_length = hex(room + 4, 4);
    const Bytes bytes = HexToBytes("FF4F FF51 0029 0000" + sides + "00000000 00000000" + sides +
                                   "00000000 00000000 0001 070101 FF52 000C 00000001 0000 0404 0001 FF5C 0004 4040"
                                   "FF90 000A 0000" +
                                   hex(12 + 6 + room + 3, 8) + "0001 FF64" + comment_length + "0001" +
                                   std::string(2 * room, 'A') + "FF93 80 FFD9");
    return std::string(bytes.begin(), bytes.end());
}

/// A plain grey Photoshop document of `side` pixels squared, its rows packed.
std::string PsdOfSide(uint32_t side) {
    std::string file("8BPS\0\x01\0\0\0\0\0\0\0\x01", 14);
    const auto put = [&](uint64_t value, int bytes) {
        for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) file += char(value >> shift);
    };
    put(side, 4);
    put(side, 4);
    put(8, 2);
    put(1, 2);
    // No colour data, resources or layers; then the merged rows, each in runs of 128 bytes at most.
    file.append(12, '\0');
    put(1, 2);
    std::string row;
    for (uint32_t left = side; left > 0; left -= std::min(left, 128u))
        row += {char(1 - int(std::min(left, 128u))), '\x80'};
    for (uint32_t y = 0; y < side; ++y) put(row.size(), 2);
    for (uint32_t y = 0; y < side; ++y) file += row;
    return file;
}

/// A progressive JPEG file whose last scan comes again until it has `scans`.
std::string JpegOfScans(int scans) {
    TImageIO io;
    io.TargetBitmap()->Assign(Solid(64, 64, clGray));
    io.FormatParams().JPEGProgressive = true;
    TMemoryStream stream;
    io.SaveToStream(stream, ioJPEG);
    const Bytes bytes = stream.Take();
    std::string file(bytes.begin(), bytes.end());
    const size_t last = file.rfind("\xFF\xDA"), end = file.rfind("\xFF\xD9");
    const std::string scan = file.substr(last, end - last);
    int count = 0;
    for (size_t at = file.find("\xFF\xDA"); at != file.npos; at = file.find("\xFF\xDA", at + 2)) ++count;
    for (; count < scans; ++count) file.insert(end, scan);
    return file;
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
        std::string damaged(shared_->image.begin(), shared_->image.end());
        damaged[damaged.find("IDAT") + 10] ^= 0x55;
        shared_->folder.Write("files/damaged.png", damaged);
        shared_->folder.Write("files/huge.png", PngDeclaring(100000, 100000));
        shared_->folder.Write("files/huge.j2k", CodeStreamDeclaring(100000, 0));
        // Two thirds of a file whose whole opens: what its tile-part lacks has nothing to do with its size.
        const std::string whole = CodeStreamDeclaring(6000, 8192);
        shared_->folder.Write("files/cut.j2k", whole.substr(0, whole.size() * 2 / 3));
        const std::string document = PsdOfSide(6000);
        shared_->folder.Write("files/cut.psd", document.substr(0, document.size() * 2 / 3));
        shared_->folder.Write("files/scans.jpg", JpegOfScans(300));
        shared_->folder.Write("files/cut.pgm", std::string("P5 2 2 255 \x10\x20\x30", 14));
        shared_->folder.Write("files/huge.pgm", "P5 13378 13378 255 " + std::string(1000, '\0'));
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
    EXPECT_THAT(io_.URLFailure(), testing::HasSubstr("never goes on in the clear"));
    EXPECT_TRUE(Loads(plain.At("http", "/redirect/" + secure.At("https", "/image.png", "localhost"))));
    // Nor down again, once a redirect went secure.
    const std::string down_again = secure.At("https", "/redirect/" + plain.At("http", "/image.png"), "localhost");
    EXPECT_FALSE(Loads(plain.At("http", "/redirect/" + down_again)));
    EXPECT_THAT(io_.URLFailure(), testing::HasSubstr("never goes on in the clear"));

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
    // What the server has not, or has as a folder, is not a picture that failed.
    const std::pair<const char*, const char*> failures[] = {
        {"/missing.png", "The server has no such file, or does not let it be read"},
        {"/image.png/", "The address names a folder on the server, not a file"},
        {"/", "The address names a folder on the server, not a file"},
    };
    for (const auto& [path, reason] : failures) {
        EXPECT_FALSE(Loads(server.At("ftp", path)));
        EXPECT_EQ(io_.URLFailure(), reason) << path;
    }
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

TEST_F(Url, ADownloadStopsAtItsTimeAndSizeLimitsAndSaysSo) {
    const LoopbackServer server({"http", Files(), Log()});
    struct Case {
        const char* path;
        DownloadLimits limits;
        const char* failure;
    };
    const Case cases[] = {
        {"/trickle", {.time = std::chrono::seconds(1)}, "longer than its limit of 1 seconds"},
        // Slower than a byte a second, but never silent for as long as the stall limit.
        {"/trickle/1300",
         {.time = std::chrono::seconds(4), .stall = std::chrono::seconds(2)},
         "longer than its limit of 4 seconds"},
        {"/silent",
         {.time = std::chrono::seconds(20), .stall = std::chrono::seconds(1)},
         "The server sent nothing for 1 seconds"},
        {"/endless/8", {.bytes = 1 << 20}, "larger than the limit of 1 MiB"},
        // An announced length beyond the limit ends it before the body.
        {"/image.png", {.bytes = 100}, "larger than the limit of 0 MiB"},
        {"/missing.png", {}, "status 404"},
        {"/short/image.png", {}, "less than it announced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TMemoryStream stream;
        std::string type_hint, failure;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(DownloadUrl(ToUtf16(server.At("http", c.path)), stream, {}, {}, nullptr, nullptr, type_hint,
                                 &failure, c.limits));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_THAT(failure, testing::HasSubstr(c.failure));
        EXPECT_LE(stream.Size(), c.limits.bytes);
    }
}

TEST_F(Url, ADownloadThatCannotBeStoredFailsAndSaysSo) {
    const LoopbackServer server({"http", Files(), Log()});
    // As a temporary file on a full disk.
    struct FullStream : TMemoryStream {
        size_t Write(const void*, size_t) override { return 0; }
    } stream;
    std::string type_hint, failure;
    EXPECT_FALSE(
        DownloadUrl(ToUtf16(server.At("http", "/image.png")), stream, {}, {}, nullptr, nullptr, type_hint, &failure));
    EXPECT_THAT(failure, testing::HasSubstr("could not be stored"));
}

/// Runs a program with its errors in `errors`, and answers its peak memory in KiB. A small process of its own starts
/// it, since a child counts the memory of the process that it was made from until it runs a program.
long PeakMemoryOf(const std::vector<std::string>& arguments, const std::string& errors) {
    std::vector<std::string> command{kPython, "-c",
                                     "import resource, subprocess, sys\n"
                                     "with open(sys.argv[1], 'w') as errors:\n"
                                     "    subprocess.run(sys.argv[2:], stderr=errors)\n"
                                     "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n",
                                     errors};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return std::stol(test::OutputOf(command));
}

TEST_F(Url, ABodyWithoutALengthIsHeldOnDiskRatherThanInMemory) {
    const LoopbackServer server({"http", Files(), Log()});
    const test::TempFolder out;
    const long peak_kib =
        PeakMemoryOf({test::BuildFolder() / "tools/image-convert", server.At("http", "/endless/256"), out / "out.bmp"},
                     out / "errors.txt");
    EXPECT_LT(peak_kib, 128 << 10);
    EXPECT_THAT(out.Read("errors.txt"), testing::HasSubstr("The picture that the server sent is damaged"));
    EXPECT_FALSE(std::filesystem::exists(out / "out.bmp"));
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
    // Each failure says why.
    const char* const kScansRefused =
        "The picture has too many scans for its size (64 x 64 pixels): at most 256 are read, and at most 16 passes "
        "over the blocks of a large picture";
    const std::pair<std::string, const char*> failures[] = {
        {server.At("http", "/missing.png"), "The server answered with the status 404"},
        {server.At("http", "/page.html"), "not a picture of any known format"},
        {server.At("http", "/damaged.png"), "The picture that the server sent is damaged"},
        // The address that a redirect gives is shown without its credentials.
        {server.At("http", "/redirect/ftp://user:secret@127.0.0.1:1/image.png"),
         "A redirect to \"ftp://127.0.0.1:1/image.png\" was refused: only http and https addresses are followed"},
        {Files() + "/page.html", "not a picture of any known format"},
        {Files() + "/damaged.png", "The file is damaged"},
        {Files() + "/huge.png", "The picture is too large (100000 x 100000 pixels)"},
        {server.At("http", "/huge.j2k"), "The picture is too large (100000 x 100000 pixels)"},
        {Files() + "/huge.j2k", "The picture is too large (100000 x 100000 pixels)"},
        {Files() + "/cut.j2k", "The file is damaged"},
        {Files() + "/cut.psd", "The file is too short for the picture it declares (6000 x 6000 pixels)"},
        {Files() + "/cut.pgm", "The file is too short for the picture it declares (2 x 2 pixels)"},
        {Files() + "/huge.pgm", "The picture is too large (13378 x 13378 pixels)"},
        {Files() + "/scans.jpg", kScansRefused},
        {server.At("http", "/scans.jpg"), kScansRefused},
    };
    // A temporary folder that is not there gives way to the system's own.
    EXPECT_EQ(
        test::RunCommand({"env", "TMPDIR=" + (out / "nowhere").string(), test::BuildFolder() / "tools/image-convert",
                          server.At("http", "/image.png"), out / "out.bmp"})
            .errors,
        "");
    for (const auto& [input, reason] : failures) {
        SCOPED_TRACE(input);
        const test::CommandResult failed = convert(input);
        EXPECT_EQ(failed.status, 1);
        EXPECT_THAT(failed.errors, testing::HasSubstr("Cannot load \"" + input + "\". "));
        EXPECT_THAT(failed.errors, testing::HasSubstr(reason));
    }
}

}  // namespace
}  // namespace reelpost::image
