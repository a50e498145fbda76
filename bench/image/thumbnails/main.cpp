// How the thumbnail view copes with long lists of files, and how fast it makes a thumbnail of a large photograph.

#include <QImage>
#include <QPainter>
#include <chrono>
#include <filesystem>
#include <random>

#include "image/views/thumbnails/image_multi_view.h"
#include "platform/base/text.h"
#include "platform/graphics/qt_bridge.h"
#include "platform/gui/application.h"
#include "support/command.h"
#include "support/comparison.h"
#include "support/temp_folder.h"

namespace reelpost::image {
namespace {

constexpr int kLongList = 10'000, kShortList = 100;
/// Distinct pictures behind the names of a list, so that a page shows no picture twice.
constexpr int kPictures = 100;
constexpr QSize kPictureSize{320, 240};

/// Gradients with some grain, as in a photograph.
QImage Photograph(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    std::minstd_rand random(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = random() % 8;
            row[x] = qRgb((x * 255 / width + seed * 40) % 256 ^ grain, (y * 255 / height + seed * 15) % 256 ^ grain,
                          (seed * 70 + (x + y) / 8) % 256);
        }
    }
    return image;
}

double SecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// A folder of JPEG files under `kLongList` names.
class Files {
public:
    Files() {
        for (int i = 0; i < kPictures; ++i) {
            const std::string name = "picture-" + std::to_string(i) + ".jpg";
            if (!Photograph(kPictureSize.width(), kPictureSize.height(), i)
                     .save(ToQString((folder_ / name).native()), "JPEG", 90))
                throw Exception("Cannot write " + name);
        }
        for (int i = 0; i < kLongList; ++i) {
            names_.push_back(ToUtf16((folder_ / ("image-" + std::to_string(i) + ".jpg")).native()));
            std::filesystem::create_symlink(folder_ / ("picture-" + std::to_string(i % kPictures) + ".jpg"),
                                            ToUtf8(names_.back()));
        }
    }

    const std::u16string& Name(int index) const { return names_[index]; }
    std::u16string Write(const std::string& name, const QImage& image) const {
        if (!image.save(ToQString((folder_ / name).native()), "JPEG", 90)) throw Exception("Cannot write " + name);
        return ToUtf16((folder_ / name).native());
    }

private:
    test::TempFolder folder_;
    std::vector<std::u16string> names_;
};

/// A shown view, which is filled with the first `count` names and waited on until its first page is there.
class Page {
public:
    Page(const Files& files, int count) {
        const auto start = std::chrono::steady_clock::now();
        view_.resize(440, 340);
        view_.Configure({.GridWidth = -1});
        view_.OnAllDisplayed = [this] { displayed_ = true; };
        view_.show();
        view_.LockUpdate();
        for (int i = 0; i < count; ++i) {
            view_.InsertImageEx(i);
            view_.Entry(i).FileName = files.Name(i);
        }
        view_.UnlockUpdate();
        WaitUntil([this] { return displayed_; });
        seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    /// From the start of filling until the first page was there.
    double Seconds() const { return seconds_; }

    /// Page after page, each until it is there.
    void ScrollThrough(int count) {
        const int columns = std::max(1, view_.RowColToIndex(1, 0));
        for (int row = 3; row < count / columns; row += 3) {
            view_.SetViewY(row * (view_.ThumbHeight() + view_.VertBorder()));
            WaitUntil([&] {
                for (int index = row * columns; index < (row + 3) * columns; ++index) {
                    if (view_.ImageOriginalSize(index).Width == 0) return false;
                }
                return true;
            });
        }
    }

private:
    static void WaitUntil(const std::function<bool()>& done) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!done()) {
            if (std::chrono::steady_clock::now() > give_up) throw Exception("The page did not appear");
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    TImageMultiView view_;
    bool displayed_ = false;
    double seconds_ = 0;
};

double FirstPageTime(const Files& files) {
    double long_best = INFINITY, short_best = INFINITY;
    // A page takes milliseconds, and loads on threads that meet a busy machine, so the best of many rounds counts.
    for (int round = 0; round < 40; ++round) {
        long_best = std::min(long_best, Page(files, kLongList).Seconds());
        short_best = std::min(short_best, Page(files, kShortList).Seconds());
    }
    return long_best / short_best;
}

/// What stays in memory for each file that was shown and scrolled past, as a share of its picture's pixels. The view
/// keeps the parameters of every file it loaded; the pictures go to a temporary file, and far ones are let go.
double ScrolledMemory(const Files& files) {
    constexpr int kScrolled = 4'000;
    const double first_page = bench::PeakMemoryOf([&] { Page page(files, kLongList); });
    const double scrolled = bench::PeakMemoryOf([&] { Page(files, kLongList).ScrollThrough(kScrolled); });
    return (scrolled - first_page) / kScrolled / (kPictureSize.width() * kPictureSize.height() * 3);
}

double LargePhotographTime(const Files& files) {
    const std::u16string large = files.Write("large.jpg", Photograph(6000, 4000, 7));
    const std::u16string tiny = files.Write("tiny.jpg", Photograph(16, 16, 7));
    TImageMultiView view;
    view.Configure({{.ThumbWidth = 160, .ThumbHeight = 120, .StoreType = ratThumb}});
    view.AppendImage();
    const auto peer = [](const std::u16string& file) {
        const test::CommandResult result = test::RunCommand(
            {"vipsthumbnail", "--vips-concurrency=1", ToUtf8(file), "-s", "160x120", "-o", ToUtf8(file) + ".tn.jpg"});
        if (result.status != 0) throw Exception("vipsthumbnail failed: " + result.errors);
    };
    double ours = INFINITY, peer_large = INFINITY, peer_tiny = INFINITY;
    for (int round = 0; round < 5; ++round) {
        ours = std::min(ours, SecondsOf([&] {
                            if (!view.SetImageFromFile(0, large)) throw Exception("The photograph did not load");
                        }));
        peer_large = std::min(peer_large, SecondsOf([&] { peer(large); }));
        peer_tiny = std::min(peer_tiny, SecondsOf([&] { peer(tiny); }));
    }
    if (view.ImageOriginalSize(0) != TSize{6000, 4000}) throw Exception("The thumbnail lost the photograph's size");
    // The peer is a program of its own: starting it, and writing its small file, is measured on a tiny picture and
    // taken off.
    return ours / std::max(peer_large - peer_tiny, 1e-6);
}

}  // namespace
}  // namespace reelpost::image

int main(int argc, char** argv) {
    using namespace reelpost;
    TApplication application(argc, argv);
    const image::Files files;
    return bench::RunComparisons(
        argc, argv,
        {
            {"the first page of 10,000 files, against that of 100", 1.5, [&] { return FirstPageTime(files); }},
            {"memory kept per file scrolled past, against the pixels of its picture", 0.1,
             [&] { return ScrolledMemory(files); }},
            {"a 24-megapixel JPEG to a thumbnail, against single-threaded vipsthumbnail", 1.25,
             [&] { return LargePhotographTime(files); }},
        });
}
